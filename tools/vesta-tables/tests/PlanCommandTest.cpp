// `vesta-tables plan` and `unplan` against the program's own Take Medication dialog: a plan
// from the terminal stores the rows and reminders of intakes entered by hand, across a
// daylight-saving change; bad input is refused with one line and exit status 1, leaving
// nothing; a write that fails leaves no reminder; unplan withdraws from a day on.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "ToolRunner.h"
#include "device/entry/TakeMedicineDlg.h"
#include "device/entry/tests/PendingNotifications.h"
#include "device/resources/ResourceIds.h"
#include "device/store/TableFile.h"
#include "device/testing/DialogTest.h"
#include "platform/framework/base/MessageBox.h"
#include "platform/core/ProgramGuard.h"
#include "platform/notify/NotificationStore.h"

using namespace handheld;
namespace fs = std::filesystem;
namespace hht = handheld::testing;

namespace {

const std::string kEnvironment = "LC_ALL= LC_TIME= LANG=en_US.UTF-8 TZ=Europe/Berlin HANDHELD_NOW=2026-03-20T09:30:00";

struct Reminder {
    std::string time;
    std::u16string title, text;
    friend bool operator==(const Reminder&, const Reminder&) = default;
};

std::vector<Reminder> RemindersIn(const fs::path& database) {
    std::vector<Reminder> all;
    if (!fs::exists(database))
        return all;
    auto store = NotificationStore::Open(database);
    if (!store)
        return all;
    for (const auto& n : PendingNotifications(*store))
        all.push_back({n.time, n.title.value_or(u""), n.text.value_or(u"")});
    std::sort(all.begin(), all.end(), [](const Reminder& a, const Reminder& b) { return a.time < b.time; });
    return all;
}

class PlanCommandTest : public DialogTest {
protected:
    PlanCommandTest() : DialogTest("plan-command") {}

    void SetUp() override {
        setenv("LC_ALL", "", 1);
        setenv("LC_TIME", "", 1);
        setenv("LANG", "en_US.UTF-8", 1);
        setenv("TZ", "Europe/Berlin", 1);
        tzset();
        setenv("HANDHELD_NOW", "2026-03-20T09:30:00", 1);
        DialogTest::SetUp();
        TMedicine aspirin;
        aspirin.name = u"Aspirin";
        aspirin.measure = u"tablets";
        doc->m_medicines.Append(aspirin);
        ASSERT_TRUE(doc->SaveMedicines());
        // A second device: its root holds its tables and its notification store.
        other = fs::temp_directory_path() / ("vesta-plan-" + std::to_string(getpid()));
        fs::remove_all(other);
        fs::create_directories(other);
        fs::copy_file(device.Table("Medicines.dat"), other / "Medicines.dat");
    }
    void TearDown() override {
        fs::remove_all(other);
        unsetenv("HANDHELD_NOW");
        unsetenv("TZ");
        tzset();
        DialogTest::TearDown();
    }

    ToolResult Tool(const std::string& arguments) {
        return RunTool(arguments + " '" + other.string() + "'", "", kEnvironment);
    }

    fs::path other;
};

// A one-line refusal: the message on one line of standard error, naming the problem.
::testing::AssertionResult RefusedWith(const ToolResult& r, const std::string& piece) {
    if (r.status != 1)
        return ::testing::AssertionFailure() << "status " << r.status << ": " << r.err;
    if (std::count(r.err.begin(), r.err.end(), '\n') != 1 || r.err.find(piece) == std::string::npos)
        return ::testing::AssertionFailure() << "said: " << r.err;
    return ::testing::AssertionSuccess();
}

}  // namespace

// Aspirin at 08:00 and 20:00 across the night the clocks go forward, reminded 15 minutes
// before: by hand in the dialog and by the tool, the same bytes and the same reminders.
TEST_F(PlanCommandTest, APlanFromTheToolIsTheIntakesEnteredByHand) {
    for (int day : {28, 29, 30}) {
        for (int hour : {8, 20}) {
            CTakeMedicineDlg dialog;
            hht::RunNextModal([&](CDialog&) {
                ui::SetDate(IDC_DATE, 2026, 3, day);
                ui::SetTime(IDC_TIME, hour, 0, 0);
                ui::SetText(IDC_QUANTITY, u"1.5");
                ui::Check(IDC_REMIND, 1);
                ui::Select(IDC_BEFORE, 1);
                ui::Click(IDOK);
            });
            ASSERT_EQ(dialog.DoModal(), IDOK);
        }
    }
    const ToolResult r =
        Tool("plan --medication aspirin --quantity 1.5 --at 20:00,08:00 --from 2026-03-28 --days 3 --lead 15");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(FileBytes(other / "TakeMedicines.dat"), FileBytes(device.Table("TakeMedicines.dat")));
    const auto reminders = RemindersIn(other / "notifications.db");
    EXPECT_EQ(reminders, RemindersIn(device.root / "notifications.db"));
    ASSERT_EQ(reminders.size(), 6u);
    EXPECT_EQ(reminders[2].time, "2026-03-29T07:45:00") << "the wall clock, after the change";

    // --until the last day is the same plan again: appended after the first.
    const ToolResult until =
        Tool("plan --medication Aspirin --quantity 1.5 --at 08:00 --from 2026-03-28 --until 2026-03-30");
    ASSERT_EQ(until.status, 0) << until.err;
    CRecordTable<TTakeMedicine> rows;
    setenv("HANDHELD_ROOT", other.c_str(), 1);
    EXPECT_EQ(ReadTable(u"\\TakeMedicines.dat", rows), 9);
    setenv("HANDHELD_ROOT", device.root.c_str(), 1);
    EXPECT_EQ(RemindersIn(other / "notifications.db").size(), 6u) << "no --lead: no reminder";
}

TEST_F(PlanCommandTest, BadInputIsRefusedWithOneLineAndNothingIsLeft) {
    struct Case {
        const char* arguments;
        const char* said;
    } const cases[] = {
        {"--medication Paracetamol --quantity 1 --at 08:00 --from 2026-04-01 --days 3", "unknown medication"},
        {"--medication Aspirin --quantity 1 --at 8.30 --from 2026-04-01 --days 3", "\"8.30\" is not a time of day"},
        {"--medication Aspirin --quantity 1 --at 08:00,24:00 --from 2026-04-01 --days 3", "\"24:00\""},
        {"--medication Aspirin --quantity 1 --at 08:00,08:00 --from 2026-04-01 --days 3", "given twice"},
        {"--medication Aspirin --quantity 1 --at 08:00,20:00 --from 2026-04-01 --days 1831", "more than 3660"},
        {"--medication Aspirin --quantity 1 --at 08:00 --from 2026-04-01 --days 99999999999999999999",
         "more than 3660"},
        {"--medication Aspirin --quantity 1 --at 08:00 --from 2016-01-01 --until 2026-12-31", "more than 3660"},
        {"--medication Aspirin --quantity 1 --at 08:00 --from 2026-04-01 --until 2026-03-01", "lies before"},
        {"--medication Aspirin --quantity 1 --at 08:00 --from 2026-02-30 --days 3", "is not a day"},
        {"--medication Aspirin --quantity 0 --at 08:00 --from 2026-04-01 --days 3", "--quantity"},
        {"--medication Aspirin --quantity 1,5 --at 08:00 --from 2026-04-01 --days 3", "--quantity"},
        {"--medication Aspirin --quantity 1 --at 08:00 --from 2026-04-01 --days 0", "--days"},
        {"--medication Aspirin --quantity 1 --at 08:00 --from 2026-04-01 --days 3 --lead 60", "--lead"},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(RefusedWith(Tool(std::string("plan ") + c.arguments), c.said)) << c.arguments;
        EXPECT_FALSE(fs::exists(other / "TakeMedicines.dat")) << c.arguments;
        EXPECT_TRUE(RemindersIn(other / "notifications.db").empty()) << c.arguments;
    }
    // A wrong command line is a usage error.
    EXPECT_EQ(Tool("plan --medication Aspirin --quantity 1 --at 08:00 --from 2026-04-01").status, 2);
    EXPECT_EQ(
        Tool("plan --medication Aspirin --quantity 1 --at 08:00 --from 2026-04-01 --days 1 --until 2026-04-02").status,
        2);
    EXPECT_EQ(Tool("unplan --medication Aspirin").status, 2);
}

// The table cannot be written (someone else's file lies where the write's temporary file
// goes): nothing is written and every reminder the plan scheduled is withdrawn again.
TEST_F(PlanCommandTest, AFailedWriteLeavesNoReminder) {
    std::ofstream(other / "tmp.dat") << "not ours";
    EXPECT_TRUE(RefusedWith(
        Tool("plan --medication Aspirin --quantity 1 --at 08:00,20:00 --from 2026-04-01 --days 10 --lead 0"),
        "nothing was written"));
    EXPECT_FALSE(fs::exists(other / "TakeMedicines.dat"));
    EXPECT_TRUE(RemindersIn(other / "notifications.db").empty());
    EXPECT_EQ(FileBytes(other / "tmp.dat"), "not ours");
}

// unplan withdraws the intakes from a day on with their reminders and keeps the earlier ones.
TEST_F(PlanCommandTest, UnplanWithdrawsFromADayOnAndKeepsWhatCameBefore) {
    ASSERT_EQ(
        Tool("plan --medication Aspirin --quantity 1 --at 08:00,20:00 --from 2026-04-01 --days 4 --lead 30").status, 0);
    ASSERT_EQ(RemindersIn(other / "notifications.db").size(), 8u);
    const ToolResult r = Tool("unplan --medication Aspirin --from 2026-04-03");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("4 intakes of Aspirin withdrawn"), std::string::npos) << r.err;
    const auto left = RemindersIn(other / "notifications.db");
    ASSERT_EQ(left.size(), 4u);
    EXPECT_EQ(left.front().time, "2026-04-01T07:30:00");
    EXPECT_EQ(left.back().time, "2026-04-02T19:30:00");
    CRecordTable<TTakeMedicine> rows;
    setenv("HANDHELD_ROOT", other.c_str(), 1);
    EXPECT_EQ(ReadTable(u"\\TakeMedicines.dat", rows), 4);
    setenv("HANDHELD_ROOT", device.root.c_str(), 1);
    EXPECT_EQ(Tool("unplan --medication Aspirin --from 2026-04-03").status, 0) << "nothing left is no error";
}

// While Vesta runs on the device (it holds the device's program guard), plan and unplan
// refuse with one line and touch neither the table nor the reminders.
TEST_F(PlanCommandTest, PlanAndUnplanRefuseWhileVestaRuns) {
    ASSERT_EQ(Tool("plan --medication Aspirin --quantity 1 --at 08:00 --from 2026-04-01 --days 2 --lead 0").status, 0);
    const std::string before = FileBytes(other / "TakeMedicines.dat");
    {
        setenv("HANDHELD_ROOT", other.c_str(), 1);
        const ProgramGuard running;
        setenv("HANDHELD_ROOT", device.root.c_str(), 1);
        ASSERT_TRUE(running.Held()) << running.Problem();
        for (const char* command : {"plan --medication Aspirin --quantity 1 --at 20:00 --from 2026-04-01 --days 2",
                                    "unplan --medication Aspirin --from 2026-04-01"})
            EXPECT_TRUE(RefusedWith(Tool(command), "Vesta is running on this device")) << command;
    }
    EXPECT_EQ(FileBytes(other / "TakeMedicines.dat"), before);
    EXPECT_EQ(RemindersIn(other / "notifications.db").size(), 2u);
}
