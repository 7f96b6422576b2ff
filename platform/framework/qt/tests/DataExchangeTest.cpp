// Data exchange through a small dialog: transfers in both directions, the prompts of a failing
// transfer, their order, and where the focus goes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>

#include "platform/core/Text.h"
#include "platform/framework/qt/Controls.h"
#include "platform/framework/qt/Dialog.h"
#include "platform/framework/qt/Interaction.h"
#include "platform/framework/qt/WindowImpl.h"
#include "platform/ole/DateTime.h"
#include "TestTemplates.h"

using namespace handheld;
using namespace fwtest;
namespace hht = handheld::testing;

namespace {

// A reading dialog built the way the program's entry dialogs are.
class ReadingDlg : public CDialog {
public:
    // The dialog is built from the kReadingDialog template, which supplies every control id used
    // in DoDataExchange.
    ReadingDlg() : CDialog(kReadingDialog) {}

    // Starts at 0, which is outside the 30 to 300 range below, so a test that reaches OK must type
    // a valid integer into kInteger first.
    std::int32_t systolic = 0;
    double quantity = 1.0;
    std::u16string notes;
    // Date and time start as the same moment, so a test can tell which parts each picker replaces
    // and which it keeps.
    DateTime date = DateTime::FromParts(2026, 3, 4, 9, 15, 30);
    DateTime time = DateTime::FromParts(2026, 3, 4, 9, 15, 30);
    std::int32_t remind = 0;
    std::u16string type;
    std::int32_t lead = 0;
    // Bound by DDX_Control in DoDataExchange, before any value reaches the sorted combo.
    CComboBox typeCombo;

    // The entries are added before UpdateData(FALSE), so the transfer of `type` into the sorted
    // combo has entries to match against.
    BOOL OnInitDialog() override {
        CDialog::OnInitDialog();
        for (const char16_t* entry : {u"oral", u"basal (rectally)", u"in the ear", u"armpit (axillary)"})
            typeCombo.AddString(entry);
        UpdateData(FALSE);
        return TRUE;
    }

protected:
    // Each DDV check follows its own DDX, and the first one that fails stops the transfer: with
    // "20" and "0" only the integer prompt appears.
    void DoDataExchange(CDataExchange* dx) override {
        DDX_Control(dx, kSortedCombo, typeCombo);
        DDX_DateTimeCtrl(dx, kDate, date);
        DDX_DateTimeCtrl(dx, kTime, time);
        DDX_Text(dx, kInteger, systolic);
        // Both ends are accepted: the cases "30" and " 300 " close the dialog with IDOK.
        DDV_MinMaxInt(dx, systolic, 30, 300);
        DDX_Text(dx, kText, notes);
        DDX_Text(dx, kNumber, quantity);
        // Inclusive as well: "0.001" and "10000000" pass, while "0" and "10000000.5" prompt.
        DDV_MinMaxDouble(dx, quantity, 0.001, 10000000);
        DDX_Check(dx, kCheck, remind);
        // Selects the first entry that begins with `type`, ignoring case; on OK it reads back the
        // selected entry's full text.
        DDX_CBString(dx, kSortedCombo, type);
        // Moves the zero-based selection index of kLeadCombo, whose entries come from the
        // template.
        DDX_CBIndex(dx, kLeadCombo, lead);
    }
};

// Converts a UTF-8 literal for comparison with the dialog's UTF-16 texts.
std::u16string Text(const char* utf8) { return Utf8ToUtf16(utf8); }

class DataExchangeTest : public ::testing::Test {
protected:
    void SetUp() override { StartTestPlatform(); }
};

// One parameter row: the texts typed into kInteger and kNumber, the prompt expected, and the
// control that should hold the focus.
struct NumberCase {
    const char* integer;
    const char* number;
    const char* prompt;  // nullptr: accepted
    // Stays 0 when the values are accepted.
    int focusId;
};

class NumberTransferTest : public DataExchangeTest, public ::testing::WithParamInterface<NumberCase> {};

TEST_P(NumberTransferTest, AcceptsOrPromptsForTheFirstFailingControl) {
    const NumberCase& c = GetParam();
    ReadingDlg dialog;
    int focusId = 0;
    bool closed = false;
    // Runs while the next modal dialog is on screen and calls OnOK directly, then records the
    // focus and whether any window is still active.
    hht::RunNextModal([&](CDialog& dlg) {
        ui::SetText(kInteger, Text(c.integer));
        ui::SetText(kNumber, Text(c.number));
        dlg.OnOK();
        CWnd* focus = CWnd::GetFocus();
        // Read straight after OnOK, so it shows where a failed validation put the focus; 0 when no
        // window has it.
        focusId = focus ? focus->GetDlgCtrlID() : 0;
        closed = !ui::ActiveWindow();
    });
    std::intptr_t result = dialog.DoModal();
    const auto& shown = hht::ShownMessages();
    // Accepted rows need IDOK and no prompt at all.
    if (!c.prompt) {
        EXPECT_EQ(result, IDOK);
        EXPECT_TRUE(shown.empty());
        return;
    }
    // A failed OnOK leaves the dialog up once the lambda returns, and the run's result is expected
    // to be IDCANCEL.
    EXPECT_EQ(result, IDCANCEL) << "a failed transfer keeps the dialog open";
    EXPECT_FALSE(closed);
    ASSERT_EQ(shown.size(), 1u) << "only the first failing control prompts";
    EXPECT_EQ(shown[0].text, Text(c.prompt));
    EXPECT_EQ(shown[0].style, unsigned(MB_ICONEXCLAMATION));
    EXPECT_EQ(focusId, c.focusId);
}

// " 300 " shows that surrounding spaces are accepted; "99999999999" does not fit in 32 bits and is
// reported as not an integer rather than out of range; "inf" and "0x10" are refused as numbers.
INSTANTIATE_TEST_SUITE_P(Cases, NumberTransferTest, ::testing::Values(
    NumberCase{"120", "2.5", nullptr, 0},
    NumberCase{"30", "0.001", nullptr, 0},
    NumberCase{" 300 ", "10000000", nullptr, 0},
    NumberCase{"29", "1", "Enter an integer between 30 and 300.", kInteger},
    NumberCase{"301", "1", "Enter an integer between 30 and 300.", kInteger},
    NumberCase{"abc", "1", "Enter an integer.", kInteger},
    NumberCase{"12x", "1", "Enter an integer.", kInteger},
    NumberCase{"", "1", "Enter an integer.", kInteger},
    NumberCase{"99999999999", "1", "Enter an integer.", kInteger},
    NumberCase{"20", "0", "Enter an integer between 30 and 300.", kInteger},
    NumberCase{"120", "0", "Enter a number between 0.001 and 10000000.", kNumber},
    NumberCase{"120", "10000000.5", "Enter a number between 0.001 and 10000000.", kNumber},
    NumberCase{"120", "two", "Enter a number.", kNumber},
    NumberCase{"120", "inf", "Enter a number.", kNumber},
    NumberCase{"120", "0x10", "Enter a number.", kNumber}));

TEST_F(DataExchangeTest, MovesEveryKindOfValueBothWays) {
    ReadingDlg dialog;
    dialog.systolic = 120;
    dialog.quantity = 2.5;
    // A CR LF break inside the notes is shown in the multi-line edit before OK reads the edit
    // back.
    dialog.notes = u"line one\r\nline two";
    dialog.remind = 1;
    dialog.type = u"ARM";  // the first entry beginning with it, case ignored
    dialog.lead = 2;
    hht::RunNextModal([&](CDialog& dlg) {
        EXPECT_EQ(ui::DescribeControl(ui::FindControl(kInteger)).text, u"120");
        EXPECT_EQ(ui::DescribeControl(ui::FindControl(kNumber)).text, u"2.5");
        EXPECT_EQ(ui::DescribeControl(ui::FindControl(kCheck)).checked, 1);
        auto type = ui::DescribeControl(ui::FindControl(kSortedCombo));
        EXPECT_EQ(type.text, u"armpit (axillary)");
        // Index 2 of the lead combo shows the template's third entry.
        EXPECT_EQ(ui::DescribeControl(ui::FindControl(kLeadCombo)).text, u"30 minutes");
        // A person changes some of them.
        ui::SetDate(kDate, 2027, 12, 31);
        ui::SetTime(kTime, 23, 59, 58);
        ui::Check(kCheck, 0);
        ui::SelectText(kSortedCombo, u"oral");
        ui::Select(kLeadCombo, 0);
        ui::SetText(kText, u"changed");
        dlg.OnOK();
    });
    ASSERT_EQ(dialog.DoModal(), IDOK);
    // Controls the person did not touch still go through the text round trip and come back equal.
    EXPECT_EQ(dialog.systolic, 120);
    EXPECT_DOUBLE_EQ(dialog.quantity, 2.5);
    EXPECT_EQ(dialog.notes, u"changed");
    EXPECT_EQ(dialog.remind, 0);
    EXPECT_EQ(dialog.type, u"oral");
    EXPECT_EQ(dialog.lead, 0);
    DateTimeParts date, time;
    ASSERT_TRUE(dialog.date.GetParts(date));
    ASSERT_TRUE(dialog.time.GetParts(time));
    EXPECT_EQ(date.year, 2027);
    EXPECT_EQ(date.month, 12);
    EXPECT_EQ(date.day, 31);
    EXPECT_EQ(time.hour, 23);
    EXPECT_EQ(time.minute, 59);
    EXPECT_EQ(time.second, 58);
    // The time picker keeps the date it was given; the date picker keeps its time.
    EXPECT_EQ(time.day, 4);
    EXPECT_EQ(date.hour, 9);
}

TEST_F(DataExchangeTest, ComboTextWithNoMatchKeepsTheSelectionAndReadsBackTheSelectedEntry) {
    ReadingDlg dialog;
    dialog.type = u"zzz";
    hht::RunNextModal([&](CDialog& dlg) {
        // "zzz" begins no entry, so nothing is selected.
        EXPECT_EQ(ui::DescribeControl(ui::FindControl(kSortedCombo)).selection, -1);
        ui::Select(kSortedCombo, 1);  // "basal (rectally)" in sorted order
        dialog.type = u"nothing like it";
        dlg.UpdateData(FALSE);
        // A second transfer with a member that matches nothing leaves the earlier selection in
        // place.
        EXPECT_EQ(ui::DescribeControl(ui::FindControl(kSortedCombo)).selection, 1);
        // Needed because systolic 0 would fail its range check and keep the dialog open.
        ui::SetText(kInteger, u"100");
        dlg.OnOK();
    });
    ASSERT_EQ(dialog.DoModal(), IDOK);
    // OK reads the selected entry, not the text that was last stored in the member.
    EXPECT_EQ(dialog.type, u"basal (rectally)");
}

TEST_F(DataExchangeTest, CancelLeavesTheMembersAsTheyWere) {
    ReadingDlg dialog;
    dialog.systolic = 77;
    hht::RunNextModal([&](CDialog& dlg) {
        ui::SetText(kInteger, u"150");
        ui::Click(IDCANCEL);
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    // Cancel transfers nothing from the controls, so the typed 150 never reaches the member.
    EXPECT_EQ(dialog.systolic, 77);
}

TEST_F(DataExchangeTest, NavigationBarOkRunsTheDialogsOk) {
    ReadingDlg dialog;
    hht::RunNextModal([&](CDialog&) {
        ui::SetText(kInteger, u"31");
        // PressOk returns an empty string when the press succeeded; 31 lies inside 30 to 300.
        EXPECT_EQ(ui::PressOk(), "");
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.systolic, 31);
}

TEST_F(DataExchangeTest, EnterInASingleLineEditIsTheOkCommandAndEscapeCancels) {
    // Return must act as OK and store 150; Escape must cancel and leave systolic at its default 0.
    for (int key : {Qt::Key_Return, Qt::Key_Escape}) {
        ReadingDlg dialog;
        hht::RunNextModal([&](CDialog&) {
            ui::SetText(kInteger, u"150");
            QWidget* edit = ui::FindControl(kInteger)->widget;
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
            // The key goes straight to the edit widget, not through the dialog.
            QApplication::sendEvent(edit, &press);
        });
        EXPECT_EQ(dialog.DoModal(), key == Qt::Key_Return ? IDOK : IDCANCEL);
        EXPECT_EQ(dialog.systolic, key == Qt::Key_Return ? 150 : 0);
    }
}

TEST_F(DataExchangeTest, AMissingTemplateFailsTheRun) {
    CDialog dialog(9999);
    // 9999 names no template, so DoModal returns -1 without running anything.
    EXPECT_EQ(dialog.DoModal(), -1);
}

}  // namespace
