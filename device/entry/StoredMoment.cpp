/*
 * Carries a stored moment text into the date and time pickers and back. Load sets the pickers from
 * any known locale's reading, or else keeps the unread text and what the pickers showed. Text
 * later returns that kept text while the pickers still show the same moment.
 */
#include "device/entry/StoredMoment.h"

#include "device/entry/EntryValues.h"
#include "platform/ole/LocaleMemory.h"

using namespace handheld;

void StoredMoment::Load(const std::u16string& text, DateTime& date, DateTime& time) {
    // Cleared first, so a text kept by an earlier Load is never returned for this one.
    unread_.reset();
    DateTime moment;
    if (ParseInAnyKnownLocale(text, moment)) {
        date = time = moment;
        return;
    }
    unread_ = text;
    shownDate_ = date;
    shownTime_ = time;
}

std::u16string StoredMoment::Text(const DateTime& date, const DateTime& time) const {
    const DateTime picked = PickedMoment(date, time);
    if (unread_) {
        // Compared to the second, as the pickers hold it.
        DateTimeParts now, shown;
        // For example, moving the time from 10:05 to 10:06 differs in the minute, so the picked
        // moment is formatted instead.
        if (picked.GetParts(now) && PickedMoment(shownDate_, shownTime_).GetParts(shown) &&
            now.year == shown.year && now.month == shown.month && now.day == shown.day &&
            now.hour == shown.hour && now.minute == shown.minute && now.second == shown.second)
            return *unread_;
    }
    return picked.Format();
}
