#include "device/reminders/PlanBatch.h"

#include <algorithm>
#include <cstdint>
#include <cwctype>
#include <utility>

#include "device/entry/LeadTimes.h"
#include "device/entry/ReminderClaims.h"
#include "device/entry/ReminderService.h"
#include "device/store/ReminderCheck.h"
#include "device/store/VestaDoc.h"
#include "platform/core/DeviceLock.h"

using handheld::DateTime;

namespace {

void Withdraw(const std::vector<std::uint32_t>& handles) {
    // A refusal leaves a reminder too many, which the next start withdraws as an orphan.
    for (std::uint32_t handle : handles)
        ReminderService::WithdrawReminder(handle);
}

bool SameIgnoringCase(const std::u16string& a, const std::u16string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char16_t x, char16_t y) {
               return std::towlower(x) == std::towlower(y);
           });
}

double StartOfDay(const DateTime& day) {
    handheld::DateTimeParts parts;
    if (!day.GetParts(parts))
        return day.TimelineDays();
    return DateTime::FromParts(parts.year, parts.month, parts.day, 0, 0, 0).TimelineDays();
}

IntakeTableWriter DocumentWriter(CVestaDoc& doc) {
    return [&doc](CRecordTable<TTakeMedicine>& table) { return doc.Write(table); };
}

}  // namespace

SaveResult AppendIntakes(CRecordTable<TTakeMedicine>& intakes, const std::vector<TTakeMedicine>& rows,
                         const IntakeTableWriter& write) {
    handheld::DeviceLock lock(handheld::kTablesLockName);
    if (!lock.Held())
        return SaveResult{SaveStatus::NotWritten, {}, {}};

    // Each row's reminder as the Take Medication dialog schedules a new intake's.
    std::vector<std::uint32_t> scheduled;
    for (const TTakeMedicine& row : rows) {
        if (row.remind == 0)
            continue;
        std::u16string text;
        row.GetReminderText(text);
        const std::uint32_t handle = ReminderService::ScheduleReminder(row.GetReminderTitle(), text, row.date,
                                                                       std::max(0, LeadTimeMinutes(row.before)));
        if (handle == 0) {
            Withdraw(scheduled);
            return SaveResult{SaveStatus::ReminderNotSet, {}, {}};
        }
        scheduled.push_back(handle);
    }

    const int kept = intakes.GetCount();
    for (const TTakeMedicine& row : rows)
        intakes.Append(row);
    SaveResult result = write(intakes);
    if (!result.Saved()) {
        while (intakes.GetCount() > kept)
            intakes.RemoveAt(intakes.GetCount() - 1);
        Withdraw(scheduled);
    }
    return result;
}

// In the program the steps are one piece of reminder work, as a row's change is (RowEdit.h):
// a locked store is waited for once, and one made anew meanwhile is filled again from the
// tables before the call returns. The table lock nests, so it is held around the work too.
SaveResult AppendIntakes(CVestaDoc& doc, const std::vector<TTakeMedicine>& rows) {
    handheld::DeviceLock lock(handheld::kTablesLockName);
    if (!lock.Held())
        return SaveResult{SaveStatus::NotWritten, {}, {}};
    const ReminderWork work(doc.m_visitDoctors, doc.m_takeMedicines);
    return AppendIntakes(doc.m_takeMedicines, rows, DocumentWriter(doc));
}

Withdrawal WithdrawIntakes(CRecordTable<TTakeMedicine>& intakes, const std::u16string& medication,
                           const DateTime& fromDay, const DateTime& now, const IntakeTableWriter& write) {
    handheld::DeviceLock lock(handheld::kTablesLockName);
    if (!lock.Held())
        return {SaveResult{SaveStatus::NotWritten, {}, {}}, 0};

    const double from = std::max(StartOfDay(fromDay), now.TimelineDays());
    std::vector<std::pair<int, TTakeMedicine>> removed;  // index and row, in table order
    for (int i = 0; i < intakes.GetCount(); ++i) {
        const TTakeMedicine& row = std::as_const(intakes).GetAt(i);
        if (row.date.status == DateTime::valid && row.date.TimelineDays() >= from
            && (row.name == medication || SameIgnoringCase(row.name, medication)))
            removed.emplace_back(i, row);
    }
    if (removed.empty())
        return {};
    for (auto it = removed.rbegin(); it != removed.rend(); ++it)
        intakes.RemoveAt(it->first);

    // Found before the write: of each title and text the withdrawn rows used, the pending
    // reminders more than the remaining rows want.
    std::vector<TitleAndText> texts;
    for (const auto& [index, row] : removed) {
        const TitleAndText stored = StoredTitleAndText(row);
        if (row.remind != 0 && std::find(texts.begin(), texts.end(), stored) == texts.end())
            texts.push_back(stored);
    }
    std::vector<std::uint32_t> former;
    for (const TitleAndText& stored : texts) {
        const std::vector<PendingReminder> pending = PendingWith(stored);
        if (pending.empty())
            continue;
        std::vector<std::string> wanted = TimesWanted(intakes, -1, stored, pending, now, pending.size());
        for (std::uint32_t handle : SurplusReminders(pending, std::move(wanted)))
            former.push_back(handle);
    }

    SaveResult result = write(intakes);
    if (!result.Saved()) {
        for (const auto& [index, row] : removed)
            intakes.Insert(index, row);
        return {result, 0};
    }
    Withdraw(former);
    return {result, static_cast<int>(removed.size())};
}

Withdrawal WithdrawIntakes(CVestaDoc& doc, const std::u16string& medication, const DateTime& fromDay) {
    handheld::DeviceLock lock(handheld::kTablesLockName);
    if (!lock.Held())
        return {SaveResult{SaveStatus::NotWritten, {}, {}}, 0};
    const ReminderWork work(doc.m_visitDoctors, doc.m_takeMedicines);
    return WithdrawIntakes(doc.m_takeMedicines, medication, fromDay, DateTime::Now(), DocumentWriter(doc));
}
