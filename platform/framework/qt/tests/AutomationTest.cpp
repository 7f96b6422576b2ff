// The automation channel's lines, run against a dialog in this process: parsing of ids, texts
// with spaces and new lines, dates and times, and the dump they leave.
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include "platform/framework/qt/Automation.h"
#include "platform/framework/qt/Controls.h"
#include "platform/framework/qt/Dialog.h"
#include "platform/ole/DateTime.h"
#include "TestTemplates.h"

using namespace handheld;
using namespace fwtest;

namespace {

// A dialog whose fields DoDataExchange ties to one control each; the script fills the controls,
// and pressing OK saves them back into these fields, which the test then reads.
class EntryDlg : public CDialog {
public:
    EntryDlg() : CDialog(kReadingDialog) {}
    std::int32_t systolic = 0;
    double quantity = 1.0;
    std::u16string notes, type;
    // Both start at 2026-01-01 08:00, so only the script's date and time lines can turn them into
    // the values the test expects.
    DateTime date = DateTime::FromParts(2026, 1, 1, 8, 0, 0);
    DateTime time = DateTime::FromParts(2026, 1, 1, 8, 0, 0);
    std::int32_t remind = 0, lead = 0;
    CComboBox typeCombo;

    BOOL OnInitDialog() override {
        CDialog::OnInitDialog();
        // Added out of order: the combo sorts them, so the dump lists "in the ear" before "oral".
        typeCombo.AddString(u"oral");
        typeCombo.AddString(u"in the ear");
        return TRUE;
    }

protected:
    void DoDataExchange(CDataExchange* dx) override {
        DDX_Control(dx, kSortedCombo, typeCombo);
        DDX_DateTimeCtrl(dx, kDate, date);
        DDX_DateTimeCtrl(dx, kTime, time);
        DDX_Text(dx, kInteger, systolic);
        DDX_Text(dx, kText, notes);
        DDX_Text(dx, kNumber, quantity);
        DDX_Check(dx, kCheck, remind);
        DDX_CBString(dx, kSortedCombo, type);
        DDX_CBIndex(dx, kLeadCombo, lead);
    }
};

// The assertions below show where each script line lands: 120 in systolic, 2.5 in quantity, the
// two-line text in notes, the choice in type, index 2 in lead and the check in remind. The "#"
// line and the blank line must be passed over without stopping the script.
TEST(AutomationTest, ScriptLinesFillADialogDumpItAndPressOk) {
    StartTestPlatform();
    QTemporaryDir dir;
    QString dump = dir.filePath(QStringLiteral("dialog.json"));
    QFile script(dir.filePath(QStringLiteral("script.txt")));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // The doubled backslash puts a backslash and an n into the file; the channel turns it into a
    // line break, which the edit hands back as CR LF. "In The Ear" matches the entry "in the ear"
    // whatever its case.
    script.write(QStringLiteral(
        "# fill in the reading\n"
        "text 1002 120\n"
        "text 1003 2.5\n"
        "text 1004 Bring the X-ray\\nand the letter\n"
        "\n"
        "select-text 1006 In The Ear\n"
        "select 1007 2\n"
        "check 1005 1\n"
        "date 1000 2027-02-03\n"
        "time 1001 10:11:12\n"
        "wait 10\n"
        "dump %1\n"
        "ok\n").arg(dump).toUtf8());
    script.close();
    qputenv("HANDHELD_SCRIPT", script.fileName().toUtf8());
    StartAutomationFromEnvironment();
    // Cleared as soon as the script is taken, so the variable does not linger for later tests in
    // this process.
    qunsetenv("HANDHELD_SCRIPT");

    EntryDlg dialog;
    // Returns IDOK only because the script's last line presses OK; the dump line before it has
    // already written the file read below.
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.systolic, 120);
    EXPECT_DOUBLE_EQ(dialog.quantity, 2.5);
    EXPECT_EQ(dialog.notes, u"Bring the X-ray\r\nand the letter");
    EXPECT_EQ(dialog.type, u"in the ear");
    EXPECT_EQ(dialog.lead, 2);
    EXPECT_EQ(dialog.remind, 1);
    DateTimeParts date, time;
    ASSERT_TRUE(dialog.date.GetParts(date));
    ASSERT_TRUE(dialog.time.GetParts(time));
    EXPECT_EQ((std::vector<int>{date.year, date.month, date.day}), (std::vector<int>{2027, 2, 3}));
    EXPECT_EQ((std::vector<int>{time.hour, time.minute, time.second}), (std::vector<int>{10, 11, 12}));

    QFile file(dump);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
    QJsonObject window = root[QStringLiteral("window")].toObject();
    EXPECT_EQ(window[QStringLiteral("kind")].toString(), QStringLiteral("dialog"));
    EXPECT_EQ(window[QStringLiteral("id")].toInt(), int(kReadingDialog));
    EXPECT_EQ(window[QStringLiteral("caption")].toString(), QStringLiteral("Reading"));
    QJsonObject combo, check;
    for (const auto& value : root[QStringLiteral("controls")].toArray()) {
        QJsonObject control = value.toObject();
        if (control[QStringLiteral("id")].toInt() == int(kSortedCombo))
            combo = control;
        if (control[QStringLiteral("id")].toInt() == int(kCheck))
            check = control;
    }
    EXPECT_EQ(combo[QStringLiteral("items")].toArray(), (QJsonArray{QStringLiteral("in the ear"), QStringLiteral("oral")}));
    // Selection 0 is "in the ear", first in sorted order, as chosen by the select-text line.
    EXPECT_EQ(combo[QStringLiteral("selection")].toInt(), 0);
    EXPECT_EQ(combo[QStringLiteral("class")].toString(), QStringLiteral("combobox"));
    EXPECT_TRUE(check[QStringLiteral("checked")].toBool());
    EXPECT_EQ(check[QStringLiteral("rect")].toArray().size(), 4);
}

}  // namespace
