#pragma once
// The one way a table row is changed: put a row at an index (or append it), or remove one;
// write the table; on failure put memory back as it was; return what happened.
//
// A row with a reminder passes its reminder steps along, and they run in the order that never
// loses a reminder: the new reminder is scheduled before the table is written, and the
// former one withdrawn only once the write stood (after a failed write the new one is
// withdrawn again). A failure or a crash at any point leaves at worst one reminder too many,
// never one too few. The device's table lock is held for the whole change, so that another
// writer on the device never sees the reminders half swapped. The reminder steps run as one
// piece of reminder work (ReminderCheck.h): a locked notification store is waited for once,
// and a store found damaged on the way is filled again from the tables before the call returns.

#include <optional>
#include <utility>

#include "device/store/RecordTable.h"
#include "device/store/ReminderCheck.h"
#include "device/store/SaveResult.h"
#include "device/store/VestaDoc.h"
#include "platform/core/DeviceLock.h"

// Index meaning: a new last row.
inline constexpr int kNewRow = -1;

// The reminder side of one change, supplied by the reminder service.
class RowReminderSteps {
public:
    virtual ~RowReminderSteps() = default;
    // Before the write. False when the reminder cannot be scheduled: nothing is changed.
    virtual bool ScheduleNew() = 0;
    // The write failed: withdraw what ScheduleNew scheduled.
    virtual void WithdrawNew() = 0;
    // The write stood: withdraw the reminders the row as it was held.
    virtual void WithdrawFormer() = 0;
};

// Puts `row` at `index` in place (a row at an existing index), or appends it (kNewRow), then
// writes the table. When the write fails the table is as it was before the call.
template <class T>
SaveResult PutRow(CVestaDoc& doc, CRecordTable<T>& table, int index, const T& row,
                  RowReminderSteps* reminder = nullptr) {
    handheld::DeviceLock lock(handheld::kTablesLockName);
    if (!lock.Held())
        return SaveResult{SaveStatus::NotWritten, {}, {}};
    std::optional<ReminderWork> work;
    if (reminder)
        work.emplace(doc.m_visitDoctors, doc.m_takeMedicines);
    if (reminder && !reminder->ScheduleNew())
        return SaveResult{SaveStatus::ReminderNotSet, {}, {}};

    const bool append = index < 0 || index >= table.GetCount();
    T former;
    if (append) {
        table.Append(row);
    } else {
        former = table.GetAt(index);
        table.GetAt(index) = row;
    }
    SaveResult result = doc.Write(table);
    if (!result.Saved()) {
        if (append)
            table.RemoveAt(table.GetCount() - 1);
        else
            table.GetAt(index) = former;
        if (reminder)
            reminder->WithdrawNew();
        return result;
    }
    if (reminder)
        reminder->WithdrawFormer();
    return result;
}

// Removes the row at `index` and writes the table. When the write fails the row goes back to
// its place. An index outside the table changes nothing and counts as saved. The row's
// reminder steps, if any, run as PutRow runs them.
template <class T>
SaveResult RemoveRow(CVestaDoc& doc, CRecordTable<T>& table, int index, RowReminderSteps* reminder = nullptr) {
    if (index < 0 || index >= table.GetCount())
        return {};
    handheld::DeviceLock lock(handheld::kTablesLockName);
    if (!lock.Held())
        return SaveResult{SaveStatus::NotWritten, {}, {}};
    std::optional<ReminderWork> work;
    if (reminder)
        work.emplace(doc.m_visitDoctors, doc.m_takeMedicines);
    if (reminder && !reminder->ScheduleNew())
        return SaveResult{SaveStatus::ReminderNotSet, {}, {}};
    T row = std::as_const(table).GetAt(index);
    table.RemoveAt(index);
    SaveResult result = doc.Write(table);
    if (!result.Saved()) {
        table.Insert(index, row);
        if (reminder)
            reminder->WithdrawNew();
        return result;
    }
    if (reminder)
        reminder->WithdrawFormer();
    return result;
}
