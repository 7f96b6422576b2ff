// The Plan Medication dialog: a plan stores the very rows and reminders the Take Medication
// dialog stores when each intake is entered by hand; bad input gets the program's message box
// and changes nothing; Withdraw takes the intakes from a day on with their reminders.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "device/entry/PlanMedicationDlg.h"
#include "device/entry/TakeMedicineDlg.h"
#include "device/entry/tests/PendingNotifications.h"
#include "device/resources/ResourceIds.h"
#include "device/testing/DialogTest.h"
#include "platform/core/FaultInjection.h"
#include "platform/core/Text.h"
#include "platform/framework/base/MessageBox.h"
#include "platform/notify/NotificationStore.h"

using namespace handheld;
namespace fs = std::filesystem;
namespace hht = handheld::testing;

namespace {

struct Reminder {
    std::string time;
    std::u16string title, text;
    friend bool operator==(const Reminder&, const Reminder&) = default;
};

class PlanMedicationDlgTest : public DialogTest {
protected:
    PlanMedicationDlgTest() : DialogTest("plan-dialog") {}

    void SetUp() override {
        setenv("HANDHELD_NOW", "2026-03-20T09:30:00", 1);
        DialogTest::SetUp();
        store = NotificationStore::Open(NotificationStore::DefaultPath());
        ASSERT_TRUE(store);
        for (const auto& [name, measure] : {std::pair{u"Ibuprofen", u"tablets"}, std::pair{u"Aspirin", u"pills"}}) {
            TMedicine medicine;
            medicine.name = name;
            medicine.measure = measure;
            doc->m_medicines.Append(medicine);
        }
        ASSERT_TRUE(doc->SaveMedicines());
    }
    void TearDown() override {
        unsetenv("HANDHELD_NOW");
        store.reset();
        DialogTest::TearDown();
    }

    std::vector<Reminder> Reminders() {
        std::vector<Reminder> all;
        for (const auto& n : PendingNotifications(*store))
            all.push_back({n.time, n.title.value_or(u""), n.text.value_or(u"")});
        std::sort(all.begin(), all.end(), [](const Reminder& a, const Reminder& b) { return a.time < b.time; });
        return all;
    }

    void Forget() {
        doc->m_takeMedicines = {};
        fs::remove(device.Table("TakeMedicines.dat"));
        for (const auto& n : PendingNotifications(*store))
            store->Remove(n.handle);
    }

    // Runs the Plan Medication dialog with the script; the result of DoModal.
    std::intptr_t Plan(hht::ModalScript script) {
        CPlanMedicationDlg dialog;
        hht::RunNextModal(std::move(script));
        const auto result = dialog.DoModal();
        EXPECT_FALSE(hht::ModalScriptPending()) << "the dialog did not open";
        return result;
    }

    // Aspirin, 1.5 pills, the times, from 2026-03-28, for `days` days.
    static void EnterPlan(const char16_t* times, const char16_t* days, int lead) {
        ui::SelectText(IDC_MEDICATION, u"Aspirin");
        ui::SetText(IDC_QUANTITY, u"1.5");
        ui::SetText(IDC_TIMES, times);
        ui::SetDate(IDC_DATE, 2026, 3, 28);
        ui::SetText(IDC_DAYS, days);
        if (lead >= 0) {
            ui::Check(IDC_REMIND, 1);
            ui::Select(IDC_BEFORE, lead);
        }
    }

    std::unique_ptr<NotificationStore> store;
};

}  // namespace

// Aspirin at 08:00 and 20:00 for three days across the night Berlin's clocks go forward
// (2026-03-29), reminded 15 minutes before: entered by hand intake by intake, then planned.
// The table's bytes and the reminders are the same, and every time keeps its wall clock.
TEST_F(PlanMedicationDlgTest, APlanStoresTheRowsAndRemindersOfIntakesEnteredByHand) {
    setenv("TZ", "Europe/Berlin", 1);
    tzset();
    for (int day : {28, 29, 30}) {
        for (int hour : {8, 20}) {
            CTakeMedicineDlg dialog;
            hht::RunNextModal([&](CDialog&) {
                ui::SetDate(IDC_DATE, 2026, 3, day);
                ui::SetTime(IDC_TIME, hour, 0, 0);
                ui::SelectText(IDC_MEDICATION, u"Aspirin");
                ui::SetText(IDC_QUANTITY, u"1.5");
                ui::Check(IDC_REMIND, 1);
                ui::Select(IDC_BEFORE, 1);
                ui::Click(IDOK);
            });
            ASSERT_EQ(dialog.DoModal(), IDOK);
        }
    }
    const std::string byHand = ScratchDevice::ReadText(device.Table("TakeMedicines.dat"));
    const std::vector<Reminder> remindersByHand = Reminders();
    ASSERT_EQ(remindersByHand.size(), 6u);
    Forget();

    EXPECT_EQ(Plan([](CDialog&) {
                  EnterPlan(u"20:00, 08:00", u"3", 1);
                  EXPECT_EQ(ui::DescribeControl(ui::FindControl(IDC_MEASURE)).text, u"pills");
                  ui::Click(IDOK);
              }),
              IDOK);
    EXPECT_TRUE(hht::ShownMessages().empty());
    EXPECT_EQ(ScratchDevice::ReadText(device.Table("TakeMedicines.dat")), byHand);
    EXPECT_EQ(Reminders(), remindersByHand);
    const std::vector<std::string> times = {"2026-03-28T07:45:00", "2026-03-28T19:45:00", "2026-03-29T07:45:00",
                                            "2026-03-29T19:45:00", "2026-03-30T07:45:00", "2026-03-30T19:45:00"};
    for (std::size_t i = 0; i < times.size(); ++i)
        EXPECT_EQ(Reminders()[i].time, times[i]);
    unsetenv("TZ");
    tzset();
}

// A time the clock skips keeps its row and reminder, and the person is told.
TEST_F(PlanMedicationDlgTest, ATimeInTheSkippedHourIsPlannedAndSaid) {
    setenv("TZ", "Europe/Berlin", 1);
    tzset();
    EXPECT_EQ(Plan([](CDialog&) {
                  EnterPlan(u"02:30", u"2", 0);
                  ui::Click(IDOK);
              }),
              IDOK);
    ASSERT_EQ(hht::ShownMessages().size(), 1u);
    EXPECT_NE(hht::ShownMessages()[0].text.find(u"does not occur on this clock"), std::u16string::npos);
    EXPECT_EQ(Reminders().size(), 2u);
    EXPECT_EQ(Reminders()[1].time, "2026-03-29T02:30:00");
    unsetenv("TZ");
    tzset();
}

// Each bad input gets one message box and the dialog stays open; nothing is written.
TEST_F(PlanMedicationDlgTest, BadInputIsRefusedWithTheProgramsMessageBox) {
    struct Case {
        const char16_t* times;
        const char16_t* days;
        const char16_t* message;  // a piece of it
    } const cases[] = {
        {u"8.30", u"3", u"\"8.30\" is not a time of day"},
        {u"08:00,25:00", u"3", u"\"25:00\" is not a time of day"},
        {u"08:00,08:00", u"3", u"08:00 is given twice"},
        {u"08:00,20:00", u"1831", u"3662 intakes, more than 3660"},
        {u"08:00", u"0", u"Enter an integer between 1 and 3660."},
    };
    for (const Case& c : cases) {
        hht::ClearShownMessages();
        bool stayedOpen = false;
        Plan([&](CDialog&) {
            EnterPlan(c.times, c.days, 1);
            ui::Click(IDOK);
            stayedOpen = DialogIsOpen(IDD_PLANMEDICATION);
        });
        EXPECT_TRUE(stayedOpen);
        ASSERT_EQ(hht::ShownMessages().size(), 1u) << Utf16ToUtf8(c.message);
        EXPECT_NE(hht::ShownMessages()[0].text.find(c.message), std::u16string::npos)
            << Utf16ToUtf8(hht::ShownMessages()[0].text);
        EXPECT_FALSE(fs::exists(device.Table("TakeMedicines.dat")));
        EXPECT_TRUE(Reminders().empty());
    }
}

TEST_F(PlanMedicationDlgTest, UntilADayPlansEveryDayUpToIt) {
    EXPECT_EQ(Plan([](CDialog&) {
                  EnterPlan(u"08:00", u"1", -1);
                  ui::Check(IDC_UNTIL, 1);
                  ui::SetDate(IDC_UNTILDATE, 2026, 4, 2);
                  ui::Click(IDOK);
              }),
              IDOK);
    EXPECT_EQ(doc->m_takeMedicines.GetCount(), 6);
    EXPECT_TRUE(Reminders().empty());  // no reminder asked for
}

// Withdraw takes Aspirin's intakes from the chosen day on, with their reminders, after the
// person said yes; the earlier ones stay, and "No" changes nothing.
TEST_F(PlanMedicationDlgTest, WithdrawTakesTheIntakesFromTheDayOn) {
    ASSERT_EQ(Plan([](CDialog&) {
                  EnterPlan(u"08:00,20:00", u"4", 0);
                  ui::Click(IDOK);
              }),
              IDOK);
    ASSERT_EQ(Reminders().size(), 8u);

    hht::AnswerMessageBoxes({IDNO});
    Plan([](CDialog&) {
        ui::SelectText(IDC_MEDICATION, u"Aspirin");
        ui::SetDate(IDC_DATE, 2026, 3, 30);
        ui::Click(IDC_WITHDRAW);
    });
    EXPECT_EQ(doc->m_takeMedicines.GetCount(), 8);

    hht::AnswerMessageBoxes({IDYES});
    EXPECT_EQ(Plan([](CDialog&) {
                  ui::SelectText(IDC_MEDICATION, u"Aspirin");
                  ui::SetDate(IDC_DATE, 2026, 3, 30);
                  ui::Click(IDC_WITHDRAW);
              }),
              IDOK);
    EXPECT_EQ(doc->m_takeMedicines.GetCount(), 4);
    const std::vector<Reminder> left = Reminders();
    ASSERT_EQ(left.size(), 4u);
    EXPECT_EQ(left.front().time, "2026-03-28T08:00:00");
    EXPECT_EQ(left.back().time, "2026-03-29T20:00:00");
    CVestaDoc reread;
    reread.LoadTables();
    EXPECT_EQ(reread.m_takeMedicines.GetCount(), 4);

    // Nothing more to withdraw: said, and the dialog stays.
    hht::ClearShownMessages();
    hht::AnswerMessageBoxes({IDYES});
    Plan([](CDialog&) {
        ui::SelectText(IDC_MEDICATION, u"Aspirin");
        ui::SetDate(IDC_DATE, 2026, 3, 30);
        ui::Click(IDC_WITHDRAW);
    });
    ASSERT_EQ(hht::ShownMessages().size(), 2u);
    EXPECT_EQ(hht::ShownMessages()[1].text, u"There are no intakes of Aspirin to withdraw from that day on.");
}

// A failed write is told as every dialog tells it, and leaves neither rows nor reminders.
TEST_F(PlanMedicationDlgTest, AFailedWriteIsToldAndLeavesNothing) {
    bool stayedOpen = false;
    Plan([&](CDialog&) {
        EnterPlan(u"08:00,20:00", u"5", 1);
        faults::FailNth(faults::Operation::Rename, 1);
        ui::Click(IDOK);
        faults::Reset();
        stayedOpen = DialogIsOpen(IDD_PLANMEDICATION);
    });
    EXPECT_TRUE(stayedOpen);
    ASSERT_EQ(hht::ShownMessages().size(), 1u);
    EXPECT_EQ(hht::ShownMessages()[0].text, u"Data cannot be saved.");
    EXPECT_EQ(doc->m_takeMedicines.GetCount(), 0);
    EXPECT_FALSE(fs::exists(device.Table("TakeMedicines.dat")));
    EXPECT_TRUE(Reminders().empty());
}
