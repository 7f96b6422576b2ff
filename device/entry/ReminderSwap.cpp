#include "device/entry/ReminderSwap.h"

#include <algorithm>

#include "device/entry/LeadTimes.h"
#include "device/entry/ReminderService.h"
#include "platform/notify/UserNotifications.h"

using handheld::DateTime;

namespace {

// Whether the notification is set for this moment, to the second.
bool IsSetFor(std::uint32_t handle, const DateTime& moment) {
    handheld::DateTimeParts parts;
    if (handle == 0 || !moment.GetParts(parts))
        return false;
    const handheld::NotificationInfo read(handle);
    const handheld::CE_NOTIFICATION_INFO_HEADER* info = read.Header();
    if (!info || !info->pcent)
        return false;
    const handheld::SYSTEMTIME& t = info->pcent->stStartTime;
    return t.wYear == parts.year && t.wMonth == parts.month && t.wDay == parts.day && t.wHour == parts.hour &&
           t.wMinute == parts.minute && t.wSecond == parts.second;
}

template <class T> std::pair<std::u16string, std::u16string> TitleAndTextOf(const T& record) {
    std::u16string text;
    record.GetReminderText(text);
    return {record.GetReminderTitle(), text};
}

}  // namespace

template <class T> void ReminderSwap::Describe(const T* former, const T& next) {
    next_ = TitleAndTextOf(next);
    nextSet_ = next.remind != 0;
    moment_ = next.date;
    minutesBefore_ = std::max(0, LeadTimeMinutes(next.before));
    unchanged_ = former && former->remind != 0 && nextSet_ && TitleAndTextOf(*former) == next_ &&
                 former->date.days == next.date.days && former->date.status == next.date.status &&
                 former->before == next.before;
}

ReminderSwap::ReminderSwap(const TVisitDoctor* former, const TVisitDoctor& next) {
    Describe(former, next);
    formerLookups_.push_back(next_);
    if (former && former->remind != 0)
        formerLookups_.push_back(TitleAndTextOf(*former));
}

ReminderSwap::ReminderSwap(const TTakeMedicine* former, const TTakeMedicine& next) {
    Describe(former, next);
    if (former)
        formerLookups_.push_back(TitleAndTextOf(*former));
}

bool ReminderSwap::ScheduleNew() {
    // Found before anything is scheduled, so that the new reminder is never among them.
    for (const auto& [title, text] : formerLookups_) {
        const std::uint32_t handle = ReminderService::FindPendingReminder(title, text);
        if (handle != 0 && std::find(former_.begin(), former_.end(), handle) == former_.end())
            former_.push_back(handle);
    }
    if (!nextSet_)
        return true;
    if (unchanged_) {
        // Kept only when it is this row's own: an intake's text is shared by every intake of
        // its medication, so the time must match too; and one written under another locale
        // is replaced by one in today's words while its moment is ahead.
        const DateTime at = moment_.Minus(0, 0, minutesBefore_, 0);
        const std::uint32_t exact = handheld::FindPendingNotification(next_.first, next_.second);
        if (IsSetFor(exact, at)) {
            std::erase(former_, exact);
            return true;
        }
        if (at.days <= DateTime::Now().days) {
            // Raised already, or about to be: never raised again at once, and a pending one
            // in any words stays.
            const std::uint32_t any = ReminderService::FindPendingReminder(next_.first, next_.second);
            if (IsSetFor(any, at))
                std::erase(former_, any);
            return true;
        }
    }
    scheduled_ = ReminderService::ScheduleReminder(next_.first, next_.second, moment_, minutesBefore_);
    return scheduled_ != 0;
}

void ReminderSwap::WithdrawNew() {
    // A refusal leaves one reminder too many, which the next start withdraws as an orphan.
    if (scheduled_ != 0)
        ReminderService::WithdrawReminder(scheduled_);
    scheduled_ = 0;
}

void ReminderSwap::WithdrawFormer() {
    for (std::uint32_t handle : former_)
        ReminderService::WithdrawReminder(handle);
    former_.clear();
}
