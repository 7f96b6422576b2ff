// The Visit Doctor dialog run in-process on a scratch device: what it opens with, what Save
// stores and writes, which reminders it withdraws and schedules, and a write that fails.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <unistd.h>

#include "device/entry/ReminderService.h"
#include "device/entry/VisitDoctorDlg.h"
#include "device/resources/ResourceIds.h"
#include "device/shell/VestaApp.h"
#include "device/store/TableFile.h"
#include "device/store/VestaDoc.h"
#include "device/testing/DialogTest.h"
#include "platform/core/DeviceFiles.h"
#include "platform/core/FaultInjection.h"
#include "platform/framework/base/MessageBox.h"
#include "platform/framework/qt/Interaction.h"
#include "platform/framework/qt/Testing.h"
#include "device/entry/tests/PendingNotifications.h"
#include "platform/notify/NotificationStore.h"
#include "platform/notify/UserNotifications.h"

using namespace handheld;
namespace fs = std::filesystem;
namespace hht = handheld::testing;

namespace {

// Shared visit moment for most tests, 10 March 2026 at 09:00. A lead index of 5 puts its reminder
// at 01:00 and an index of 3 puts it at 08:00.
const DateTime kNineOClock = DateTime::FromParts(2026, 3, 10, 9, 0, 0);

// Builds the text that a visit's reminder is expected to carry, from the doctor's name and the
// formatted moment. The tests find and compare reminders only by this text, so the same doctor at
// another moment gives a different reminder.
std::u16string ReminderText(const std::u16string& doctor, const DateTime& moment) {
    return u"Visit doctor " + doctor + u"\nat " + moment.Format() + u".";
}

// What a person enters in the dialog; unset parts stay as the dialog shows them.
struct Entry {
    // A zero year leaves the date control alone. Month and day are read only when the year is set.
    int year = 0, month = 0, day = 0;  // 0: keep the date
    // The minute is applied only together with an hour of 0 or more, so an Entry that sets only a
    // minute changes nothing.
    int hour = -1, minute = 0;         // -1: keep the time
    const char16_t* doctor = nullptr;
    int remind = -1;  // -1: keep the check box
    int lead = -1;    // -1: keep the lead time
    const char16_t* notes = nullptr;
};

// Must run inside a modal script while the dialog is open, because it drives the controls by ID.
// Fields are applied in a fixed order (date, time, doctor, check box, lead, notes), and each unset
// field is skipped so the dialog's own value survives.
void Enter(const Entry& e) {
    if (e.year)
        ui::SetDate(IDC_DATE, e.year, e.month, e.day);
    if (e.hour >= 0)
        ui::SetTime(IDC_TIME, e.hour, e.minute, 0);
    if (e.doctor)
        ui::SelectText(IDC_DOCTOR, e.doctor);
    if (e.remind >= 0)
        ui::Check(IDC_REMIND, e.remind);
    if (e.lead >= 0)
        ui::Select(IDC_BEFORE, e.lead);
    if (e.notes)
        ui::SetText(IDC_NOTES, e.notes);
}

}  // namespace

// Each test works on the in-memory document `doc` and the scratch `device` supplied by the base
// fixture, plus one notification-store connection of its own.
class VisitDoctorDlgTest : public DialogTest {
protected:
    VisitDoctorDlgTest() : DialogTest("visits") {}

    void SetUp() override {
        DialogTest::SetUp();
        // This connection serves Pending, Remove and MarkSignalled. A failed open ends the test
        // here, before anything reads from a null store.
        store = NotificationStore::Open(NotificationStore::DefaultPath());
        ASSERT_TRUE(store);
    }

    void TearDown() override {
        // The store connection is closed before the base fixture's teardown runs.
        store.reset();
        DialogTest::TearDown();
    }

    // Appends to the in-memory doctors table only, keeping the given order, which is the order the
    // dialog lists them in. Nothing is written to disk.
    void AddDoctors(std::initializer_list<const char16_t*> names) {
        for (const char16_t* name : names) {
            TDoctor doctor;
            doctor.name = name;
            doc->m_doctors.Append(doctor);
        }
    }

    // Stores a visit as an earlier save would have, with its reminder pending when remind is set.
    int StoreVisit(const char16_t* doctor, DateTime moment, int remind = 0, int before = 0,
                   const char16_t* notes = u"") {
        // The row is filled directly, bypassing the dialog, so tests can start from a visit in any
        // state, including doctor spellings that no table entry has.
        TVisitDoctor visit;
        visit.doctor = doctor;
        visit.date = moment;
        visit.notes = notes;
        visit.remind = remind;
        visit.before = before;
        doc->m_visitDoctors.Append(visit);
        // EXPECT rather than ASSERT, because the helper returns a value. A failed write is
        // reported but the test goes on.
        EXPECT_TRUE(doc->SaveVisitDoctors());
        // The reminder always uses a 480-minute (8-hour) lead, whatever `before` says. A test that
        // needs the lead to match must replace this reminder itself.
        if (remind)
            ReminderService::SetReminder(u"Visit Doctor", ReminderText(doctor, moment), moment, 480);
        // The new row was appended, so its index is the last one.
        return doc->m_visitDoctors.GetCount() - 1;
    }

    // Runs the dialog (new visit, or the stored visit at editIndex) with the script.
    std::intptr_t Run(hht::ModalScript script, int editIndex = -1) {
        // Edit mode is chosen through the dialog's public members before DoModal. With an index of
        // -1 the dialog opens for a new visit.
        CVisitDoctorDlg dialog;
        if (editIndex >= 0) {
            dialog.m_editMode = true;
            dialog.m_editedIndex = editIndex;
        }
        // The script must be registered before DoModal, which blocks until the dialog closes. The
        // script then runs once the dialog is up.
        hht::RunNextModal(std::move(script));
        return dialog.DoModal();
    }

    // Enters the values and presses OK once. If Save is refused, this script does not close the
    // dialog.
    std::intptr_t Save(const Entry& entry, int editIndex = -1) {
        return Run([&](CDialog&) {
            Enter(entry);
            ui::Click(IDOK);
        }, editIndex);
    }

    // Holds only reminders the raiser has not shown yet. A notification marked as signalled drops
    // out of this list.
    std::vector<StoredNotification> Pending() { return PendingNotifications(*store); }

    static TVisitDoctor Visit(const char16_t* doctor, DateTime moment) {
        TVisitDoctor visit;
        visit.doctor = doctor;
        visit.date = moment;
        return visit;
    }

    // Joins the row's fields with "|" so rows compare as strings. remind and before are written as
    // the single character '0' plus the value, so values 0 to 9 come out as digits, for example
    // remind 1 and before 5 give "…|1|5".
    static std::u16string Describe(const TVisitDoctor& v) {
        return v.date.Format() + u"|" + v.doctor + u"|" + v.notes + u"|" + std::u16string(1, u'0' + v.remind) +
               u"|" + std::u16string(1, u'0' + v.before);
    }

    // One string per row, in table order. Comparing Rows with RowsOnDisk checks that memory and
    // file hold the same visits in the same order.
    std::vector<std::u16string> Rows(const CRecordTable<TVisitDoctor>& table) {
        std::vector<std::u16string> rows;
        for (const auto& row : table)
            rows.push_back(Describe(row));
        return rows;
    }

    // Reads the visits file afresh into a separate table, independent of what the document holds
    // in memory.
    std::vector<std::u16string> RowsOnDisk() {
        CRecordTable<TVisitDoctor> table;
        ReadTable(CVestaDoc::GetDataFilePath(u"VisitDoctors.dat"), table);
        return Rows(table);
    }

    fs::path VisitsFile() const { return root / "Program Files" / "Heronway" / "VisitDoctors.dat"; }

    // A reference member bound to the base fixture's device. The base is constructed before this
    // member is initialised, so the reference is valid.
    const fs::path& root = device.root;
    std::unique_ptr<NotificationStore> store;
};

// The reminder set here does not belong to any visit. Every later count of 1 refers to this one,
// which shows that neither Cancel nor a save without Remind me touched it.
TEST_F(VisitDoctorDlgTest, ANewVisitOpensWithTheFirstDoctorOfTheTableAndNoReminder) {
    AddDoctors({u"Dr Zed", u"Dr Adams"});
    ReminderService::SetReminder(u"Visit Doctor", u"someone else's", kNineOClock, 0);
    bool opened = false;
    const auto result = Run([&](CDialog&) {
        opened = true;
        const auto doctor = ui::DescribeControl(ui::FindControl(IDC_DOCTOR));
        EXPECT_EQ(doctor.items, (std::vector<std::u16string>{u"Dr Zed", u"Dr Adams"})) << "table order";
        EXPECT_EQ(doctor.selection, 0);
        EXPECT_EQ(ui::DescribeControl(ui::FindControl(IDC_REMIND)).checked, 0);
        const auto lead = ui::DescribeControl(ui::FindControl(IDC_BEFORE));
        // The lead list has eight entries. A new visit opens at the first entry, "0 minutes".
        EXPECT_EQ(lead.items.size(), 8u);
        EXPECT_EQ(lead.text, u"0 minutes");
        EXPECT_EQ(ui::DescribeControl(ui::FindControl(IDC_NOTES)).text, u"");
        ui::Click(IDCANCEL);
    });
    ASSERT_TRUE(opened);
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(doc->m_visitDoctors.GetCount(), 0);
    EXPECT_FALSE(fs::exists(VisitsFile())) << "Cancel writes nothing";
    EXPECT_EQ(Pending().size(), 1u) << "Cancel touches no reminder";

    // Saved untouched, the visit is at the current moment with the first doctor.
    setenv("HANDHELD_NOW", "2026-03-01T09:30:15", 1);
    const auto saved = Save({});
    unsetenv("HANDHELD_NOW");
    ASSERT_EQ(saved, IDOK);
    ASSERT_EQ(doc->m_visitDoctors.GetCount(), 1);
    EXPECT_EQ(Describe(doc->m_visitDoctors.GetAt(0)),
              Describe(Visit(u"Dr Zed", DateTime::FromParts(2026, 3, 1, 9, 30, 15))));
    EXPECT_EQ(Pending().size(), 1u);
}

// The stored doctor is matched against the table ignoring case, but only on the whole name.
// Otherwise the first doctor is selected.
TEST_F(VisitDoctorDlgTest, EditingSelectsTheStoredDoctorIgnoringCaseOrElseTheFirst) {
    AddDoctors({u"Dr Adams", u"Dr Brown", u"Dr Brownstone"});
    struct Case {
        const char16_t* stored;
        const char16_t* shown;
    };
    const Case cases[] = {
        {u"dr brown", u"Dr Brown"},
        {u"DR BROWNSTONE", u"Dr Brownstone"},
        {u"Dr Brow", u"Dr Adams"},  // the whole name must match, not its beginning
        {u"Dr Who", u"Dr Adams"},   // renamed or gone: the first doctor
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.stored, c.stored + std::char_traits<char16_t>::length(c.stored)));
        // Each case appends a new row with lead index 4, which the dialog shows as "2 hours". This
        // shows that `before` stores a position in the list, not a number of minutes.
        const int index = StoreVisit(c.stored, kNineOClock, 0, 4, u"bring the x-rays");
        const auto result = Run([&](CDialog&) {
            EXPECT_EQ(ui::DescribeControl(ui::FindControl(IDC_DOCTOR)).text, c.shown);
            EXPECT_EQ(ui::DescribeControl(ui::FindControl(IDC_NOTES)).text, u"bring the x-rays");
            EXPECT_EQ(ui::DescribeControl(ui::FindControl(IDC_BEFORE)).text, u"2 hours");
            EXPECT_EQ(ui::DescribeControl(ui::FindControl(IDC_REMIND)).checked, 0);
            ui::Click(IDOK);
        }, index);
        EXPECT_EQ(result, IDOK);
        const TVisitDoctor& saved = doc->m_visitDoctors.GetAt(index);
        // After saving, the row carries the table's spelling of the matched doctor, not what was
        // stored before.
        EXPECT_EQ(saved.doctor, c.shown) << "Save stores the doctor's own spelling";
        EXPECT_EQ(saved.date, kNineOClock);
        EXPECT_EQ(saved.notes, u"bring the x-rays");
        EXPECT_EQ(saved.before, 4);
    }
    // Checked once after all four saves: each edit was written through to the file.
    EXPECT_EQ(Rows(doc->m_visitDoctors), RowsOnDisk());
}

TEST_F(VisitDoctorDlgTest, RemindMeEightHoursBeforeNineSchedulesOneOClock) {
    AddDoctors({u"Dr Adams", u"Dr Brown"});
    // Lead index 5 is eight hours before the visit, so the expected reminder time follows: 09:00
    // minus 8 hours is 01:00 on the same day.
    const auto result = Save({.year = 2026, .month = 3, .day = 10, .hour = 9, .minute = 0, .doctor = u"Dr Brown",
                              .remind = 1, .lead = 5, .notes = u"fasting"});
    ASSERT_EQ(result, IDOK);
    ASSERT_EQ(doc->m_visitDoctors.GetCount(), 1);
    const TVisitDoctor& visit = doc->m_visitDoctors.GetAt(0);
    EXPECT_EQ(visit.date, kNineOClock);
    EXPECT_EQ(visit.doctor, u"Dr Brown");
    EXPECT_EQ(visit.notes, u"fasting");
    EXPECT_EQ(visit.remind, 1);
    EXPECT_EQ(visit.before, 5);
    EXPECT_EQ(RowsOnDisk(), Rows(doc->m_visitDoctors));

    const auto pending = Pending();
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending[0].time, "2026-03-10T01:00:00");
    EXPECT_EQ(pending[0].title, u"Visit Doctor");
    EXPECT_EQ(pending[0].text, ReminderText(u"Dr Brown", kNineOClock));
    EXPECT_EQ(pending[0].application, u"Orvane");
    EXPECT_EQ(pending[0].flags, 7u);
    // A successful save shows no message box.
    EXPECT_TRUE(hht::ShownMessages().empty());
}

// Both reminders belong to Dr Adams, and only the moment differs. Saving the 09:00 visit without
// Remind me must withdraw only the reminder whose text matches that moment.
TEST_F(VisitDoctorDlgTest, WithoutRemindMeTheSameVisitsReminderIsWithdrawnAndNoneScheduled) {
    AddDoctors({u"Dr Adams"});
    ReminderService::SetReminder(u"Visit Doctor", ReminderText(u"Dr Adams", kNineOClock), kNineOClock, 60);
    const DateTime otherMoment = DateTime::FromParts(2026, 3, 11, 9, 0, 0);
    ReminderService::SetReminder(u"Visit Doctor", ReminderText(u"Dr Adams", otherMoment), otherMoment, 60);

    // No doctor is entered, so the only doctor, Dr Adams, stays selected. That makes the visit's
    // text match the first reminder.
    ASSERT_EQ(Save({.year = 2026, .month = 3, .day = 10, .hour = 9, .minute = 0, .remind = 0}), IDOK);
    EXPECT_EQ(doc->m_visitDoctors.GetAt(0).remind, 0);
    const auto pending = Pending();
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending[0].text, ReminderText(u"Dr Adams", otherMoment)) << "another visit's reminder stays";
}

// Three saves of one visit: a new one with lead index 3 (one hour), an edit of the notes, and an
// untouched edit. Each save must replace the reminder rather than add one, leaving a single
// reminder at 09:00 minus 1 hour, which is 08:00.
TEST_F(VisitDoctorDlgTest, SavingAVisitAgainLeavesOneReminder) {
    AddDoctors({u"Dr Adams"});
    const Entry entry{.year = 2026, .month = 3, .day = 10, .hour = 9, .minute = 0, .remind = 1, .lead = 3};
    ASSERT_EQ(Save(entry), IDOK);
    ASSERT_EQ(Save({.notes = u"only the notes change"}, 0), IDOK);
    ASSERT_EQ(Save({}, 0), IDOK);
    const auto pending = Pending();
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending[0].time, "2026-03-10T08:00:00");
    EXPECT_EQ(doc->m_visitDoctors.GetCount(), 1);
    EXPECT_EQ(doc->m_visitDoctors.GetAt(0).notes, u"only the notes change");
}

// A reminder is known by its text, which names the doctor and the moment: after either
// changes, the visit's former reminder must not stay behind to remind of a visit that is no
// longer planned then.
TEST_F(VisitDoctorDlgTest, ChangingTheMomentOrDoctorWithdrawsTheFormerReminder) {
    AddDoctors({u"Dr Adams", u"Dr Brown"});
    struct Case {
        const char* name;
        Entry change;
        const char16_t* doctor;
        DateTime moment;
    };
    const Case cases[] = {
        {"time, reminded", {.hour = 11, .minute = 30, .remind = 1}, u"Dr Adams",
         DateTime::FromParts(2026, 3, 10, 11, 30, 0)},
        {"date, reminded", {.year = 2026, .month = 4, .day = 1, .remind = 1}, u"Dr Adams",
         DateTime::FromParts(2026, 4, 1, 9, 0, 0)},
        {"doctor, reminded", {.doctor = u"Dr Brown", .remind = 1}, u"Dr Brown", kNineOClock},
        {"time, no longer reminded", {.hour = 10, .minute = 0, .remind = 0}, u"Dr Adams",
         DateTime::FromParts(2026, 3, 10, 10, 0, 0)},
        {"doctor, no longer reminded", {.doctor = u"Dr Brown", .remind = 0}, u"Dr Brown", kNineOClock},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty table and no pending reminders, so one case's leftovers
        // cannot satisfy the next case's counts.
        doc->m_visitDoctors = {};
        for (const auto& n : Pending())
            store->Remove(n.handle);
        // Baseline for every case: Dr Adams at 09:00, reminded, lead index 1. Exactly one reminder
        // must be pending after it.
        ASSERT_EQ(Save({.year = 2026, .month = 3, .day = 10, .hour = 9, .minute = 0, .doctor = u"Dr Adams",
                        .remind = 1, .lead = 1}),
                  IDOK);
        ASSERT_EQ(Pending().size(), 1u);

        // Only the case's fields change. In the date case, for example, the time stays 09:00,
        // which gives the expected moment of 1 April at 09:00.
        ASSERT_EQ(Save(c.change, 0), IDOK);
        const TVisitDoctor& visit = doc->m_visitDoctors.GetAt(0);
        EXPECT_EQ(visit.doctor, c.doctor);
        EXPECT_EQ(visit.date, c.moment);
        // Every case sets remind to 0 or 1, so the Entry's value can be compared with the stored
        // row directly.
        EXPECT_EQ(visit.remind, c.change.remind);
        const auto pending = Pending();
        if (c.change.remind) {
            ASSERT_EQ(pending.size(), 1u);
            EXPECT_EQ(pending[0].text, ReminderText(c.doctor, c.moment));
        } else {
            EXPECT_TRUE(pending.empty());
        }
    }
}

// The change protocol: a write that fails leaves the table, the file and the reminders as they
// were, keeps the dialog open with what was entered, and a second try can succeed.
TEST_F(VisitDoctorDlgTest, AFailedWriteChangesNothingAndKeepsTheDialogOpen) {
    AddDoctors({u"Dr Adams", u"Dr Brown"});
    // Both a failed write of the file's contents and a failed replace of the file are tried, for
    // both a new visit and an edit.
    for (faults::Operation op : {faults::Operation::Write, faults::Operation::Rename}) {
        for (bool edit : {false, true}) {
            SCOPED_TRACE(std::to_string(static_cast<int>(op)) + (edit ? " edit" : " new"));
            doc->m_visitDoctors = {};
            for (const auto& n : Pending())
                store->Remove(n.handle);
            // The visit to protect: a stored row with a pending reminder. Its file contents, rows
            // and reminder handles are captured below for comparison.
            StoreVisit(u"Dr Adams", kNineOClock, 1, 5, u"as it was");
            hht::ClearShownMessages();
            const auto rowsBefore = Rows(doc->m_visitDoctors);
            const std::string fileBefore = ScratchDevice::ReadText(VisitsFile());
            const auto pendingBefore = Pending();

            bool stayedOpen = false;
            const auto result = Run([&](CDialog&) {
                Enter({.hour = 15, .minute = 45, .doctor = u"Dr Brown", .remind = 1, .lead = 3, .notes = u"new"});
                // Only the first operation of this kind fails. That lets the second OK in the same
                // script succeed without resetting anything.
                faults::FailNth(op, 1);
                ui::Click(IDOK);
                        // Checked right after the failed OK, while the dialog is still open.
                        stayedOpen = DialogIsOpen(IDD_VISITDOCTOR);
                EXPECT_EQ(Rows(doc->m_visitDoctors), rowsBefore);
                EXPECT_EQ(ScratchDevice::ReadText(VisitsFile()), fileBefore);
                EXPECT_EQ(Pending().size(), pendingBefore.size());
                // The handle staying the same shows the old reminder was neither withdrawn nor set
                // again during the failed save. Matching counts alone would not show that.
                EXPECT_EQ(Pending().front().handle, pendingBefore.front().handle);
                for (const auto& shown : hht::ShownMessages())
                    EXPECT_EQ(shown.text, u"Data cannot be saved.") << "the document's message only";
                EXPECT_EQ(ui::DescribeControl(ui::FindControl(IDC_NOTES)).text, u"new");
                // The entered values are still in the controls, so this second OK saves them. For
                // a new visit that makes two rows, and for an edit the one row is replaced.
                ui::Click(IDOK);  // the user tries again
            }, edit ? 0 : -1);
            EXPECT_TRUE(stayedOpen);
            EXPECT_EQ(result, IDOK);
            EXPECT_EQ(doc->m_visitDoctors.GetCount(), edit ? 1 : 2);
            EXPECT_EQ(RowsOnDisk(), Rows(doc->m_visitDoctors));
        }
    }
}

// With an empty doctors table, OK is refused before anything is stored. The script returns with
// the dialog still open, and the run reports IDCANCEL.
TEST_F(VisitDoctorDlgTest, WithoutDoctorsSaveAsksToSelectOne) {
    bool stayedOpen = false;
    const auto result = Run([&](CDialog&) {
        ui::Check(IDC_REMIND, 1);
        ui::Click(IDOK);
        stayedOpen = DialogIsOpen(IDD_VISITDOCTOR);
    });
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(result, IDCANCEL);
    ASSERT_EQ(hht::ShownMessages().size(), 1u);
    EXPECT_EQ(hht::ShownMessages()[0].text, u"Please select doctor.");
    EXPECT_EQ(hht::ShownMessages()[0].style, unsigned(MB_OK | MB_ICONSTOP));
    EXPECT_EQ(doc->m_visitDoctors.GetCount(), 0);
    EXPECT_FALSE(fs::exists(VisitsFile()));
    EXPECT_TRUE(Pending().empty());
}

namespace {

// Ways the notification store can refuse a new reminder.
enum class Broken { Locked, Corrupt, ReadOnly, Full };

// Gives each way of breaking the store a readable label for the scoped trace.
const char* NameOf(Broken broken) {
    switch (broken) {
    case Broken::Locked: return "locked";
    case Broken::Corrupt: return "corrupt";
    case Broken::ReadOnly: return "read-only";
    case Broken::Full: return "full";
    }
    // Reached only for a value outside the four enumerators.
    return "";
}

// Breaks the store for as long as it lives.
class BrokenStore {
public:
    // Each way of breaking the store takes effect in the constructor and lasts until destruction,
    // so a scope around one click breaks the store for exactly that click.
    explicit BrokenStore(Broken broken) : broken_(broken) {
        const fs::path path = NotificationStore::DefaultPath();
        switch (broken) {
        case Broken::Locked:
            // Another process's write transaction that does not end.
            sqlite3_open(path.c_str(), &holder_);
            // BEGIN IMMEDIATE takes SQLite's write lock at once on this separate connection. It is
            // held until the destructor rolls back, so every other writer is blocked while reads
            // remain possible.
            sqlite3_exec(holder_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
            break;
        case Broken::Corrupt:
            // Replaced by bytes that are no database (the platform moves it aside).
            Replace(path, Bytes(8192, 0x5A), 0600);
            break;
        case Broken::ReadOnly: {
            // The same notifications in a file the program may only read.
            sqlite3* db = nullptr;
            sqlite3_open(path.c_str(), &db);
            // The TRUNCATE checkpoint copies the write-ahead log into the main file and empties
            // the log. Without it, the read-only copy could miss notifications that were still
            // only in the log.
            sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
            sqlite3_close(db);
            // The file is copied onto itself with mode 0400: same content, but only readable.
            Replace(path, ScratchDevice::ReadBytes(path), 0400);
            break;
        }
        case Broken::Full: {
            // No file may grow: as on a full store. (No small file system can be mounted here.)
            std::signal(SIGXFSZ, SIG_IGN);
            getrlimit(RLIMIT_FSIZE, &limit_);
            rlimit none = limit_;
            none.rlim_cur = 0;
            // A soft limit of zero applies to every file the process writes, including the visits
            // file. Under this case the save may therefore fail as data that cannot be saved
            // rather than as a reminder that cannot be set.
            setrlimit(RLIMIT_FSIZE, &none);
            break;
        }
        }
    }
    ~BrokenStore() {
        // holder_ is non-null only in the locked case. The rollback releases the write lock before
        // the connection closes.
        if (holder_) {
            sqlite3_exec(holder_, "ROLLBACK", nullptr, nullptr, nullptr);
            sqlite3_close(holder_);
        }
        // Restores the limit saved in the constructor, so later cases and tests can write files
        // again.
        if (broken_ == Broken::Full)
            setrlimit(RLIMIT_FSIZE, &limit_);
    }

private:
    // Writes the new content beside the store, then renames it over the store. Stale -wal and -shm
    // files are removed first so SQLite does not pair them with the replacement file.
    static void Replace(const fs::path& path, const Bytes& bytes, mode_t mode) {
        const fs::path fresh = path.string() + ".new";
        ScratchDevice::WriteBytes(fresh, bytes);
        ::chmod(fresh.c_str(), mode);
        for (const char* suffix : {"-wal", "-shm"})
            fs::remove(path.string() + suffix);
        fs::rename(fresh, path);
    }

    Broken broken_;
    // Set only by the locked case. It stays null otherwise, so the destructor skips the rollback.
    sqlite3* holder_ = nullptr;
    // Meaningful only in the full case, where it holds the limit in force before it was set to
    // zero.
    rlimit limit_{};
};

}  // namespace

// Whatever way the store refuses the reminder, the person is told, and the table and the
// store agree: either the visit is saved and its reminder pending, or nothing changed at all
// (the edited visit keeps the reminder it had).
TEST_F(VisitDoctorDlgTest, AReminderTheStoreRefusesIsToldAndTableAndStoreAgree) {
    AddDoctors({u"Dr Adams", u"Dr Brown"});
    // With the clock at 1 March, the visits on 10 March lie ahead, so any reminder set for them is
    // in the future.
    setenv("HANDHELD_NOW", "2026-03-01T09:00:00", 1);
    for (Broken broken : {Broken::Locked, Broken::Corrupt, Broken::ReadOnly, Broken::Full}) {
        for (bool edit : {false, true}) {
            SCOPED_TRACE(std::string(NameOf(broken)) + (edit ? " edit" : " new"));
            // Each case starts from a freshly created store. The previous case may have left the
            // file replaced, corrupt or read-only, and the old connection is dropped before the
            // files are deleted.
            store.reset();
            for (const char* suffix : {"", "-wal", "-shm"})
                fs::remove(NotificationStore::DefaultPath().string() + suffix);
            store = NotificationStore::Open(NotificationStore::DefaultPath());
            ASSERT_TRUE(store);
            doc->m_visitDoctors = {};
            // Only the edit case starts with a stored visit and its reminder, which is what "keeps
            // its reminder" is checked against below.
            const int index = edit ? StoreVisit(u"Dr Adams", kNineOClock, 1, 3) : -1;
            // The table is saved in the new case too, so the file exists and can be compared
            // before and after.
            ASSERT_TRUE(doc->SaveVisitDoctors());
            const std::string fileBefore = ScratchDevice::ReadText(VisitsFile());
            const auto rowsBefore = Rows(doc->m_visitDoctors);
            hht::ClearShownMessages();

            bool stayedOpen = false;
            const auto result = Run([&](CDialog&) {
                Enter({.hour = 15, .minute = 0, .doctor = u"Dr Brown", .remind = 1, .lead = 3});
                {
                    // The store is broken only for the click. It is whole again before the
                    // assertions and before Cancel.
                    BrokenStore breaking(broken);
                    ui::Click(IDOK);
                }
                // A save that did not go through says so and leaves the dialog open.
                if (!hht::ShownMessages().empty()) {
                    stayedOpen = DialogIsOpen(IDD_VISITDOCTOR);
                    ui::Click(IDCANCEL);
                }
            }, index);

            // Reopened because the old connection may point at a file that was replaced while the
            // store was broken.
            store = NotificationStore::Open(NotificationStore::DefaultPath());
            ASSERT_TRUE(store);
            std::vector<std::u16string> pendingTexts;
            for (const auto& n : Pending())
                pendingTexts.push_back(n.text.value_or(u""));
            const auto shown = hht::ShownMessages();
            if (result == IDOK) {
                // Saved: the visit's reminder is there.
                EXPECT_NE(broken, Broken::Locked) << "a locked store cannot have taken it";
                const TVisitDoctor& saved = doc->m_visitDoctors.GetAt(edit ? index : 0);
                EXPECT_EQ(saved.remind, 1);
                EXPECT_EQ(Rows(doc->m_visitDoctors), RowsOnDisk());
                EXPECT_NE(std::find(pendingTexts.begin(), pendingTexts.end(), ReminderText(u"Dr Brown", saved.date)),
                          pendingTexts.end());
            } else {
                // Not saved: the person was told, and nothing changed.
                EXPECT_TRUE(stayedOpen);
                ASSERT_FALSE(shown.empty()) << "the person is told";
                // Either message is accepted, because the file-size limit can stop the table write
                // before the reminder step.
                EXPECT_TRUE(shown[0].text == u"The reminder cannot be set." || shown[0].text == u"Data cannot be saved.");
                EXPECT_EQ(shown[0].style, unsigned(MB_OK | MB_ICONSTOP));
                if (broken == Broken::Locked) {
                    EXPECT_EQ(shown[0].text, u"The reminder cannot be set.");
                }
                EXPECT_EQ(Rows(doc->m_visitDoctors), rowsBefore);
                EXPECT_EQ(ScratchDevice::ReadText(VisitsFile()), fileBefore);
                for (const auto& text : pendingTexts)
                    EXPECT_NE(text, ReminderText(u"Dr Brown", DateTime::FromParts(2026, 3, 10, 15, 0, 0)))
                        << "no reminder without its visit";
                // The corrupt case is left out. Replacing the store there also loses the edited
                // visit's earlier reminder.
                if (edit && broken != Broken::Corrupt) {
                    EXPECT_EQ(pendingTexts, std::vector<std::u16string>{ReminderText(u"Dr Adams", kNineOClock)})
                        << "the edited visit keeps its reminder";
                }
            }
        }
    }
    unsetenv("HANDHELD_NOW");
}

// Any nonzero flag in a file means a reminder is set: the box opens ticked.
TEST_F(VisitDoctorDlgTest, AnyNonzeroRemindFlagOpensTicked) {
    AddDoctors({u"Dr Adams"});
    for (int remind : {1, 2, 255, -1}) {
        SCOPED_TRACE(remind);
        const int index = StoreVisit(u"Dr Adams", kNineOClock, 0, 3);
        // The flag is changed in memory after the row was saved, and the dialog reads this
        // in-memory row. This covers values such as 2, 255 and -1 that the dialog itself never
        // writes.
        doc->m_visitDoctors.GetAt(index).remind = remind;
        int ticked = -1;
        Run([&](CDialog&) {
            ticked = ui::DescribeControl(ui::FindControl(IDC_REMIND)).checked;
            ui::Click(IDCANCEL);
        }, index);
        EXPECT_EQ(ticked, 1);
    }
}

// Saving a visit whose reminder moment has passed, with the moment and the lead time as they
// were, does not raise its reminder again at once: a raised one is not set again, and one the
// raiser has not got to yet is kept as it is.
TEST_F(VisitDoctorDlgTest, AnUnchangedReminderWhoseMomentPassedIsNotSetAgain) {
    AddDoctors({u"Dr Adams"});
    // With lead index 3 (one hour), the 09:00 visit's reminder fell due at 08:00, which is before
    // this clock time.
    setenv("HANDHELD_NOW", "2026-03-10T08:30:00", 1);  // after the reminder at 08:00
    for (bool raised : {true, false}) {
        SCOPED_TRACE(raised ? "raised" : "not raised yet");
        for (const auto& n : Pending())
            store->Remove(n.handle);
        doc->m_visitDoctors = {};
        const int index = StoreVisit(u"Dr Adams", kNineOClock, 1, 3);
        // StoreVisit sets its reminder 8 hours ahead; the visit asks for 1 hour: set it right.
        for (const auto& n : Pending())
            store->Remove(n.handle);
        // Replaces StoreVisit's 8-hour reminder with a 60-minute one. The store then matches the
        // row's lead, and the save below sees the reminder as unchanged.
        ReminderService::SetReminder(u"Visit Doctor", ReminderText(u"Dr Adams", kNineOClock), kNineOClock, 60);
        const auto before = Pending();
        ASSERT_EQ(before.size(), 1u);
        // Marking the reminder as signalled plays the raiser having already shown it. Pending no
        // longer lists it afterwards.
        if (raised)
            store->MarkSignalled(before[0].handle);

        ASSERT_EQ(Save({.notes = u"only the notes"}, index), IDOK);
        const auto after = Pending();
        if (raised) {
            EXPECT_TRUE(after.empty()) << "not raised a second time";
        } else {
            ASSERT_EQ(after.size(), 1u);
            EXPECT_EQ(after[0].handle, before[0].handle) << "kept as it was";
        }
        // A changed moment is a new reminder, set as any other.
        ASSERT_EQ(Save({.hour = 9, .minute = 30}, index), IDOK);
        EXPECT_EQ(Pending().size(), 1u);
    }
    unsetenv("HANDHELD_NOW");
}

// A visits table read damaged is kept beside itself by the first save, and the person is told
// where, once.
TEST_F(VisitDoctorDlgTest, TheFirstSaveOfADamagedTableSaysWhereItsCopyIs) {
    AddDoctors({u"Dr Adams"});
    StoreVisit(u"Dr Adams", kNineOClock);
    StoreVisit(u"Dr Adams", kNineOClock);
    std::string file = ScratchDevice::ReadText(VisitsFile());
    // Cutting the last three bytes damages the second row. Reading the file again keeps only the
    // first row.
    file.resize(file.size() - 3);
    std::ofstream(VisitsFile(), std::ios::binary | std::ios::trunc) << file;
    // A new document reads the damaged file. Its in-memory doctors table is empty again, so the
    // doctor is added back.
    doc.reset();
    doc = std::make_unique<CVestaDoc>();
    doc->OnNewDocument();
    ASSERT_EQ(doc->m_visitDoctors.GetCount(), 1);
    AddDoctors({u"Dr Adams"});

    ASSERT_EQ(Save({}), IDOK);
    auto shown = hht::ShownMessages();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].text.find(u"VisitDoctors.dat was damaged"), std::u16string::npos);
    EXPECT_NE(shown[0].text.find(u"VisitDoctors.dat.damaged-"), std::u16string::npos);
    // This message uses the exclamation icon, unlike the stop icon of the failures: the save went
    // through, and the damaged file was kept beside it.
    EXPECT_EQ(shown[0].style, unsigned(MB_OK | MB_ICONEXCLAMATION));
    hht::ClearShownMessages();
    ASSERT_EQ(Save({}), IDOK);
    EXPECT_TRUE(hht::ShownMessages().empty()) << "told once";
}

// A temporary file that cannot be written (a full or read-only store) says so exactly as a
// failed replace does.
TEST_F(VisitDoctorDlgTest, EveryFailedWriteSaysDataCannotBeSaved) {
    AddDoctors({u"Dr Adams"});
    // Failing the write, the flush to disk, or the replace must all give the same single message.
    for (faults::Operation op : {faults::Operation::Write, faults::Operation::Sync, faults::Operation::Rename}) {
        SCOPED_TRACE(static_cast<int>(op));
        hht::ClearShownMessages();
        const auto result = Run([&](CDialog&) {
            faults::FailNth(op, 1);
            ui::Click(IDOK);
            // Clearing the fault here keeps it from reaching the next iteration, and Cancel then
            // closes the dialog with nothing stored.
            faults::Reset();
            ui::Click(IDCANCEL);
        });
        EXPECT_EQ(result, IDCANCEL);
        const auto shown = hht::ShownMessages();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].text, u"Data cannot be saved.");
        EXPECT_EQ(shown[0].style, unsigned(MB_OK | MB_ICONSTOP));
        EXPECT_EQ(doc->m_visitDoctors.GetCount(), 0);
    }
}
