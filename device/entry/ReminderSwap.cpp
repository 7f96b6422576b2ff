#include "device/entry/ReminderSwap.h"

#include <algorithm>
#include <type_traits>

#include "device/entry/LeadTimes.h"
#include "device/entry/ReminderService.h"
#include "platform/notify/UserNotifications.h"

using handheld::DateTime;

namespace {

// Whether the notification is set for this moment, to the second.
bool IsSetFor(std::uint32_t handle, const DateTime& moment) {
    if (handle == 0)
        return false;
    const handheld::NotificationInfo read(handle);
    const handheld::CE_NOTIFICATION_INFO_HEADER* info = read.Header();
    if (!info || !info->pcent)
        return false;
    const std::string time = ReminderTimeText(moment);
    return !time.empty() && ReminderTimeText(info->pcent->stStartTime) == time;
}

template <class T> TitleAndText TitleAndTextOf(const T& record) {
    std::u16string text;
    record.GetReminderText(text);
    return {record.GetReminderTitle(), text};
}

}  // namespace

template <class T> void ReminderSwap::LookFor(const T& row) {
    const TitleAndText stored = StoredTitleAndText(row);
    if (std::none_of(lookups_.begin(), lookups_.end(), [&](const Lookup& l) { return l.stored == stored; }))
        lookups_.push_back({TitleAndTextOf(row), stored});
}

template <class T> void ReminderSwap::Describe(const CRecordTable<T>& rows, int index, const T* next) {
    const T* former = index >= 0 && index < rows.GetCount() ? &rows.GetAt(index) : nullptr;
    const int except = former ? index : rows.GetCount();  // a new row leaves none out
    wantedByOthers_ = [&rows, except](const TitleAndText& stored, const std::vector<PendingReminder>& pending,
                                      const DateTime& now, std::size_t enough) {
        return TimesWanted(rows, except, stored, pending, now, enough);
    };
    if (next) {
        next_ = TitleAndTextOf(*next);
        nextStored_ = StoredTitleAndText(*next);
        nextSet_ = next->remind != 0;
        moment_ = next->date;
        minutesBefore_ = std::max(0, LeadTimeMinutes(next->before));
        unchanged_ = former && former->remind != 0 && nextSet_ && TitleAndTextOf(*former) == next_ &&
                     former->date.days == next->date.days && former->date.status == next->date.status &&
                     former->before == next->before;
    }
    constexpr bool isVisit = std::is_same_v<T, TVisitDoctor>;
    if (isVisit && next)
        LookFor(*next);
    // A removed row leaves a reminder only when it has one; an edited intake's former
    // medication is looked for in any case.
    if (former && (former->remind != 0 || (!isVisit && next)))
        LookFor(*former);
}

ReminderSwap::ReminderSwap(const CRecordTable<TVisitDoctor>& rows, int index, const TVisitDoctor& next) {
    Describe(rows, index, &next);
}

ReminderSwap::ReminderSwap(const CRecordTable<TTakeMedicine>& rows, int index, const TTakeMedicine& next) {
    Describe(rows, index, &next);
}

ReminderSwap ReminderSwap::Removing(const CRecordTable<TVisitDoctor>& rows, int index) {
    ReminderSwap swap;
    swap.Describe<TVisitDoctor>(rows, index, nullptr);
    return swap;
}

ReminderSwap ReminderSwap::Removing(const CRecordTable<TTakeMedicine>& rows, int index) {
    ReminderSwap swap;
    swap.Describe<TTakeMedicine>(rows, index, nullptr);
    return swap;
}

void ReminderSwap::AddFormer(std::uint32_t handle) {
    if (std::find(former_.begin(), former_.end(), handle) == former_.end())
        former_.push_back(handle);
}

bool ReminderSwap::ScheduleNew() {
    const DateTime now = DateTime::Now();
    const DateTime at = moment_.Minus(0, 0, minutesBefore_, 0);
    const std::string atTime = nextSet_ ? ReminderTimeText(at) : std::string();
    bool kept = false;
    // Found before anything is scheduled, so that the new reminder is never among them.
    for (const Lookup& lookup : lookups_) {
        const std::vector<PendingReminder> pending = PendingWith(lookup.stored);
        if (pending.empty()) {
            // None in today's words: one set before the person switched locale, unless
            // another row still asks for a reminder with this text.
            const std::uint32_t handle = wantedByOthers_(lookup.stored, pending, now, 1).empty()
                                             ? ReminderService::FindPendingReminder(lookup.asFormed.first,
                                                                                    lookup.asFormed.second)
                                             : 0;
            if (handle != 0)
                AddFormer(handle);
            continue;
        }
        // As many wanted as are pending leave none too many: the search stops there.
        std::vector<std::string> wanted = wantedByOthers_(lookup.stored, pending, now, pending.size());
        if (unchanged_ && lookup.stored == nextStored_) {
            // Kept only when it is this row's own, set for its moment: an intake's text is
            // shared by every intake of its medication.
            const auto pendingAt = std::count_if(pending.begin(), pending.end(),
                                                 [&](const PendingReminder& p) { return p.time == atTime; });
            kept = pendingAt > std::count(wanted.begin(), wanted.end(), atTime);
            if (kept)
                wanted.push_back(atTime);
        }
        for (std::uint32_t handle : SurplusReminders(pending, std::move(wanted)))
            AddFormer(handle);
    }
    if (!nextSet_)
        return true;
    if (unchanged_) {
        if (kept)
            return true;
        if (at.days <= now.days) {
            // Raised already, or about to be: never raised again at once, and one pending
            // under an earlier locale's words stays.
            const std::uint32_t any = ReminderService::FindPendingReminder(next_.first, next_.second);
            if (IsSetFor(any, at))
                std::erase(former_, any);
            return true;
        }
        // One written under another locale is replaced by one in today's words while its
        // moment is ahead.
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
