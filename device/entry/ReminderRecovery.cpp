#include "device/entry/ReminderRecovery.h"

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <unordered_set>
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

// A reminder of this program, with its title and text.
struct ListedReminder {
    PendingReminder reminder;
    TitleAndText titleAndText;
};

// This program's notifications, in the platform's order, from one look at the store: the
// pending ones, or (`signalledToo`) those already shown as well.
std::vector<ListedReminder> ListReminders(bool signalledToo) {
    std::vector<ListedReminder> listed;
    NotificationSnapshot snapshot;
    std::uint32_t count = 0;
    CeGetUserNotificationHandles(nullptr, 0, &count);
    if (count == 0)
        return listed;
    std::vector<HNOTIFICATION> handles(count);
    if (!CeGetUserNotificationHandles(handles.data(), count, &count))
        return listed;
    NotificationInfo read;
    for (HNOTIFICATION handle : handles) {
        if (!read.Read(handle))
            continue;
        const CE_NOTIFICATION_INFO_HEADER* info = read.Header();
        const CE_USER_NOTIFICATION* user = info->pceun;
        if ((info->dwStatus == CNS_SIGNALLED && !signalledToo) || !user || !user->pwszDialogTitle
            || !user->pwszDialogText || !info->pcent || !info->pcent->lpszApplication
            || std::u16string_view(info->pcent->lpszApplication) != ReminderService::kApplicationName)
            continue;
        listed.push_back(
            {PendingReminderOf(handle, info->pcent->stStartTime), {user->pwszDialogTitle, user->pwszDialogText}});
    }
    return listed;
}

std::vector<ListedReminder> PendingReminders() { return ListReminders(false); }

// When the notification store was made anew over a damaged one, schedules again the reminder
// of every visit and intake that has one and whose moment is still ahead, and of each whose
// moment has passed since the damaged store was last known good (never raised from it: the
// raiser shows it late, once). A reminder the fresh store holds already, pending or shown, for
// the same title, text and moment (set by a save since, or by a rescheduling cut short) is not
// scheduled twice. The store's mark is cleared only once every one is back; otherwise the
// next piece of reminder work tries again.
void ScheduleWhatTheStoreLost(const CRecordTable<TVisitDoctor>& visits, const CRecordTable<TTakeMedicine>& intakes) {
    if (!NotificationStoreNeedsRescheduling())
        return;
    const std::string goodUntil = NotificationStoreGoodUntil();
    const std::string now = ReminderTimeText(DateTime::Now());
    std::map<std::pair<TitleAndText, std::string>, int> present;
    for (const ListedReminder& listed : ListReminders(true))
        ++present[{listed.titleAndText, listed.reminder.time}];
    bool allScheduled = true;
    auto reschedule = [&](const auto& row) {
        if (row.remind == 0)
            return;
        const std::string time = ReminderTime(row);
        if (time.empty())
            return;
        const bool owedLate = !goodUntil.empty() && time > goodUntil;
        if (time <= now && !owedLate)
            return;  // raised before the damage: the reminder check clears its flag
        if (auto found = present.find({StoredTitleAndText(row), time}); found != present.end() && found->second > 0) {
            --found->second;
            return;
        }
        std::u16string text;
        row.GetReminderText(text);
        const std::int32_t minutes = std::max(0, LeadTimeMinutes(row.before));
        if (ReminderService::ScheduleReminder(row.GetReminderTitle(), text, row.date, minutes) == 0)
            allScheduled = false;
    };
    for (const TTakeMedicine& intake : intakes)
        reschedule(intake);
    for (const TVisitDoctor& visit : visits)
        reschedule(visit);
    if (allScheduled)
        MarkNotificationStoreRescheduled();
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
        ScheduleWhatTheStoreLost(visits, intakes);
    }

    // One action of the person on the notifications; at its end, a store found damaged on the
    // way (by this program or by the raiser) is filled again from the tables at once.
    void BeginWork() override { actions_.push_back(std::make_unique<NotificationAction>()); }
    void EndWork(const CRecordTable<TVisitDoctor>& visits, const CRecordTable<TTakeMedicine>& intakes) override {
        ScheduleWhatTheStoreLost(visits, intakes);
        if (!actions_.empty())
            actions_.pop_back();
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
        // edit that kept the text but moved the time. Those set for a time no row wants go,
        // all in one change of the store.
        std::map<TitleAndText, std::vector<PendingReminder>> byText;
        for (const ListedReminder& listed : candidates)
            byText[listed.titleAndText].push_back(listed.reminder);
        std::vector<HNOTIFICATION> surplus;
        for (const auto& [key, reminders] : byText)
            if (const auto rows = claimed.find(key); rows != claimed.end())
                for (HNOTIFICATION handle : SurplusReminders(reminders, rows->second))
                    surplus.push_back(handle);
        CeClearUserNotifications(surplus);

        std::erase_if(candidates, [&](const ListedReminder& listed) { return claimed.contains(listed.titleAndText); });
        if (candidates.empty())
            return;

        // A row the reminder service matches in another way (a text written under another
        // locale) claims the reminder it finds.
        std::unordered_set<HNOTIFICATION> claimedByLookup;
        {
            NotificationSnapshot snapshot;
            auto claimByLookup = [&](const auto& row) {
                if (row.remind == 0)
                    return;
                std::u16string text;
                row.GetReminderText(text);
                claimedByLookup.insert(ReminderService::FindPendingReminder(row.GetReminderTitle(), text));
            };
            for (const TTakeMedicine& intake : intakes)
                claimByLookup(intake);
            for (const TVisitDoctor& visit : visits)
                claimByLookup(visit);
        }

        // Every orphan goes in one change of the store: linear in their number, one wait at
        // most for a locked store.
        std::vector<HNOTIFICATION> orphans;
        for (const ListedReminder& orphan : candidates)
            if (!claimedByLookup.contains(orphan.reminder.handle) && InThisLocalesForm(orphan.titleAndText.second))
                orphans.push_back(orphan.reminder.handle);
        CeClearUserNotifications(orphans);
    }

private:
    std::vector<std::unique_ptr<NotificationAction>> actions_;
};

}  // namespace

void InstallReminderRecovery() {
    static ReminderRecovery recovery;
    SetLoadReminderSteps(&recovery);
}
