// A visit's or an intake's reminder across every way its save can end: each failing step of
// the table write, and a crash between any two steps followed by the next start. The person's
// reminder is never lost, and what a crash leaves over is withdrawn at the next start.

#include <gtest/gtest.h>

#include <algorithm>
#include <sys/wait.h>
#include <unistd.h>

#include "device/entry/ReminderClaims.h"
#include "device/entry/ReminderRecovery.h"
#include "device/entry/ReminderService.h"
#include "device/entry/ReminderSwap.h"
#include "device/store/ReminderCheck.h"
#include "device/store/RowEdit.h"
#include "device/store/TableFile.h"
#include "device/store/VestaDoc.h"
#include "device/testing/ScratchDevice.h"
#include "platform/core/FaultInjection.h"
#include "device/entry/tests/PendingNotifications.h"
#include "platform/notify/NotificationStore.h"
#include "platform/notify/UserNotifications.h"

using namespace handheld;

namespace {

const DateTime kVisitMoment = DateTime::FromParts(2026, 6, 10, 9, 0, 0);

std::u16string TextOf(const TRecord& record) {
    std::u16string text;
    record.GetReminderText(text);
    return text;
}

TVisitDoctor Visit(const char16_t* doctor, const char16_t* notes, int remind, int before = 3) {
    TVisitDoctor visit;
    visit.date = kVisitMoment;
    visit.doctor = doctor;
    visit.notes = notes;
    visit.remind = remind;
    visit.before = before;
    return visit;
}

// An intake of one tablet reminded 15 minutes before.
TTakeMedicine Intake(const char16_t* name, const DateTime& moment) {
    TTakeMedicine intake;
    intake.date = moment;
    intake.name = name;
    intake.quantity = u"1.00";
    intake.remind = 1;
    intake.before = 1;
    return intake;
}

// The edits of a visit that has a pending reminder.
struct Edit {
    const char* name;
    TVisitDoctor next;
};

const Edit kEdits[] = {
    {"notes only", Visit(u"Dr Adams", u"changed notes", 1)},
    {"lead time", Visit(u"Dr Adams", u"", 1, 5)},
    {"doctor", Visit(u"Dr Brown", u"", 1)},
    {"reminder cleared", Visit(u"Dr Adams", u"", 0)},
};

// Crashes (ends the process at once) at one of the steps of a save with a reminder.
class CrashingSteps : public RowReminderSteps {
public:
    enum Point { AfterScheduling, AfterWriting, AfterWithdrawing };
    CrashingSteps(RowReminderSteps& inner, Point point) : inner_(inner), point_(point) {}
    bool ScheduleNew() override {
        const bool scheduled = inner_.ScheduleNew();
        if (point_ == AfterScheduling)
            _exit(0);
        return scheduled;
    }
    void WithdrawNew() override { inner_.WithdrawNew(); }
    void WithdrawFormer() override {
        if (point_ == AfterWriting)
            _exit(0);
        inner_.WithdrawFormer();
        if (point_ == AfterWithdrawing)
            _exit(0);
    }

private:
    RowReminderSteps& inner_;
    Point point_;
};

}  // namespace

class ReminderOrderTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("HANDHELD_NOW", "2026-06-01T12:00:00", 1);
        ReminderService::InstallLoadCheck();
        InstallReminderRecovery();
        store = NotificationStore::Open(NotificationStore::DefaultPath());
        ASSERT_TRUE(store);
    }
    void TearDown() override {
        store.reset();
        SetPendingReminderCheck(nullptr);
        SetLoadReminderSteps(nullptr);
        unsetenv("HANDHELD_NOW");
    }

    // A fresh start: the table holds one visit whose reminder is pending.
    void StartWithOneRemindedVisit(CVestaDoc& doc) {
        std::vector<StoredNotification> all;
        store->All(all);
        for (const auto& n : all)
            store->Remove(n.handle);
        doc.m_visitDoctors = {};
        const TVisitDoctor visit = Visit(u"Dr Adams", u"", 1);
        ReminderSwap reminder(doc.m_visitDoctors, kNewRow, visit);
        ASSERT_TRUE(PutRow(doc, doc.m_visitDoctors, kNewRow, visit, &reminder).Saved());
    }

    std::vector<StoredNotification> Pending() { return PendingNotifications(*store); }

    std::vector<std::u16string> PendingTexts() {
        std::vector<std::u16string> texts;
        for (const auto& n : Pending())
            texts.push_back(n.text.value_or(u""));
        std::sort(texts.begin(), texts.end());
        return texts;
    }

    // What the next start finds: every row with a reminder has exactly one pending, and no
    // reminder is pending without its row.
    ::testing::AssertionResult AgreesAfterARestart() {
        CVestaDoc restarted;
        restarted.LoadTables();
        std::vector<std::u16string> wanted;
        for (const auto& visit : restarted.m_visitDoctors)
            if (visit.remind != 0)
                wanted.push_back(TextOf(visit));
        std::sort(wanted.begin(), wanted.end());
        if (PendingTexts() != wanted)
            return ::testing::AssertionFailure()
                   << PendingTexts().size() << " pending for " << wanted.size() << " rows with a reminder";
        return ::testing::AssertionSuccess();
    }

    ScratchDevice device{"reminder-order"};
    std::unique_ptr<NotificationStore> store;
};

// Whichever write, sync or rename of the table fails, memory, file and reminders stay as they
// were: the former reminder keeps its handle and no new one is left behind.
TEST_F(ReminderOrderTest, EveryFailingStepOfTheWriteKeepsTheFormerReminder) {
    for (const Edit& edit : kEdits) {
        for (faults::Operation op : {faults::Operation::Write, faults::Operation::Sync, faults::Operation::Rename}) {
            SCOPED_TRACE(std::string(edit.name) + " op " + std::to_string(static_cast<int>(op)));
            CVestaDoc doc;
            StartWithOneRemindedVisit(doc);
            const auto before = Pending();
            ASSERT_EQ(before.size(), 1u);

            faults::FailNth(op, 1);
            const TVisitDoctor former = doc.m_visitDoctors.GetAt(0);
            ReminderSwap reminder(doc.m_visitDoctors, 0, edit.next);
            const SaveResult result = PutRow(doc, doc.m_visitDoctors, 0, edit.next, &reminder);
            faults::Reset();

            EXPECT_EQ(result.status, SaveStatus::NotWritten);
            EXPECT_EQ(TextOf(doc.m_visitDoctors.GetAt(0)), TextOf(former));
            EXPECT_EQ(doc.m_visitDoctors.GetAt(0).remind, 1);
            const auto after = Pending();
            ASSERT_EQ(after.size(), 1u);
            EXPECT_EQ(after[0].handle, before[0].handle);
            EXPECT_TRUE(AgreesAfterARestart());
        }
    }
}

// A successful edit leaves exactly the reminder the row now asks for.
TEST_F(ReminderOrderTest, ASuccessfulEditLeavesTheRowsOwnReminderOnly) {
    for (const Edit& edit : kEdits) {
        SCOPED_TRACE(edit.name);
        CVestaDoc doc;
        StartWithOneRemindedVisit(doc);
        ReminderSwap reminder(doc.m_visitDoctors, 0, edit.next);
        ASSERT_TRUE(PutRow(doc, doc.m_visitDoctors, 0, edit.next, &reminder).Saved());
        const auto pending = Pending();
        ASSERT_EQ(pending.size(), edit.next.remind ? 1u : 0u);
        if (edit.next.remind) {
            EXPECT_EQ(pending[0].text, TextOf(edit.next));
        }
        EXPECT_TRUE(AgreesAfterARestart());
    }
}

// A crash between any two steps of an edit (killed at once, as by kill -9): the next start
// finds the visit's reminder pending, or, when the visit lost its reminder on purpose, none;
// a reminder scheduled for a row that was never written is withdrawn then.
TEST_F(ReminderOrderTest, ACrashBetweenAnyTwoStepsLosesNoReminder) {
    for (const Edit& edit : kEdits) {
        for (auto point : {CrashingSteps::AfterScheduling, CrashingSteps::AfterWriting, CrashingSteps::AfterWithdrawing}) {
            SCOPED_TRACE(std::string(edit.name) + " point " + std::to_string(point));
            {
                CVestaDoc doc;
                StartWithOneRemindedVisit(doc);
                const pid_t child = fork();
                ASSERT_GE(child, 0);
                if (child == 0) {
                    ReminderSwap reminder(doc.m_visitDoctors, 0, edit.next);
                    CrashingSteps crashing(reminder, point);
                    PutRow(doc, doc.m_visitDoctors, 0, edit.next, &crashing);
                    _exit(0);
                }
                int status = 0;
                waitpid(child, &status, 0);
            }
            EXPECT_TRUE(AgreesAfterARestart());
        }
    }
}

// Rows can share a reminder's title and text: every intake of one medication, two visits to
// one doctor at one moment. Each keeps one reminder, set for its own moment, whatever happens
// to the other: an edit that moves it away, a cleared reminder, a delete, a save without
// changes. Which of the two was scheduled first must not matter.
class SharedReminderTest : public ReminderOrderTest {
protected:
    enum class Change { MovedAway, ReminderCleared, Deleted, SavedUnchanged };

    using Reminders = std::vector<std::pair<std::u16string, std::string>>;  // text and time, sorted

    template <class T> static Reminders WantedBy(const CRecordTable<T>& rows) {
        Reminders wanted;
        for (const T& row : rows)
            if (row.remind != 0)
                wanted.emplace_back(TextOf(row), ReminderTime(row));
        std::sort(wanted.begin(), wanted.end());
        return wanted;
    }
    Reminders PendingReminders() {
        Reminders pending;
        for (const auto& n : Pending())
            pending.emplace_back(n.text.value_or(u""), n.time);
        std::sort(pending.begin(), pending.end());
        return pending;
    }
    HNOTIFICATION PendingAt(const std::string& time) {
        for (const auto& n : Pending())
            if (n.time == time)
                return n.handle;
        return 0;
    }

    // Two rows with one reminder text, then `change` to row `changed`; the pending reminders
    // are those the rows want, before and after a restart.
    template <class T>
    void Run(CVestaDoc& doc, CRecordTable<T> CVestaDoc::*table, const T& first, const T& second, const T& movedAway,
             Change change, int changed) {
        std::vector<StoredNotification> all;
        store->All(all);
        for (const auto& n : all)
            store->Remove(n.handle);
        CRecordTable<T>& rows = doc.*table;
        rows = {};
        for (const T& row : {first, second}) {
            ReminderSwap reminder(rows, kNewRow, row);
            ASSERT_TRUE(PutRow(doc, rows, kNewRow, row, &reminder).Saved());
        }
        ASSERT_EQ(PendingReminders(), WantedBy(rows)) << "each row has its own";
        ASSERT_EQ(Pending().size(), 2u);

        const Reminders before = PendingReminders();
        const int other = 1 - changed;
        const HNOTIFICATION othersOwn = PendingAt(ReminderTime(std::as_const(rows).GetAt(other)));
        const HNOTIFICATION changedOwn = PendingAt(ReminderTime(std::as_const(rows).GetAt(changed)));
        T next = std::as_const(rows).GetAt(changed);
        switch (change) {
        case Change::MovedAway: next = movedAway; break;
        case Change::ReminderCleared: next.remind = 0; break;
        case Change::SavedUnchanged: break;
        case Change::Deleted: {
            ReminderSwap reminder = ReminderSwap::Removing(rows, changed);
            ASSERT_TRUE(RemoveRow(doc, rows, changed, &reminder).Saved());
            break;
        }
        }
        if (change != Change::Deleted) {
            ReminderSwap reminder(rows, changed, next);
            ASSERT_TRUE(PutRow(doc, rows, changed, next, &reminder).Saved());
        }

        EXPECT_EQ(PendingReminders(), WantedBy(rows));
        const int otherNow = change == Change::Deleted ? 0 : other;
        EXPECT_EQ(PendingAt(ReminderTime(std::as_const(rows).GetAt(otherNow))), othersOwn)
            << "the other row's reminder was left as it was";
        if (change == Change::SavedUnchanged) {
            EXPECT_EQ(PendingReminders(), before);
            EXPECT_EQ(PendingAt(ReminderTime(std::as_const(rows).GetAt(changed))), changedOwn) << "kept, not set again";
        }

        CVestaDoc restarted;
        restarted.LoadTables();
        EXPECT_EQ(WantedBy(restarted.*table), WantedBy(rows)) << "every flag survives the restart";
        EXPECT_EQ(PendingReminders(), WantedBy(rows)) << "and the start withdraws none of them";
    }
};

TEST_F(SharedReminderTest, RowsSharingAReminderTextEachKeepTheirOwn) {
    const TTakeMedicine morning = Intake(u"Aspirin", DateTime::FromParts(2026, 6, 5, 8, 0, 0));
    const TTakeMedicine evening = Intake(u"Aspirin", DateTime::FromParts(2026, 6, 5, 20, 0, 0));
    const TTakeMedicine otherMedication = Intake(u"Ibuprofen", DateTime::FromParts(2026, 6, 5, 8, 0, 0));
    // One doctor, one moment, reminded at two lead times.
    const TVisitDoctor early = Visit(u"Dr Adams", u"early", 1, 5);
    const TVisitDoctor late = Visit(u"Dr Adams", u"late", 1, 3);
    const TVisitDoctor otherDoctor = Visit(u"Dr Brown", u"", 1, 3);

    const std::pair<Change, const char*> changes[] = {{Change::MovedAway, "moved away"},
                                                      {Change::ReminderCleared, "reminder cleared"},
                                                      {Change::Deleted, "deleted"},
                                                      {Change::SavedUnchanged, "saved unchanged"}};
    for (const auto& [change, name] : changes) {
        for (int changed : {0, 1}) {
            SCOPED_TRACE(std::string(name) + (changed == 0 ? ", the first scheduled" : ", the second scheduled"));
            CVestaDoc doc;
            {
                SCOPED_TRACE("intakes");
                Run(doc, &CVestaDoc::m_takeMedicines, morning, evening, otherMedication, change, changed);
            }
            {
                SCOPED_TRACE("visits");
                Run(doc, &CVestaDoc::m_visitDoctors, early, late, otherDoctor, change, changed);
            }
        }
    }
}

// A diary keeps every past intake of a medication with its flag, and its reminder text is the
// one the next intake's reminder carries. A past intake wants no reminder any more once its
// own has been shown; while one fallen due is still pending for it, it keeps that one.
TEST_F(SharedReminderTest, PastIntakesWantOnlyAReminderStillDueForThem) {
    const TTakeMedicine shown = Intake(u"Aspirin", DateTime::FromParts(2026, 5, 20, 8, 0, 0));
    const TTakeMedicine dueNotShown = Intake(u"Aspirin", DateTime::FromParts(2026, 5, 31, 8, 0, 0));
    const TTakeMedicine shownToday = Intake(u"Aspirin", DateTime::FromParts(2026, 6, 1, 8, 0, 0));  // now is noon
    const TTakeMedicine ahead = Intake(u"Aspirin", DateTime::FromParts(2026, 6, 5, 8, 0, 0));
    const TTakeMedicine otherMedication = Intake(u"Ibuprofen", DateTime::FromParts(2026, 6, 5, 8, 0, 0));
    for (bool deleted : {false, true}) {
        SCOPED_TRACE(deleted ? "deleted" : "moved to another medication");
        std::vector<StoredNotification> all;
        store->All(all);
        for (const auto& n : all)
            store->Remove(n.handle);
        CVestaDoc doc;
        for (const TTakeMedicine& intake : {shown, dueNotShown, shownToday, ahead})
            doc.m_takeMedicines.Append(intake);
        ASSERT_TRUE(doc.SaveTakeMedicines());
        for (const TTakeMedicine& intake : {dueNotShown, ahead})
            ASSERT_TRUE(ReminderService::SetReminder(u"Take Medication", TextOf(intake), intake.date, 15));

        if (deleted) {
            ReminderSwap reminder = ReminderSwap::Removing(doc.m_takeMedicines, 3);
            ASSERT_TRUE(RemoveRow(doc, doc.m_takeMedicines, 3, &reminder).Saved());
        } else {
            ReminderSwap reminder(doc.m_takeMedicines, 3, otherMedication);
            ASSERT_TRUE(PutRow(doc, doc.m_takeMedicines, 3, otherMedication, &reminder).Saved());
        }
        Reminders expected{{TextOf(dueNotShown), ReminderTime(dueNotShown)}};
        if (!deleted)
            expected.emplace_back(TextOf(otherMedication), ReminderTime(otherMedication));
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(PendingReminders(), expected);
    }
}

// A reminder that another program scheduled, or one of a row that is gone but that this
// program did not schedule, is not this program's orphan: only its own visit and intake
// reminders are withdrawn.
TEST_F(ReminderOrderTest, OnlyThisProgramsOwnRemindersAreTakenForOrphans) {
    CVestaDoc doc;
    StartWithOneRemindedVisit(doc);
    CE_USER_NOTIFICATION foreign;
    foreign.ActionFlags = 7;
    foreign.pwszDialogTitle = u"Visit Doctor";
    foreign.pwszDialogText = u"someone else's";
    SYSTEMTIME time;
    time.wYear = 2026;
    time.wMonth = 7;
    time.wDay = 1;
    ASSERT_NE(CeSetUserNotification(0, u"Another program", time, foreign), 0u);
    ReminderService::SetReminder(u"Visit Doctor", TextOf(Visit(u"Dr Gone", u"", 1)), kVisitMoment, 0);
    ReminderService::SetReminder(u"Something else", u"not a diary reminder", kVisitMoment, 0);

    CVestaDoc restarted;
    restarted.LoadTables();
    std::vector<std::u16string> texts = PendingTexts();
    EXPECT_EQ(texts, (std::vector<std::u16string>{TextOf(Visit(u"Dr Adams", u"", 1)), u"not a diary reminder",
                                                   u"someone else's"}));
}

// A damaged notification store is moved aside and made anew by the platform, without the
// reminders it held. The next load schedules again the reminder of every visit and intake
// still ahead before its reminder check runs, so their flags survive; a row whose moment has
// passed is not reminded again.
TEST_F(ReminderOrderTest, ARecreatedStoreGetsTheRemindersOfRowsStillAheadBack) {
    {
        CVestaDoc doc;
        StartWithOneRemindedVisit(doc);  // ahead: 10 June, now 1 June
        TVisitDoctor past = Visit(u"Dr Past", u"", 1);
        past.date = DateTime::FromParts(2026, 5, 1, 9, 0, 0);
        ASSERT_TRUE(PutRow(doc, doc.m_visitDoctors, kNewRow, past).Saved());
        const TTakeMedicine intake = Intake(u"Aspirin", DateTime::FromParts(2026, 6, 2, 8, 0, 0));
        ReminderSwap reminder(doc.m_takeMedicines, kNewRow, intake);
        ASSERT_TRUE(PutRow(doc, doc.m_takeMedicines, kNewRow, intake, &reminder).Saved());
    }
    ASSERT_EQ(Pending().size(), 2u);

    // The store's file is damaged: replaced by bytes that are no database.
    store.reset();
    const auto path = NotificationStore::DefaultPath();
    for (const char* suffix : {"-wal", "-shm"})
        std::filesystem::remove(path.string() + suffix);
    std::filesystem::remove(path);
    ScratchDevice::WriteBytes(path, Bytes(4096, 0x5A));
    ASSERT_TRUE(NotificationStoreNeedsRescheduling()) << "the platform made the store anew";
    store = NotificationStore::Open(path);
    ASSERT_TRUE(store);
    ASSERT_TRUE(Pending().empty());

    CVestaDoc restarted;
    restarted.LoadTables();
    ASSERT_EQ(restarted.m_visitDoctors.GetCount(), 2);
    EXPECT_EQ(restarted.m_visitDoctors.GetAt(0).remind, 1) << "still ahead: rescheduled, flag kept";
    EXPECT_EQ(restarted.m_visitDoctors.GetAt(1).remind, 0) << "passed: not reminded again";
    ASSERT_EQ(restarted.m_takeMedicines.GetCount(), 1);
    EXPECT_EQ(restarted.m_takeMedicines.GetAt(0).remind, 1);
    const auto pending = Pending();
    ASSERT_EQ(pending.size(), 2u);
    EXPECT_EQ(pending[0].time, "2026-06-02T07:45:00");
    EXPECT_EQ(pending[1].time, "2026-06-10T08:00:00");
    EXPECT_FALSE(NotificationStoreNeedsRescheduling()) << "marked done";

    // The next start finds nothing to do again.
    CVestaDoc again;
    again.LoadTables();
    EXPECT_EQ(Pending().size(), 2u);
}

// A table whose reminders the load finds none pending of is read on its first use. What the
// load found holds for it all the same: rows read later keep the flags the load's check gave
// them whatever the store holds by then, and the load's look for orphans has withdrawn them
// before any table is used.
TEST_F(ReminderOrderTest, TablesReadAfterTheLoadKeepWhatTheLoadsCheckFound) {
    TTakeMedicine intake;
    intake.name = u"Aspirin";
    intake.remind = 1;
    const TVisitDoctor adams = Visit(u"Dr Adams", u"", 1);
    const TVisitDoctor brown = Visit(u"Dr Brown", u"", 1);
    const TVisitDoctor orphan = Visit(u"Dr Gone", u"", 1);
    struct Case {
        const char* what;
        std::vector<const TRecord*> pendingAtLoad;  // scheduled before the load
        std::vector<const TRecord*> pendingAfter;   // scheduled after it, before any table is used
        int adamsFlag, brownFlag, intakeFlag;
        std::vector<std::u16string> pendingAfterLoad;
    };
    const Case cases[] = {
        {"nothing pending", {}, {&adams, &intake}, 0, 0, 0, {TextOf(adams), TextOf(intake)}},
        {"one visit pending", {&adams, &orphan}, {&intake}, 1, 0, 0, {TextOf(adams), TextOf(intake)}},
        {"the intake pending", {&intake, &orphan}, {&brown}, 0, 0, 1, {TextOf(brown), TextOf(intake)}},
    };
    for (const Case& c : cases) {
        std::vector<StoredNotification> all;
        store->All(all);
        for (const auto& n : all)
            store->Remove(n.handle);
        {
            CVestaDoc doc;
            doc.m_visitDoctors.Append(adams);
            doc.m_visitDoctors.Append(brown);
            doc.m_takeMedicines.Append(intake);
            ASSERT_TRUE(doc.SaveVisitDoctors());
            ASSERT_TRUE(doc.SaveTakeMedicines());
        }
        auto schedule = [](const std::vector<const TRecord*>& rows) {
            for (const TRecord* row : rows)
                ASSERT_TRUE(ReminderService::SetReminder(row->GetReminderTitle(), TextOf(*row), kVisitMoment, 60));
        };
        schedule(c.pendingAtLoad);

        CVestaDoc doc;
        doc.LoadTables();
        std::vector<std::u16string> atLoad;
        for (const auto& n : Pending())
            atLoad.push_back(n.text.value_or(u""));
        EXPECT_EQ(std::count(atLoad.begin(), atLoad.end(), TextOf(orphan)), 0) << c.what << ": orphan withdrawn at load";
        schedule(c.pendingAfter);

        ASSERT_EQ(doc.m_visitDoctors.GetCount(), 2) << c.what;
        EXPECT_EQ(doc.m_visitDoctors.GetAt(0).remind, c.adamsFlag) << c.what;
        EXPECT_EQ(doc.m_visitDoctors.GetAt(1).remind, c.brownFlag) << c.what;
        ASSERT_EQ(doc.m_takeMedicines.GetCount(), 1) << c.what;
        EXPECT_EQ(doc.m_takeMedicines.GetAt(0).remind, c.intakeFlag) << c.what;
        std::vector<std::u16string> expected = c.pendingAfterLoad;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(PendingTexts(), expected) << c.what;
    }
}
