#pragma once
// Which pending reminders the rows still want.
//
// The platform knows a reminder only by its title, its text and its moment, and rows can
// share a title and text: every intake of one medication, two visits to one doctor at one
// moment. Each row with a reminder wants one pending at its own moment, so a reminder of a
// shared text is withdrawn only when more are pending with that text than rows want, and
// then one set for a moment no row wants. When a row changes, a row whose moment has passed
// wants nothing more once its reminder has been shown; until then (a reminder fallen due that
// the raiser has not shown yet) it still wants it.

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "device/entry/LeadTimes.h"
#include "device/store/RecordTable.h"
#include "platform/notify/UserNotifications.h"
#include "platform/ole/DateTime.h"

using TitleAndText = std::pair<std::u16string, std::u16string>;

// The title and text of a row's reminder, as the platform holds them (cut to its length).
template <class T> TitleAndText StoredTitleAndText(const T& row) {
    std::u16string text;
    row.GetReminderText(text);
    return {handheld::CutNotificationText(row.GetReminderTitle()), handheld::CutNotificationText(text)};
}

// A moment as "YYYY-MM-DDTHH:MM:SS", the form in which moments are compared here (in time
// order, as texts); empty for a moment that is no calendar time.
std::string ReminderTimeText(const handheld::DateTime& moment);
std::string ReminderTimeText(const handheld::SYSTEMTIME& time);

// The moment a row's reminder is set for: its moment less its lead time.
template <class T> std::string ReminderTime(const T& row) {
    return ReminderTimeText(row.date.Minus(0, 0, std::max(0, LeadTimeMinutes(row.before)), 0));
}

struct PendingReminder {
    handheld::HNOTIFICATION handle = 0;
    std::string time;          // as ReminderTimeText writes it
    handheld::DateTime moment;  // the same moment
};

// A pending notification set for `time`.
PendingReminder PendingReminderOf(handheld::HNOTIFICATION handle, const handheld::SYSTEMTIME& time);

// Every pending reminder with this title and text (in stored form), in the platform's order.
std::vector<PendingReminder> PendingWith(const TitleAndText& stored);

// The moments the rows of `rows` other than row `except` still want a reminder with this
// title and text at: one per row that has a reminder with it set for `now` or later, or for
// the moment a reminder in `pending` (those with this title and text) is set for. The search
// stops at `enough` of them.
template <class T>
std::vector<std::string> TimesWanted(const CRecordTable<T>& rows, int except, const TitleAndText& stored,
                                     const std::vector<PendingReminder>& pending, const handheld::DateTime& now,
                                     std::size_t enough) {
    // A reminder is set at or before its row's moment: most rows are settled by the date.
    double fromDays = now.days;
    for (const PendingReminder& reminder : pending)
        fromDays = std::min(fromDays, reminder.moment.days);
    const std::string nowText = ReminderTimeText(now);
    std::vector<std::string> times;
    for (int i = 0; i < rows.GetCount() && times.size() < enough; ++i) {
        const T& row = rows.GetAt(i);
        if (i == except || row.remind == 0 || row.date.days < fromDays)
            continue;
        std::string time = ReminderTime(row);
        const bool stillWanted = time >= nowText || std::any_of(pending.begin(), pending.end(), [&](const PendingReminder& p) {
                                     return p.time == time;
                                 });
        if (stillWanted && StoredTitleAndText(row) == stored)
            times.push_back(std::move(time));
    }
    return times;
}

// Of the pending reminders of one title and text, those more than the `wanted` moments ask
// for: each wanted moment keeps one set for it, and of the rest as many go as there are too
// many, in the platform's order. A reminder set for a wanted moment never goes.
std::vector<handheld::HNOTIFICATION> SurplusReminders(const std::vector<PendingReminder>& pending,
                                                      std::vector<std::string> wanted);
