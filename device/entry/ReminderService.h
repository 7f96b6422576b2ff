#pragma once
// The program's thin layer over the platform's user notifications.
//
// The program keeps no notification handle: a reminder is known by its title and text, which
// the record forms (GetReminderTitle, GetReminderText). To find or withdraw a record's
// reminder, the platform's notifications are searched, in the platform's order, for the first
// one that has not fired yet and carries that title and text.

#include <cstdint>
#include <string>

#include "platform/ole/DateTime.h"

class TRecord;
class TTakeMedicine;
class TVisitDoctor;

class ReminderService {
public:
    // The application name every reminder is scheduled for.
    static constexpr const char16_t* kApplicationName = u"Orvane";
    // Flash the light, vibrate and show a dialog; no sound, no repetition.
    static constexpr std::uint32_t kActionFlags = 7;

    // Schedules a reminder at the moment minus the minutes before (the date rolls back across
    // midnight, month and year). A moment in the past is scheduled all the same. True when the
    // platform took it; false when it refused (a store it cannot write, a moment it cannot
    // hold), and then no reminder exists.
    static bool SetReminder(const std::u16string& title, const std::u16string& text,
                            const handheld::DateTime& moment, std::int32_t minutesBefore);
    // The same, returning the new notification's handle, or 0 when it was refused.
    static std::uint32_t ScheduleReminder(const std::u16string& title, const std::u16string& text,
                                          const handheld::DateTime& moment, std::int32_t minutesBefore);
    // Withdraws the notification with this handle; false when the platform refused.
    static bool WithdrawReminder(std::uint32_t handle);

    // The handle of the first not-yet-fired notification with this title and text, or 0.
    static std::uint32_t FindPendingReminder(const std::u16string& title, const std::u16string& text);

    // Withdraws the pending reminder that matches the record's own title and text and sets its
    // `remind` to 0. True when none was pending or it was withdrawn; false when the platform
    // refused to withdraw it, and `remind` is left as it was.
    static bool ClearRecordReminder(TVisitDoctor& record);
    static bool ClearRecordReminder(TTakeMedicine& record);

    // Makes the document's load ask this service whether each visit's and intake's reminder is
    // still pending. Called once at start-up, before the document is created.
    static void InstallLoadCheck();

private:
    static bool ClearReminderOf(const TRecord& record, std::int32_t& remind);
};
