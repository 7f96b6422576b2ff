#include "device/entry/ReminderClaims.h"

#include <cstdio>

using namespace handheld;

std::string ReminderTimeText(int year, int month, int day, int hour, int minute, int second) {
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", year, month, day, hour, minute, second);
    return text;
}

std::string ReminderTimeText(const SYSTEMTIME& t) {
    return ReminderTimeText(t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond);
}

std::vector<PendingReminder> PendingWith(const TitleAndText& stored) {
    std::vector<PendingReminder> pending;
    NotificationInfo read;
    for (HNOTIFICATION handle : FindPendingNotifications(stored.first, stored.second)) {
        if (!read.Read(handle) || !read.Header()->pcent)
            continue;
        pending.push_back({handle, ReminderTimeText(read.Header()->pcent->stStartTime)});
    }
    return pending;
}

std::vector<HNOTIFICATION> SurplusReminders(const std::vector<PendingReminder>& pending,
                                            std::vector<std::string> wanted) {
    std::vector<HNOTIFICATION> surplus;
    if (pending.size() <= wanted.size())
        return surplus;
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
