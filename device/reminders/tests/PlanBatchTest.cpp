// A plan's intakes added and withdrawn in one step: one table write for every row, each row's
// reminder, nothing left half done when a write fails, and a withdrawal that keeps the diary's
// earlier intakes with their reminders.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "device/entry/ReminderService.h"
#include "device/entry/ReminderSwap.h"
#include "device/entry/tests/PendingNotifications.h"
#include "device/reminders/MedicationPlan.h"
#include "device/reminders/PlanBatch.h"
#include "device/store/RowEdit.h"
#include "device/store/VestaDoc.h"
#include "device/testing/ScratchDevice.h"
#include "platform/core/FaultInjection.h"
#include "platform/notify/NotificationStore.h"

using namespace handheld;

namespace {

MedicationPlan AspirinTwiceADay(int days, std::int32_t lead = 15) {
    MedicationPlan plan;
    plan.medication = u"Aspirin";
    plan.quantity = 1;
    plan.times = {{8, 0}, {20, 0}};
    plan.firstDay = DateTime::FromParts(2026, 6, 10, 0, 0, 0);
    plan.days = days;
    plan.leadMinutes = lead;
    return plan;
}

class PlanBatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("HANDHELD_NOW", "2026-06-01T12:00:00", 1);
        store = NotificationStore::Open(NotificationStore::DefaultPath());
        ASSERT_TRUE(store);
    }
    void TearDown() override {
        store.reset();
        unsetenv("HANDHELD_NOW");
    }

    // The pending reminders' moments, in order.
    std::vector<std::string> PendingTimes() {
        std::vector<std::string> times;
        for (const auto& n : PendingNotifications(*store))
            times.push_back(n.time);
        std::sort(times.begin(), times.end());
        return times;
    }

    // One intake the person entered by hand before the plan, with its reminder.
    void EnterOneIntake(CVestaDoc& doc, const DateTime& moment) {
        TTakeMedicine intake = PlannedIntakes(AspirinTwiceADay(1)).front();
        intake.date = moment;
        ReminderSwap reminder(doc.m_takeMedicines, kNewRow, intake);
        ASSERT_TRUE(PutRow(doc, doc.m_takeMedicines, kNewRow, intake, &reminder).Saved());
    }

    ScratchDevice device{"plan-batch"};
    std::unique_ptr<NotificationStore> store;
};

}  // namespace

// The same rows put one at a time, as the dialog puts them, give the same file and the same
// reminders as the plan's one write.
TEST_F(PlanBatchTest, APlanStoresWhatTheRowsPutOneByOneStore) {
    const auto rows = PlannedIntakes(AspirinTwiceADay(3));
    Bytes oneByOne;
    std::vector<std::string> remindersOneByOne;
    {
        CVestaDoc doc;
        for (const TTakeMedicine& row : rows) {
            ReminderSwap reminder(doc.m_takeMedicines, kNewRow, row);
            ASSERT_TRUE(PutRow(doc, doc.m_takeMedicines, kNewRow, row, &reminder).Saved());
        }
        oneByOne = ScratchDevice::ReadBytes(device.Table("TakeMedicines.dat"));
        remindersOneByOne = PendingTimes();
    }
    std::filesystem::remove(device.Table("TakeMedicines.dat"));
    for (const auto& n : PendingNotifications(*store))
        store->Remove(n.handle);

    CVestaDoc doc;
    ASSERT_TRUE(AppendIntakes(doc, rows).Saved());
    EXPECT_EQ(ScratchDevice::ReadBytes(device.Table("TakeMedicines.dat")), oneByOne);
    EXPECT_EQ(PendingTimes(), remindersOneByOne);
    EXPECT_EQ(PendingTimes().front(), "2026-06-10T07:45:00");
    EXPECT_EQ(PendingTimes().size(), 6u);
}

// The plan is one write: a plan of 3 660 rows costs one write of the file (the fault seam
// counts writes), and fails whole when that one write fails.
TEST_F(PlanBatchTest, ThePlanIsWrittenOnce) {
    CVestaDoc doc;
    const auto rows = PlannedIntakes(AspirinTwiceADay(kMaxPlanRows / 2, kNoReminder));
    faults::FailNth(faults::Operation::Rename, 2);  // a second rename would mean a second write
    ASSERT_TRUE(AppendIntakes(doc, rows).Saved());
    faults::Reset();
    EXPECT_EQ(doc.m_takeMedicines.GetCount(), kMaxPlanRows);
    CVestaDoc reread;
    reread.LoadTables();
    EXPECT_EQ(reread.m_takeMedicines.GetCount(), kMaxPlanRows);
}

// Whichever step of the one write fails, the table, the file and the reminders are as before
// the plan: the intake entered earlier keeps its row and its reminder, and no reminder of the
// plan is left.
TEST_F(PlanBatchTest, AFailedWriteLeavesNothingOfThePlan) {
    for (faults::Operation op : {faults::Operation::Write, faults::Operation::Sync, faults::Operation::Rename}) {
        std::filesystem::remove(device.Table("TakeMedicines.dat"));
        for (const auto& n : PendingNotifications(*store))
            store->Remove(n.handle);
        CVestaDoc doc;
        EnterOneIntake(doc, DateTime::FromParts(2026, 6, 5, 8, 0, 0));
        const Bytes before = ScratchDevice::ReadBytes(device.Table("TakeMedicines.dat"));
        const auto remindersBefore = PendingTimes();

        faults::FailNth(op, 1);
        const SaveResult result = AppendIntakes(doc, PlannedIntakes(AspirinTwiceADay(5)));
        faults::Reset();
        EXPECT_EQ(result.status, SaveStatus::NotWritten) << int(op);
        EXPECT_EQ(doc.m_takeMedicines.GetCount(), 1) << int(op);
        EXPECT_EQ(ScratchDevice::ReadBytes(device.Table("TakeMedicines.dat")), before) << int(op);
        EXPECT_EQ(PendingTimes(), remindersBefore) << int(op);
    }
}

// Withdrawing from a day on takes that day's and later intakes of the medication with their
// reminders, and keeps the earlier ones, another medication's, and their reminders.
TEST_F(PlanBatchTest, WithdrawingFromADayKeepsWhatCameBefore) {
    CVestaDoc doc;
    ASSERT_TRUE(AppendIntakes(doc, PlannedIntakes(AspirinTwiceADay(4))).Saved());
    MedicationPlan other = AspirinTwiceADay(4);
    other.medication = u"Ibuprofen";
    other.times = {{12, 0}};
    ASSERT_TRUE(AppendIntakes(doc, PlannedIntakes(other)).Saved());
    ASSERT_EQ(PendingTimes().size(), 12u);

    const Withdrawal withdrawn = WithdrawIntakes(doc, u"aspirin", DateTime::FromParts(2026, 6, 12, 0, 0, 0));
    ASSERT_TRUE(withdrawn.result.Saved());
    EXPECT_EQ(withdrawn.rows, 4);
    std::vector<std::string> aspirin, ibuprofen;
    CVestaDoc reread;
    reread.LoadTables();
    for (const TTakeMedicine& row : reread.m_takeMedicines)
        (row.name == u"Aspirin" ? aspirin : ibuprofen).push_back(ReminderTime(row));
    EXPECT_EQ(aspirin, (std::vector<std::string>{"2026-06-10T07:45:00", "2026-06-10T19:45:00",
                                                 "2026-06-11T07:45:00", "2026-06-11T19:45:00"}));
    EXPECT_EQ(ibuprofen.size(), 4u);
    std::vector<std::string> wanted = aspirin;
    wanted.insert(wanted.end(), ibuprofen.begin(), ibuprofen.end());
    std::sort(wanted.begin(), wanted.end());
    EXPECT_EQ(PendingTimes(), wanted);

    // Nothing more to withdraw: nothing written.
    const Withdrawal again = WithdrawIntakes(doc, u"Aspirin", DateTime::FromParts(2026, 6, 12, 0, 0, 0));
    EXPECT_TRUE(again.result.Saved());
    EXPECT_EQ(again.rows, 0);
}

// An intake whose moment has passed stays in the diary even when its day is withdrawn.
TEST_F(PlanBatchTest, WithdrawingNeverTakesAnIntakeThatIsPast) {
    CVestaDoc doc;
    ASSERT_TRUE(AppendIntakes(doc, PlannedIntakes(AspirinTwiceADay(2))).Saved());
    setenv("HANDHELD_NOW", "2026-06-10T12:00:00", 1);
    const Withdrawal withdrawn = WithdrawIntakes(doc, u"Aspirin", DateTime::FromParts(2026, 6, 1, 0, 0, 0));
    ASSERT_TRUE(withdrawn.result.Saved());
    EXPECT_EQ(withdrawn.rows, 3);
    ASSERT_EQ(doc.m_takeMedicines.GetCount(), 1);
    EXPECT_EQ(ReminderTime(doc.m_takeMedicines.GetAt(0)), "2026-06-10T07:45:00");
}

TEST_F(PlanBatchTest, AFailedWithdrawalKeepsEveryRowAndReminder) {
    for (faults::Operation op : {faults::Operation::Write, faults::Operation::Sync, faults::Operation::Rename}) {
        std::filesystem::remove(device.Table("TakeMedicines.dat"));
        for (const auto& n : PendingNotifications(*store))
            store->Remove(n.handle);
        CVestaDoc doc;
        ASSERT_TRUE(AppendIntakes(doc, PlannedIntakes(AspirinTwiceADay(3))).Saved());
        const Bytes before = ScratchDevice::ReadBytes(device.Table("TakeMedicines.dat"));
        const auto remindersBefore = PendingTimes();
        std::vector<std::string> rowsBefore;
        for (const TTakeMedicine& row : doc.m_takeMedicines)
            rowsBefore.push_back(ReminderTime(row));

        faults::FailNth(op, 1);
        const Withdrawal withdrawn = WithdrawIntakes(doc, u"Aspirin", DateTime::FromParts(2026, 6, 11, 0, 0, 0));
        faults::Reset();
        EXPECT_EQ(withdrawn.result.status, SaveStatus::NotWritten);
        EXPECT_EQ(withdrawn.rows, 0);
        std::vector<std::string> rowsAfter;
        for (const TTakeMedicine& row : doc.m_takeMedicines)
            rowsAfter.push_back(ReminderTime(row));
        EXPECT_EQ(rowsAfter, rowsBefore) << int(op);
        EXPECT_EQ(ScratchDevice::ReadBytes(device.Table("TakeMedicines.dat")), before) << int(op);
        EXPECT_EQ(PendingTimes(), remindersBefore) << int(op);
    }
}
