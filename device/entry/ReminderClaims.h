#pragma once
// Which pending reminders the rows still want.
//
// The platform knows a reminder only by its title, its text and its moment, and rows can
// share a title and text: every intake of one medication, two visits to one doctor at one
// moment. Each row with a reminder wants one pending at its own moment, so a reminder of a
// shared text is withdrawn only when more are pending with that text than rows want, and
// then one set for a moment no row wants.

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

// A moment as "YYYY-MM-DDTHH:MM:SS", the form in which moments are compared here.
std::string ReminderTimeText(int year, int month, int day, int hour, int minute, int second);
std::string ReminderTimeText(const handheld::SYSTEMTIME& time);

// The moment a row's reminder is set for (its moment less its lead time); empty when there
// is none.
template <class T> std::string ReminderTime(const T& row) {
    handheld::DateTimeParts parts;
    if (!row.date.Minus(0, 0, std::max(0, LeadTimeMinutes(row.before)), 0).GetParts(parts))
        return {};
    return ReminderTimeText(parts.year, parts.month, parts.day, parts.hour, parts.minute, parts.second);
}

// The moments the rows of `rows` other than row `except` want a reminder with this title and
// text at: one per row that has a reminder with it.
template <class T>
std::vector<std::string> TimesWanted(const CRecordTable<T>& rows, int except, const TitleAndText& stored) {
    std::vector<std::string> times;
    for (int i = 0; i < rows.GetCount(); ++i) {
        const T& row = rows.GetAt(i);
        if (i != except && row.remind != 0 && StoredTitleAndText(row) == stored)
            times.push_back(ReminderTime(row));
    }
    return times;
}

struct PendingReminder {
    handheld::HNOTIFICATION handle = 0;
    std::string time;
};

// Every pending reminder with this title and text (in stored form), in the platform's order.
std::vector<PendingReminder> PendingWith(const TitleAndText& stored);

// Of the pending reminders of one title and text, those more than the `wanted` moments ask
// for: each wanted moment keeps one set for it, and of the rest as many go as there are too
// many, in the platform's order. A reminder set for a wanted moment never goes.
std::vector<handheld::HNOTIFICATION> SurplusReminders(const std::vector<PendingReminder>& pending,
                                                      std::vector<std::string> wanted);
