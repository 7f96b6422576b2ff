#include "device/entry/ReminderRecovery.h"

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "device/entry/LeadTimes.h"
#include "device/entry/ReminderClaims.h"
#include "device/entry/ReminderService.h"
#include "device/store/ReminderCheck.h"
#include "device/store/Records.h"
#include "platform/notify/UserNotifications.h"

using namespace handheld;

namespace {

// A pending reminder of this program, with its title and text.
struct ListedReminder {
    PendingReminder reminder;
    TitleAndText titleAndText;
};

// This program's pending notifications, in the platform's order, from one look at the store.
std::vector<ListedReminder> PendingReminders() {
    std::vector<ListedReminder> pending;
    NotificationSnapshot snapshot;
    std::uint32_t count = 0;
    CeGetUserNotificationHandles(nullptr, 0, &count);
    if (count == 0)
        return pending;
    std::vector<HNOTIFICATION> handles(count);
    if (!CeGetUserNotificationHandles(handles.data(), count, &count))
        return pending;
    NotificationInfo read;
    for (HNOTIFICATION handle : handles) {
        if (!read.Read(handle))
            continue;
        const CE_NOTIFICATION_INFO_HEADER* info = read.Header();
        const CE_USER_NOTIFICATION* user = info->pceun;
        if (info->dwStatus == CNS_SIGNALLED || !user || !user->pwszDialogTitle || !user->pwszDialogText ||
            !info->pcent || !info->pcent->lpszApplication ||
            std::u16string_view(info->pcent->lpszApplication) != ReminderService::kApplicationName)
            continue;
        pending.push_back({PendingReminderOf(handle, info->pcent->stStartTime),
                           {user->pwszDialogTitle, user->pwszDialogText}});
    }
    return pending;
}

bool IsReminderTitle(const std::u16string& title) {
    return title == TVisitDoctor().GetReminderTitle() || title == TTakeMedicine().GetReminderTitle();
}

// A visit reminder's text names the visit's moment in the locale's date-time text. Only a
// text written in the form this locale writes can be compared with the rows: one written
// before a change of locale is left alone rather than taken for an orphan.
bool InThisLocalesForm(const std::u16string& text) {
    const std::u16string prefix = u"Visit doctor ";
    const auto at = text.rfind(u"\nat ");
    if (text.rfind(prefix, 0) != 0 || at == std::u16string::npos || text.empty() || text.back() != u'.')
        return true;  // an intake's text has no moment
    const std::u16string moment = text.substr(at + 4, text.size() - at - 5);
    DateTime parsed;
    return parsed.Parse(moment) && parsed.Format() == moment;
}

class ReminderRecovery : public LoadReminderSteps {
public:
    // Rescheduling needs the rows only when the store was made anew; looking for orphans only
    // when any notification is pending (as PendingReminders counts them).
    bool HaveWork(bool tablesSteady) override {
        if (NotificationStoreNeedsRescheduling())
            return true;
        if (!tablesSteady)
            return false;
        std::uint32_t count = 0;
        CeGetUserNotificationHandles(nullptr, 0, &count);
        return count > 0;
    }
    // Rescheduling goes by the flags the files hold; the look for orphans only by rows that
    // still have a reminder after the check.
    bool NeedEveryRow() override { return NotificationStoreNeedsRescheduling(); }

    void BeforeCheck(const CRecordTable<TVisitDoctor>& visits, const CRecordTable<TTakeMedicine>& intakes,
                     bool) override {
        if (!NotificationStoreNeedsRescheduling())
            return;
        // What is pending already (a rescheduling cut short by a crash) is not scheduled twice.
        std::map<TitleAndText, int> pending;
        for (const ListedReminder& listed : PendingReminders())
            ++pending[listed.titleAndText];
        bool allScheduled = true;
        auto reschedule = [&](const auto& row) {
            if (row.remind == 0)
                return;
            const std::int32_t minutes = std::max(0, LeadTimeMinutes(row.before));
            if (row.date.Minus(0, 0, minutes, 0).days <= DateTime::Now().days)
                return;  // its moment has passed: the reminder check clears its flag
            const TitleAndText key = StoredTitleAndText(row);
            if (auto found = pending.find(key); found != pending.end() && found->second > 0) {
                --found->second;
                return;
            }
            std::u16string text;
            row.GetReminderText(text);
            if (ReminderService::ScheduleReminder(row.GetReminderTitle(), text, row.date, minutes) == 0)
                allScheduled = false;
        };
        for (const TTakeMedicine& intake : intakes)
            reschedule(intake);
        for (const TVisitDoctor& visit : visits)
            reschedule(visit);
        // Marked done only when every reminder is back; otherwise the next start tries again.
        if (allScheduled)
            MarkNotificationStoreRescheduled();
    }

    void AfterCheck(const CRecordTable<TVisitDoctor>& visits, const CRecordTable<TTakeMedicine>& intakes,
                    bool tablesSteady) override {
        if (!tablesSteady)
            return;
        std::vector<ListedReminder> candidates;
        for (ListedReminder& listed : PendingReminders())
            if (IsReminderTitle(listed.titleAndText.first))
                candidates.push_back(std::move(listed));
        if (candidates.empty())
            return;  // the usual case: nothing pending, nothing to compare

        // Claimed: the title and text of every row that still has a reminder, with the times
        // its rows want it at.
        std::map<TitleAndText, std::vector<std::string>> claimed;
        for (const TTakeMedicine& intake : intakes)
            if (intake.remind != 0)
                claimed[StoredTitleAndText(intake)].push_back(ReminderTime(intake));
        for (const TVisitDoctor& visit : visits)
            if (visit.remind != 0)
                claimed[StoredTitleAndText(visit)].push_back(ReminderTime(visit));

        // More reminders with one text than rows that want it: a crash in the middle of an
        // edit that kept the text but moved the time. Those set for a time no row wants go.
        std::map<TitleAndText, std::vector<PendingReminder>> byText;
        for (const ListedReminder& listed : candidates)
            byText[listed.titleAndText].push_back(listed.reminder);
        for (const auto& [key, reminders] : byText)
            if (const auto rows = claimed.find(key); rows != claimed.end())
                for (HNOTIFICATION handle : SurplusReminders(reminders, rows->second))
                    ReminderService::WithdrawReminder(handle);

        std::erase_if(candidates, [&](const ListedReminder& listed) { return claimed.contains(listed.titleAndText); });
        if (candidates.empty())
            return;

        // A row the reminder service matches in another way (a text written under another
        // locale) claims the reminder it finds.
        NotificationSnapshot snapshot;
        auto claimByLookup = [&](const auto& row) {
            if (row.remind == 0)
                return;
            std::u16string text;
            row.GetReminderText(text);
            const std::uint32_t handle = ReminderService::FindPendingReminder(row.GetReminderTitle(), text);
            std::erase_if(candidates, [&](const ListedReminder& listed) { return listed.reminder.handle == handle; });
        };
        for (const TTakeMedicine& intake : intakes)
            claimByLookup(intake);
        for (const TVisitDoctor& visit : visits)
            claimByLookup(visit);

        for (const ListedReminder& orphan : candidates)
            if (InThisLocalesForm(orphan.titleAndText.second))
                ReminderService::WithdrawReminder(orphan.reminder.handle);
    }
};

}  // namespace

void InstallReminderRecovery() {
    static ReminderRecovery recovery;
    SetLoadReminderSteps(&recovery);
}
