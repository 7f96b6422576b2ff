/*
 * Writes moments as fixed-width texts so that text order is time order. Reads the pending
 * notifications for one title and text, and picks those beyond what the rows want.
 */
#include "device/entry/ReminderClaims.h"

#include <cstdio>

using namespace handheld;

namespace {

std::string TimeText(int year, int month, int day, int hour, int minute, int second) {
    char text[32];
    // Zero-padded fields keep the text fixed-width for years 0 to 9999, so string order equals
    // time order.
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", year, month, day, hour, minute, second);
    return text;
}

}  // namespace

std::string ReminderTimeText(const DateTime& moment) {
    DateTimeParts parts;
    if (!moment.GetParts(parts))
        return {};
    return TimeText(parts.year, parts.month, parts.day, parts.hour, parts.minute, parts.second);
}

std::string ReminderTimeText(const SYSTEMTIME& t) {
    return TimeText(t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond);
}

PendingReminder PendingReminderOf(HNOTIFICATION handle, const SYSTEMTIME& t) {
    return {handle, ReminderTimeText(t), DateTime::FromParts(t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond)};
}

std::vector<PendingReminder> PendingWith(const TitleAndText& stored) {
    std::vector<PendingReminder> pending;
    NotificationInfo read;
    for (HNOTIFICATION handle : FindPendingNotifications(stored.first, stored.second)) {
        // A notification that cannot be read or has no trigger time is skipped.
        if (!read.Read(handle) || !read.Header()->pcent)
            continue;
        pending.push_back(PendingReminderOf(handle, read.Header()->pcent->stStartTime));
    }
    return pending;
}

std::vector<HNOTIFICATION> SurplusReminders(const std::vector<PendingReminder>& pending,
                                            std::vector<std::string> wanted) {
    std::vector<HNOTIFICATION> surplus;
    if (pending.size() <= wanted.size())
        return surplus;
    // Example: pending at 08:00, 08:00, 09:00 and 10:00 with wanted {08:00, 09:00} gives extra 2.
    // The first 08:00 and the 09:00 match and are erased, while the second 08:00 and the 10:00 go.
    std::size_t extra = pending.size() - wanted.size();
    for (const PendingReminder& reminder : pending) {
        if (const auto found = std::find(wanted.begin(), wanted.end(), reminder.time); found != wanted.end())
            wanted.erase(found);
        else if (extra > 0) {
            surplus.push_back(reminder.handle);
            --extra;
        }
    }
    return surplus;
}
