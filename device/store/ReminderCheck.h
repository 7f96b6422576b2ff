#pragma once
// Where a document load asks whether each visit's and intake's reminder is still pending.
//
// The reminder service lives above the record store, so it installs itself here at start-up.
// Without an installed check (tools, tests of the store alone) a record keeps the `remind`
// flag its file holds. The check runs over the loaded tables once every table has been read.

#include <cstdint>
#include <string>
#include <utility>

#include "device/store/RecordTable.h"

class TRecord;
class TTakeMedicine;
class TVisitDoctor;

class PendingReminderCheck {
public:
    virtual ~PendingReminderCheck() = default;
    virtual bool IsPending(const std::u16string& title, const std::u16string& text) = 0;
    // False when nothing at all is pending: every row then reads `remind` 0 without the
    // work of forming its reminder text.
    virtual bool AnyPending() { return true; }
    // False when no notification with this title can be pending: every row whose reminder
    // has this title then reads `remind` 0. Asked during a load.
    virtual bool AnyPendingTitled(const std::u16string& title) { return AnyPending(); }
    // False when no notification with this title has a text that begins with `textStart`
    // (TRecord::GetReminderTextStart): the row's reminder then cannot be pending in any form
    // of its text. Asked during a load.
    virtual bool AnyPendingStartingWith(const std::u16string& title, const std::u16string& textStart) {
        return AnyPending();
    }
    // A document load brackets its questions with these, so that the check can answer every
    // row of one load from one look at the platform's notifications.
    virtual void BeginLoad() {}
    virtual void EndLoad() {}
};

void SetPendingReminderCheck(PendingReminderCheck* check);
PendingReminderCheck* GetPendingReminderCheck();

// What the reminder service does around the check at each load: before it, schedule again
// the reminders a recreated notification store lost (so that the check does not clear their
// flags); after it, withdraw reminders that no row holds any more (left by a crash between
// scheduling and writing). `tablesSteady` is true when the load held the device's table lock
// from reading the tables until now, so that no other writer can be halfway through a change.
class LoadReminderSteps {
public:
    virtual ~LoadReminderSteps() = default;
    virtual void BeforeCheck(const CRecordTable<TVisitDoctor>& visits, const CRecordTable<TTakeMedicine>& intakes,
                             bool tablesSteady) = 0;
    virtual void AfterCheck(const CRecordTable<TVisitDoctor>& visits, const CRecordTable<TTakeMedicine>& intakes,
                            bool tablesSteady) = 0;
    // False when neither step would do anything at this load whatever the rows hold: the
    // load then need not read the visits and intakes for them.
    virtual bool HaveWork(bool tablesSteady) { return true; }
    // True when the steps look at rows whatever the check makes of their flags (rescheduling
    // looks at the flags as the files hold them). Otherwise they look only at rows whose
    // reminder the check found pending.
    virtual bool NeedEveryRow() { return true; }

    // Around a load's reminder work and around each change of rows with reminders
    // (ReminderWork): the steps make it one action of the person on the notifications (a
    // locked store is waited for once in it), and at its end schedule again, from these
    // tables, whatever a notification store made anew meanwhile lost, wherever the damage
    // was found.
    virtual void BeginWork() {}
    virtual void EndWork(const CRecordTable<TVisitDoctor>& visits, const CRecordTable<TTakeMedicine>& intakes) {}
};

void SetLoadReminderSteps(LoadReminderSteps* steps);

// Brackets one piece of reminder work over the document's two tables with reminders (see
// LoadReminderSteps::BeginWork). Nests: only the outermost bracket counts.
class ReminderWork {
public:
    ReminderWork(const CRecordTable<TVisitDoctor>& visits, const CRecordTable<TTakeMedicine>& intakes);
    ~ReminderWork();
    ReminderWork(const ReminderWork&) = delete;
    ReminderWork& operator=(const ReminderWork&) = delete;

private:
    const CRecordTable<TVisitDoctor>& m_visits;
    const CRecordTable<TTakeMedicine>& m_intakes;
    LoadReminderSteps* m_steps;
};

// What a load's reminder work needs of the visits and of the intakes, from one look at the
// platform's notifications when the load starts.
enum class LoadReminderWork {
    None,         // no check and no step with work: every row keeps the flag its file holds
    OverRowsNow,  // the rows are read at once and RunLoadReminderCheck runs over them
    ClearOnRead,  // no reminder with the table's title is pending, so no row keeps its flag
                  // and the steps have nothing in the table to look at: every row's `remind`
                  // reads 0, whenever the table is read (ClearRemindFlags)
};
struct LoadReminderPlan {
    LoadReminderWork visits = LoadReminderWork::None;
    LoadReminderWork intakes = LoadReminderWork::None;
};
LoadReminderPlan PlanLoadReminderWork(bool tablesSteady);

// Sets each row's `remind` to `flag(row)`. Only the rows whose flag changes are taken for
// changing: the others stay as they were read.
template <class Row, class Flag> void SetRemindFlags(CRecordTable<Row>& rows, Flag flag) {
    for (int i = 0; i < rows.GetCount(); ++i) {
        const Row& row = std::as_const(rows).GetAt(i);
        if (const std::int32_t remind = flag(row); remind != row.remind)
            rows.GetAt(i).remind = remind;
    }
}

// What the check comes to for rows read after a load that found nothing pending.
template <class Row> void ClearRemindFlags(CRecordTable<Row>& rows) {
    SetRemindFlags(rows, [](const Row&) { return std::int32_t{0}; });
}

// `remind` becomes 0 when the reminder that the record's title and text name is no longer
// pending.
void ApplyPendingReminderCheck(const TRecord& record, std::int32_t& remind);

// The load's reminder work over its two tables with reminders: the steps before, the check
// of every row with a reminder, the steps after.
void RunLoadReminderCheck(CRecordTable<TVisitDoctor>& visits, CRecordTable<TTakeMedicine>& intakes,
                          bool tablesSteady = false);

// Keeps one load's bracket open for its lifetime.
class ReminderCheckLoad {
public:
    ReminderCheckLoad();
    ~ReminderCheckLoad();
    ReminderCheckLoad(const ReminderCheckLoad&) = delete;
    ReminderCheckLoad& operator=(const ReminderCheckLoad&) = delete;

private:
    PendingReminderCheck* check_;
};
