// The three diary dialogs run in-process on a scratch device: blood pressure, temperature and
// medication intake. What each opens with, what it accepts and refuses (and which prompt a
// person sees first), what it stores and writes, the intake's measure and reminders, and a
// write that fails.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "device/entry/BloodPressureDlg.h"
#include "device/entry/CheckTemperatureDlg.h"
#include "device/entry/ReminderService.h"
#include "device/entry/TakeMedicineDlg.h"
#include "device/resources/ResourceIds.h"
#include "device/seed/SeedTables.h"
#include "device/shell/VestaApp.h"
#include "device/store/TableFile.h"
#include "device/store/VestaDoc.h"
#include "device/testing/DialogTest.h"
#include "platform/core/FaultInjection.h"
#include "platform/core/Text.h"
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

// Fixed moment given to rows the tests store directly; the reminder tests count back from it, so
// 07:45 is 15 minutes and 07:30 is 30 minutes before it.
const DateTime kEightOClock = DateTime::FromParts(2026, 5, 4, 8, 0, 0);

// SCOPED_TRACE and gtest stream messages take narrow text, so UTF-16 values are converted to UTF-8
// before they are traced.
std::string Narrow(const std::u16string& text) { return Utf16ToUtf8(text); }

// Finds the control by id in the dialog that is open now, so it only gives a useful answer from
// inside a modal script.
std::u16string TextOf(UINT id) { return ui::DescribeControl(ui::FindControl(id)).text; }

// Gathers the recorded message-box texts in the order they were shown. Callers clear the record
// first, so the vector holds only the prompts of the current run and can be compared whole.
std::vector<std::u16string> MessageTexts() {
    std::vector<std::u16string> texts;
    for (const auto& shown : hht::ShownMessages())
        texts.push_back(shown.text);
    return texts;
}

// Each record is flattened to one pipe-joined string so a whole row compares in one EXPECT_EQ and
// prints readably on failure. Fields keep their stored order, so a 120/80 entry describes as
// "...|80|120|...".
std::u16string Describe(const TBloodPressure& r) {
    return r.date + u"|" + r.systolic + u"|" + r.asystolic + u"|" + r.pulse + u"|" + r.notes;
}
std::u16string Describe(const TCheckTemperature& c) {
    return c.checkdate + u"|" + c.value + u"|" + c.type + u"|" + c.notes;
}
// remind and before are ints printed in decimal, so an intake with remind 1 and lead index 2 ends
// in "|1|2".
std::u16string Describe(const TTakeMedicine& t) {
    return t.date.Format() + u"|" + t.name + u"|" + t.quantity + u"|" + Utf8ToUtf16(std::to_string(t.remind)) +
           u"|" + Utf8ToUtf16(std::to_string(t.before));
}

// Gives one Describe string per row in table order; applied both to the document's table and to a
// copy read from disk, so equal vectors mean the file holds what memory holds.
template <class T> std::vector<std::u16string> Rows(const CRecordTable<T>& table) {
    std::vector<std::u16string> rows;
    for (const auto& row : table)
        rows.push_back(Describe(row));
    return rows;
}

// Reads the table's file afresh into a new table through the document's data path for
// T::kFileName. A save that changed memory but not the file therefore shows up as a mismatch.
template <class T> std::vector<std::u16string> RowsOnDisk() {
    CRecordTable<T> table;
    ReadTable(CVestaDoc::GetDataFilePath(T::kFileName), table);
    return Rows(table);
}

// Text the intake dialog is expected to give its reminder. The tests both schedule reminders with
// it and compare pending ones against it, so the line break and wording must match exactly.
std::u16string IntakeReminderText(const std::u16string& medication) {
    return u"Reminder to take " + medication + u"\nmedication.";
}

}  // namespace

// Adds a notification store to the dialog fixture, which supplies doc and device, so tests can
// list pending reminders and remove them between cases.
class DiaryDialogsTest : public DialogTest {
protected:
    DiaryDialogsTest() : DialogTest("diary") {}

    // The base setup runs first; the ASSERT then ends the test at once when the store cannot be
    // opened, because every reminder check reads through it.
    void SetUp() override {
        DialogTest::SetUp();
        store = NotificationStore::Open(NotificationStore::DefaultPath());
        ASSERT_TRUE(store);
    }

    // Clearing HANDHELD_NOW keeps a fixed clock set by one test from reaching the next. The store
    // is released before the base class tears down.
    void TearDown() override {
        unsetenv("HANDHELD_NOW");
        store.reset();
        DialogTest::TearDown();
    }

    // Runs a dialog (a new record, or the stored one at editIndex) with the script.
    template <class Dialog> std::intptr_t Run(hht::ModalScript script, int editIndex = -1) {
        // A negative editIndex means a new record; any other value opens the stored row at that
        // index in edit mode.
        Dialog dialog;
        if (editIndex >= 0) {
            dialog.m_editMode = true;
            dialog.m_editedIndex = editIndex;
        }
        // The script is queued before DoModal. It must be pending beforehand and consumed
        // afterwards, so a dialog that returns without ever showing fails the test instead of
        // passing with an untouched script.
        hht::RunNextModal(std::move(script));
        const bool wasPending = hht::ModalScriptPending();
        const auto result = dialog.DoModal();
        EXPECT_TRUE(wasPending && !hht::ModalScriptPending()) << "the dialog did not open";
        return result;
    }

    // A fresh snapshot of the pending notifications, taken anew on each call.
    std::vector<StoredNotification> Pending() { return PendingNotifications(*store); }

    // Appends to the document's medicines table in memory only, without saving; the order given is
    // the order the medication combo lists them in.
    void AddMedicines(std::initializer_list<std::pair<const char16_t*, const char16_t*>> nameAndMeasure) {
        for (const auto& [name, measure] : nameAndMeasure) {
            TMedicine medicine;
            medicine.name = name;
            medicine.measure = measure;
            doc->m_medicines.Append(medicine);
        }
    }

    std::unique_ptr<NotificationStore> store;
};

// --- Blood pressure ----------------------------------------------------------------------

class BloodPressureDlgTest : public DiaryDialogsTest {
protected:
    // A null field is left untouched by Enter, so the control keeps what the dialog opened with.
    // Three-value readings therefore leave the notes as they were.
    struct Reading {
        const char16_t* systolic = nullptr;
        const char16_t* diastolic = nullptr;
        const char16_t* pulse = nullptr;
        const char16_t* notes = nullptr;
    };

    static void Enter(const Reading& r) {
        if (r.systolic)
            ui::SetText(IDC_SYSTOLIC, r.systolic);
        if (r.diastolic)
            ui::SetText(IDC_DIASTOLIC, r.diastolic);
        if (r.pulse)
            ui::SetText(IDC_PULSE, r.pulse);
        if (r.notes)
            ui::SetText(IDC_NOTES, r.notes);
    }

    // Enters the reading and presses OK once. When validation refuses, the script ends with the
    // dialog still open, and the tests expect IDCANCEL back in that case.
    std::intptr_t Save(const Reading& r, int editIndex = -1) {
        return Run<CBloodPressureDlg>([&](CDialog&) {
            Enter(r);
            ui::PressOk();
        }, editIndex);
    }

    // Writes a row the way an earlier session would have: straight into the document, saved to
    // file, dated kEightOClock. The parameters follow the stored fields, so systolic takes the
    // diastolic value. Returns the new row's index.
    int StoreReading(const char16_t* systolic, const char16_t* asystolic, const char16_t* pulse,
                     const char16_t* notes = u"") {
        TBloodPressure reading;
        reading.date = kEightOClock.Format();
        reading.systolic = systolic;
        reading.asystolic = asystolic;
        reading.pulse = pulse;
        reading.notes = notes;
        doc->m_bloodPressures.Append(reading);
        EXPECT_TRUE(doc->SaveBloodPressures());
        return doc->m_bloodPressures.GetCount() - 1;
    }

    // Path of the blood pressure table on the scratch device, read raw to check that a failed save
    // leaves the bytes untouched.
    fs::path File() const { return device.Table("BloodPressures.dat"); }
};

// The moment comes from the clock when the dialog is constructed. The clock then moves a day
// before DoModal, which proves the date is neither re-read at opening nor at saving.
TEST_F(BloodPressureDlgTest, ANewReadingOpensAtItsMomentWithZerosThatTheSystolicCheckRefuses) {
    setenv("HANDHELD_NOW", "2026-03-01T09:30:15", 1);
    CBloodPressureDlg dialog;  // the moment is taken here
    // If the dialog read the clock again, the stored date would show 18:00 on March 2 instead of
    // the expected 09:30:15.
    setenv("HANDHELD_NOW", "2026-03-02T18:00:00", 1);
    hht::RunNextModal([&](CDialog&) {
        // A new reading opens with zeros; 0 is below the systolic range 30..300, so the first OK
        // must be refused.
        EXPECT_EQ(TextOf(IDC_SYSTOLIC), u"0");
        EXPECT_EQ(TextOf(IDC_DIASTOLIC), u"0");
        EXPECT_EQ(TextOf(IDC_PULSE), u"0");
        EXPECT_EQ(TextOf(IDC_NOTES), u"");
        ui::PressOk();
        EXPECT_TRUE(DialogIsOpen(IDD_BLOODPRESSURE));
        // Only the systolic prompt appears, although the other zero fields are not checked here.
        EXPECT_EQ(MessageTexts(), std::vector<std::u16string>{u"Enter an integer between 30 and 300."});
        Enter({u"120", u"80", u"70"});
        ui::PressOk();
    });
    ASSERT_EQ(dialog.DoModal(), IDOK);
    ASSERT_EQ(doc->m_bloodPressures.GetCount(), 1);
    EXPECT_EQ(doc->m_bloodPressures.GetAt(0).date, DateTime::FromParts(2026, 3, 1, 9, 30, 15).Format());
}

TEST_F(BloodPressureDlgTest, BoundsAreInclusiveAndOnlyTheFirstFailingControlIsReported) {
    struct Case {
        Reading reading;
        const char16_t* prompt;  // null: accepted
    };
    // Bounds are inclusive: 30/5/0 and 300/180/250 pass. " +120 " passes, so a plus sign and
    // surrounding spaces are accepted. "7O" (a letter O) and "120.5" get the generic integer
    // prompt.
    const Case cases[] = {
        {{u"30", u"5", u"0"}, nullptr},
        {{u"300", u"180", u"250"}, nullptr},
        {{u" +120 ", u"80", u"70"}, nullptr},
        {{u"29", u"80", u"70"}, u"Enter an integer between 30 and 300."},
        {{u"301", u"80", u"70"}, u"Enter an integer between 30 and 300."},
        {{u"120", u"4", u"70"}, u"Enter an integer between 5 and 180."},
        {{u"120", u"181", u"70"}, u"Enter an integer between 5 and 180."},
        {{u"120", u"80", u"251"}, u"Enter an integer between 0 and 250."},
        {{u"120", u"80", u"-1"}, u"Enter an integer between 0 and 250."},
        // Several wrong values: the systolic edit comes first, the pulse after the notes.
        {{u"20", u"80", u"300"}, u"Enter an integer between 30 and 300."},
        {{u"120", u"200", u"300"}, u"Enter an integer between 5 and 180."},
        {{u"abc", u"80", u"70"}, u"Enter an integer."},
        {{u"120", u"80", u"7O"}, u"Enter an integer."},
        {{u"120.5", u"80", u"70"}, u"Enter an integer."},
    };
    // Accepted cases add rows to the same table, so the count before is taken per case rather than
    // assumed to be zero.
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(std::u16string(c.reading.systolic) + u"/" + c.reading.diastolic + u"/" + c.reading.pulse));
        hht::ClearShownMessages();
        const int rowsBefore = doc->m_bloodPressures.GetCount();
        bool stayedOpen = false;
        const auto result = Run<CBloodPressureDlg>([&](CDialog&) {
            Enter(c.reading);
            ui::PressOk();
            // Read straight after OK inside the script: a refused value keeps the dialog open, and
            // the script then ends with it still showing.
            stayedOpen = DialogIsOpen(IDD_BLOODPRESSURE);
        });
        if (c.prompt) {
            EXPECT_TRUE(stayedOpen);
            // A refused case ends the script with the dialog open, and the tests expect DoModal to
            // return IDCANCEL then.
            EXPECT_EQ(result, IDCANCEL);
            EXPECT_EQ(MessageTexts(), std::vector<std::u16string>{c.prompt});
            EXPECT_EQ(doc->m_bloodPressures.GetCount(), rowsBefore);
        } else {
            EXPECT_EQ(result, IDOK);
            EXPECT_TRUE(hht::ShownMessages().empty());
            EXPECT_EQ(doc->m_bloodPressures.GetCount(), rowsBefore + 1);
        }
    }
    // After all cases, the file must hold exactly the accepted rows that memory holds.
    EXPECT_EQ(RowsOnDisk<TBloodPressure>(), Rows(doc->m_bloodPressures));
}

// The record keeps the pressures crosswise: `systolic` holds the diastolic value, `asystolic`
// the systolic one; files and the report rely on it, and editing reads them back the same way.
TEST_F(BloodPressureDlgTest, PressuresAreStoredCrosswiseAndReadBackIntoTheirOwnEdits) {
    // Entered as 120 over 80; the asserts below show 80 landing in `systolic` and 120 in
    // `asystolic`.
    ASSERT_EQ(Save({u"120", u"80", u"70", u"after the stairs"}), IDOK);
    ASSERT_EQ(doc->m_bloodPressures.GetCount(), 1);
    const TBloodPressure& stored = doc->m_bloodPressures.GetAt(0);
    EXPECT_EQ(stored.systolic, u"80");
    EXPECT_EQ(stored.asystolic, u"120");
    EXPECT_EQ(stored.pulse, u"70");
    EXPECT_EQ(stored.notes, u"after the stairs");
    EXPECT_EQ(RowsOnDisk<TBloodPressure>(), Rows(doc->m_bloodPressures));

    // Reopening row 0 must put each stored value back in its own edit, undoing the crosswise
    // storage.
    const auto result = Run<CBloodPressureDlg>([&](CDialog&) {
        EXPECT_EQ(TextOf(IDC_SYSTOLIC), u"120");
        EXPECT_EQ(TextOf(IDC_DIASTOLIC), u"80");
        EXPECT_EQ(TextOf(IDC_PULSE), u"70");
        EXPECT_EQ(TextOf(IDC_NOTES), u"after the stairs");
        // Changing the diastolic edit must change the `systolic` field, as the asserts after the
        // run check.
        ui::SetText(IDC_DIASTOLIC, u"85");
        ui::PressOk();
    }, 0);
    ASSERT_EQ(result, IDOK);
    EXPECT_EQ(doc->m_bloodPressures.GetCount(), 1) << "changed in place";
    EXPECT_EQ(doc->m_bloodPressures.GetAt(0).systolic, u"85");
    EXPECT_EQ(doc->m_bloodPressures.GetAt(0).asystolic, u"120");
}

// Each stored text is shown as the integer it starts with, after leading spaces, or 0 when none: "
// 72 bpm" shows 72, "abc" and "" show 0. "-5" shows as -5 even though the pulse range would refuse
// it on save.
TEST_F(BloodPressureDlgTest, EditingOpensStoredTextsAsTheirLeadingNumberOrZero) {
    struct Case {
        const char16_t* stored;
        const char16_t* shown;
    };
    const Case cases[] = {{u"abc", u"0"}, {u"", u"0"}, {u"  72 bpm", u"72"}, {u"-5", u"-5"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.stored));
        // The same text goes into all three pressure fields so one case checks every edit; each
        // case appends a row, so index grows.
        const int index = StoreReading(c.stored, c.stored, c.stored, u"kept");
        const auto result = Run<CBloodPressureDlg>([&](CDialog&) {
            EXPECT_EQ(TextOf(IDC_SYSTOLIC), c.shown);
            EXPECT_EQ(TextOf(IDC_DIASTOLIC), c.shown);
            EXPECT_EQ(TextOf(IDC_PULSE), c.shown);
            EXPECT_EQ(TextOf(IDC_NOTES), u"kept");
            Enter({u"130", u"85", u"66"});
            ui::PressOk();
        }, index);
        ASSERT_EQ(result, IDOK);
        const TBloodPressure& saved = doc->m_bloodPressures.GetAt(index);
        EXPECT_EQ(saved.date, kEightOClock.Format()) << "the stored moment is kept";
        // The Describe order is the stored one, so 130/85 reads "85|130" with the pulse 66 after
        // it and the notes last.
        EXPECT_EQ(Describe(saved), kEightOClock.Format() + u"|85|130|66|kept");
    }
}

// The change protocol: a failed write leaves the table and its file as they were, says so,
// keeps the dialog open with what was entered, and a second try can succeed.
TEST_F(BloodPressureDlgTest, AFailedWriteIsReportedAndChangesNothing) {
    // Both a new reading and an edit of row 0 run from the same state: the table is emptied in
    // memory and one row is saved, which rewrites the file.
    for (bool edit : {false, true}) {
        SCOPED_TRACE(edit ? "edit" : "new");
        doc->m_bloodPressures = {};
        StoreReading(u"80", u"120", u"70", u"as it was");
        hht::ClearShownMessages();
        const auto rowsBefore = Rows(doc->m_bloodPressures);
        // Raw file text, so any partial or reordered write would show as a difference.
        const std::string fileBefore = ScratchDevice::ReadText(File());

        bool stayedOpen = false;
        const auto result = Run<CBloodPressureDlg>([&](CDialog&) {
            Enter({u"140", u"90", u"80", u"new"});
            // Armed after the values are entered and just before OK, so the next write is the one
            // that fails: the save's.
            faults::FailNth(faults::Operation::Write, 1);
            ui::PressOk();
            stayedOpen = DialogIsOpen(IDD_BLOODPRESSURE);
            // Checked while the dialog is still open: the failed save must not have touched the
            // in-memory table either.
            EXPECT_EQ(Rows(doc->m_bloodPressures), rowsBefore);
            EXPECT_EQ(ScratchDevice::ReadText(File()), fileBefore);
            ASSERT_FALSE(hht::ShownMessages().empty());
            // The same text is shown whether adding or editing.
            EXPECT_EQ(hht::ShownMessages().back().text, u"Cannot add your record.");
            EXPECT_EQ(hht::ShownMessages().back().style, unsigned(MB_OK | MB_ICONSTOP));
            EXPECT_EQ(TextOf(IDC_NOTES), u"new");
            // The injected fault fires once, so this second press writes normally and closes the
            // dialog.
            ui::PressOk();  // the user tries again
        }, edit ? 0 : -1);
        EXPECT_TRUE(stayedOpen);
        EXPECT_EQ(result, IDOK);
        // An edit replaces row 0 and keeps one row; a new reading appends a second.
        EXPECT_EQ(doc->m_bloodPressures.GetCount(), edit ? 1 : 2);
        EXPECT_EQ(doc->m_bloodPressures.GetAt(doc->m_bloodPressures.GetCount() - 1).notes, u"new");
        EXPECT_EQ(RowsOnDisk<TBloodPressure>(), Rows(doc->m_bloodPressures));
    }
}

TEST_F(BloodPressureDlgTest, CancelChangesNothing) {
    const int index = StoreReading(u"80", u"120", u"70");
    const auto rowsBefore = Rows(doc->m_bloodPressures);
    const auto result = Run<CBloodPressureDlg>([&](CDialog&) {
        Enter({u"140", u"90", u"80"});
        // Values are typed first, so Cancel is shown to discard entered changes, not merely to
        // leave an untouched dialog.
        ui::Click(IDCANCEL);
    }, index);
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(Rows(doc->m_bloodPressures), rowsBefore);
    // Neither memory nor the file may change on cancel, even though different values were typed.
    EXPECT_EQ(RowsOnDisk<TBloodPressure>(), rowsBefore);
}

// --- Temperature -------------------------------------------------------------------------

class CheckTemperatureDlgTest : public DiaryDialogsTest {
protected:
    // The shipped temperature types replace the document's list; their order in the seed is not
    // alphabetical, which the first test relies on.
    void SetUp() override {
        DiaryDialogsTest::SetUp();
        doc->m_temperatureTypes = ShippedTemperatureTypes();
    }

    // Sets only the value; type and notes stay as the dialog opened them.
    std::intptr_t SaveValue(const char16_t* value, int editIndex = -1) {
        return Run<CCheckTemperatureDlg>([&](CDialog&) {
            ui::SetText(IDC_VALUE, value);
            ui::PressOk();
        }, editIndex);
    }

    // Saves a check straight into the document and its file, dated kEightOClock; type is stored
    // exactly as given, unchecked against the type list.
    int StoreCheck(const char16_t* value, const char16_t* type, const char16_t* notes = u"") {
        TCheckTemperature check;
        check.checkdate = kEightOClock.Format();
        check.value = value;
        check.type = type;
        check.notes = notes;
        doc->m_checkTemperatures.Append(check);
        EXPECT_TRUE(doc->SaveCheckTemperatures());
        return doc->m_checkTemperatures.GetCount() - 1;
    }

    fs::path File() const { return device.Table("CheckTemperatures.dat"); }
};

// The combo lists the types sorted alphabetically and selects the first, whatever the seed order.
TEST_F(CheckTemperatureDlgTest, ANewCheckOpensWithThirtyThreeAndTheAlphabeticallyFirstType) {
    std::vector<std::u16string> tableOrder;
    for (const auto& type : doc->m_temperatureTypes)
        tableOrder.push_back(type.type);
    // Precondition: if the seed ever listed the types sorted, selection 0 would no longer prove
    // the dialog sorts them.
    ASSERT_EQ(tableOrder.front(), u"basal (rectally)") << "the seed lists the types unsorted";

    setenv("HANDHELD_NOW", "2026-03-01T07:05:00", 1);
    const auto result = Run<CCheckTemperatureDlg>([&](CDialog&) {
        EXPECT_EQ(TextOf(IDC_VALUE), u"33");
        EXPECT_EQ(TextOf(IDC_NOTES), u"");
        const auto combo = ui::DescribeControl(ui::FindControl(IDC_TYPE));
        EXPECT_EQ(combo.items, (std::vector<std::u16string>{u"armpit (axillary)", u"basal (rectally)", u"in the ear",
                                                            u"on the brow (strip)", u"oral"}));
        EXPECT_EQ(combo.selection, 0);
        ui::PressOk();  // 33 is a Celsius temperature
    });
    ASSERT_EQ(result, IDOK);
    ASSERT_EQ(doc->m_checkTemperatures.GetCount(), 1);
    // The value is stored with two decimals ("33.00") and the type as the first sorted entry, with
    // empty notes.
    EXPECT_EQ(Describe(doc->m_checkTemperatures.GetAt(0)),
              DateTime::FromParts(2026, 3, 1, 7, 5, 0).Format() + u"|33.00|armpit (axillary)|");
    EXPECT_EQ(RowsOnDisk<TCheckTemperature>(), Rows(doc->m_checkTemperatures));
}

// One field takes both scales: 32 to 42 (Celsius) and 90 to 108 (Fahrenheit), bounds included.
TEST_F(CheckTemperatureDlgTest, ValuesOutsideBothScalesAreRefusedAndAcceptedOnesKeepTwoDecimals) {
    struct Case {
        const char16_t* entered;
        const char16_t* stored;  // null: refused with "Invalid temperature"
    };
    // 36.567 rounds to 36.57 and the exponent form 3.7e1 is read as 37. 65 lies between the two
    // scales and is refused, as are 0, -37 and values just past either bound.
    const Case cases[] = {
        {u"32", u"32.00"},    {u"36.6", u"36.60"},  {u"37", u"37.00"},    {u"42", u"42.00"},
        {u"90", u"90.00"},    {u"98.6", u"98.60"},  {u"108", u"108.00"},  {u"36.567", u"36.57"},
        {u"3.7e1", u"37.00"}, {u"31.99", nullptr},  {u"42.01", nullptr},  {u"89.99", nullptr},
        {u"108.01", nullptr}, {u"0", nullptr},      {u"-37", nullptr},    {u"65", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.entered));
        hht::ClearShownMessages();
        const int rowsBefore = doc->m_checkTemperatures.GetCount();
        const auto result = SaveValue(c.entered);
        if (c.stored) {
            EXPECT_EQ(result, IDOK);
            EXPECT_TRUE(hht::ShownMessages().empty());
            ASSERT_EQ(doc->m_checkTemperatures.GetCount(), rowsBefore + 1);
            EXPECT_EQ(doc->m_checkTemperatures.GetAt(rowsBefore).value, c.stored);
        } else {
            EXPECT_EQ(result, IDCANCEL);
            // Exactly one message: the range check's own, with a stop icon, and no framework
            // prompt before it.
            ASSERT_EQ(hht::ShownMessages().size(), 1u);
            EXPECT_EQ(hht::ShownMessages()[0].text, u"Invalid temperature");
            EXPECT_EQ(hht::ShownMessages()[0].style, unsigned(MB_OK | MB_ICONSTOP));
            EXPECT_EQ(doc->m_checkTemperatures.GetCount(), rowsBefore);
        }
    }
    EXPECT_EQ(RowsOnDisk<TCheckTemperature>(), Rows(doc->m_checkTemperatures));
}

TEST_F(CheckTemperatureDlgTest, AValueThatIsNoNumberGetsTheFrameworksPromptOnly) {
    // Text that does not parse as a number is refused by the framework with "Enter a number."
    // before the range check. A comma decimal, "inf", hexadecimal and empty input all count as no
    // number.
    for (const char16_t* entered : {u"abc", u"", u"36,6", u"inf", u"0x25"}) {
        SCOPED_TRACE(Narrow(entered));
        hht::ClearShownMessages();
        EXPECT_EQ(SaveValue(entered), IDCANCEL);
        EXPECT_EQ(MessageTexts(), std::vector<std::u16string>{u"Enter a number."});
    }
    // Every entry was refused, so none of the runs added a row.
    EXPECT_EQ(doc->m_checkTemperatures.GetCount(), 0);
}

// With an empty type list nothing is selected (-1), and the save still succeeds, storing an empty
// type.
TEST_F(CheckTemperatureDlgTest, WithoutTemperatureTypesTheCheckIsSavedWithAnEmptyType) {
    doc->m_temperatureTypes = {};
    const auto result = Run<CCheckTemperatureDlg>([&](CDialog&) {
        const auto combo = ui::DescribeControl(ui::FindControl(IDC_TYPE));
        EXPECT_TRUE(combo.items.empty());
        EXPECT_EQ(combo.selection, -1);
        ui::SetText(IDC_VALUE, u"98.6");
        ui::PressOk();
    });
    ASSERT_EQ(result, IDOK);
    EXPECT_EQ(doc->m_checkTemperatures.GetAt(0).type, u"");
    EXPECT_EQ(doc->m_checkTemperatures.GetAt(0).value, u"98.60");
}

TEST_F(CheckTemperatureDlgTest, EditingSelectsTheStoredTypeIgnoringCaseOrNone) {
    struct Case {
        const char16_t* stored;
        int selection;
        const char16_t* saved;
    };
    // The match ignores case but needs the whole text. The saved type takes the list's spelling,
    // and an unmatched type is saved empty, so editing can drop a stored type.
    const Case cases[] = {
        {u"oral", 4, u"oral"},
        {u"IN THE EAR", 2, u"in the ear"},
        {u"or", -1, u""},  // the whole text must match
        {u"under the tongue", -1, u""},
        {u"", -1, u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.stored));
        // Each case appends its own row, so the index differs per case.
        const int index = StoreCheck(u"37.20", c.stored, u"after lunch");
        const auto result = Run<CCheckTemperatureDlg>([&](CDialog&) {
            EXPECT_EQ(ui::DescribeControl(ui::FindControl(IDC_TYPE)).selection, c.selection);
            // The stored "37.20" is shown without trailing zeros, and written back as "37.20" on
            // save.
            EXPECT_EQ(TextOf(IDC_VALUE), u"37.2");
            EXPECT_EQ(TextOf(IDC_NOTES), u"after lunch");
            ui::PressOk();
        }, index);
        ASSERT_EQ(result, IDOK);
        EXPECT_EQ(Describe(doc->m_checkTemperatures.GetAt(index)),
                  kEightOClock.Format() + u"|37.20|" + c.saved + u"|after lunch");
    }
    EXPECT_EQ(RowsOnDisk<TCheckTemperature>(), Rows(doc->m_checkTemperatures));
}

// A stored value that is no number opens as 0. That fails both scales, so the dialog's own
// "Invalid temperature" appears rather than the framework's number prompt.
TEST_F(CheckTemperatureDlgTest, AStoredValueThatIsNoNumberOpensAsZeroAndIsRefusedUntilCorrected) {
    const int index = StoreCheck(u"abc", u"oral");
    const auto result = Run<CCheckTemperatureDlg>([&](CDialog&) {
        EXPECT_EQ(TextOf(IDC_VALUE), u"0");
        ui::PressOk();
        EXPECT_TRUE(DialogIsOpen(IDD_CHECKTEMPERATURE));
        EXPECT_EQ(MessageTexts(), std::vector<std::u16string>{u"Invalid temperature"});
        ui::SetText(IDC_VALUE, u"37.5");
        ui::PressOk();
    }, index);
    ASSERT_EQ(result, IDOK);
    EXPECT_EQ(doc->m_checkTemperatures.GetAt(index).value, u"37.50");
}

TEST_F(CheckTemperatureDlgTest, AFailedWriteIsReportedAndChangesNothing) {
    // Both a failed write and a failed rename must leave the file byte for byte as it was, so
    // either step of the save is covered.
    for (faults::Operation op : {faults::Operation::Write, faults::Operation::Rename}) {
        for (bool edit : {false, true}) {
            // The operation is traced by its enum value as an integer, since the enum has no name
            // text here.
            SCOPED_TRACE(std::to_string(static_cast<int>(op)) + (edit ? " edit" : " new"));
            doc->m_checkTemperatures = {};
            StoreCheck(u"36.60", u"oral", u"as it was");
            hht::ClearShownMessages();
            const auto rowsBefore = Rows(doc->m_checkTemperatures);
            const std::string fileBefore = ScratchDevice::ReadText(File());

            bool stayedOpen = false;
            const auto result = Run<CCheckTemperatureDlg>([&](CDialog&) {
                ui::SetText(IDC_VALUE, u"99.1");
                ui::SetText(IDC_NOTES, u"new");
                faults::FailNth(op, 1);
                ui::PressOk();
                stayedOpen = DialogIsOpen(IDD_CHECKTEMPERATURE);
                EXPECT_EQ(Rows(doc->m_checkTemperatures), rowsBefore);
                EXPECT_EQ(ScratchDevice::ReadText(File()), fileBefore);
                ASSERT_FALSE(hht::ShownMessages().empty());
                EXPECT_EQ(hht::ShownMessages().back().text, u"Cannot add your record.");
                EXPECT_EQ(hht::ShownMessages().back().style, unsigned(MB_OK | MB_ICONSTOP));
                ui::PressOk();  // the user tries again
            }, edit ? 0 : -1);
            EXPECT_TRUE(stayedOpen);
            EXPECT_EQ(result, IDOK);
            EXPECT_EQ(doc->m_checkTemperatures.GetCount(), edit ? 1 : 2);
            EXPECT_EQ(RowsOnDisk<TCheckTemperature>(), Rows(doc->m_checkTemperatures));
        }
    }
}

// --- Medication intake -------------------------------------------------------------------

class TakeMedicineDlgTest : public DiaryDialogsTest {
protected:
    // Three medicines in this order. Ibuprofen comes first, so it is the default selection and the
    // fallback when editing.
    void SetUp() override {
        DiaryDialogsTest::SetUp();
        AddMedicines({{u"Ibuprofen", u"tablets"}, {u"Aspirin", u"pills"}, {u"Cough syrup", u"ml"}});
    }

    // Stores an intake as an earlier save would have, with its reminder pending when remind is set.
    int StoreIntake(const char16_t* name, DateTime moment, const char16_t* quantity = u"1.00", int remind = 0,
                    int before = 0) {
        // remind and before are stored as given; AnyNonzeroRemindFlagOpensTicked and the lead-time
        // tests pass values the dialog would never write.
        TTakeMedicine intake;
        intake.date = moment;
        intake.name = name;
        intake.quantity = quantity;
        intake.remind = remind;
        intake.before = before;
        doc->m_takeMedicines.Append(intake);
        EXPECT_TRUE(doc->SaveTakeMedicines());
        // Schedules the reminder directly at the intake's moment, with the same title and text the
        // dialog uses, so later saves meet an existing reminder as they would after a real earlier
        // save.
        if (remind)
            ReminderService::SetReminder(u"Take Medication", IntakeReminderText(name), moment, 0);
        return doc->m_takeMedicines.GetCount() - 1;
    }

    // The enter closure runs inside the dialog, then OK is clicked as a button rather than through
    // PressOk.
    std::intptr_t Save(std::function<void()> enter, int editIndex = -1) {
        return Run<CTakeMedicineDlg>([&](CDialog&) {
            enter();
            ui::Click(IDOK);
        }, editIndex);
    }

    // The moment is split into parts because date and time sit in two separate controls.
    static void SetMoment(const DateTime& moment) {
        DateTimeParts p;
        moment.GetParts(p);
        ui::SetDate(IDC_DATE, p.year, p.month, p.day);
        ui::SetTime(IDC_TIME, p.hour, p.minute, p.second);
    }

    fs::path File() const { return device.Table("TakeMedicines.dat"); }
};

// A new intake opens on the first medication in table order, its measure, quantity 1, no reminder
// and the exact-time lead. Saved as is, it writes "1.00" with remind 0 and lead index 0, schedules
// nothing and shows no message.
TEST_F(TakeMedicineDlgTest, ANewIntakeOpensWithTheFirstMedicationItsMeasureAndNoReminder) {
    setenv("HANDHELD_NOW", "2026-03-01T09:30:15", 1);
    const auto result = Run<CTakeMedicineDlg>([&](CDialog&) {
        const auto medication = ui::DescribeControl(ui::FindControl(IDC_MEDICATION));
        EXPECT_EQ(medication.items, (std::vector<std::u16string>{u"Ibuprofen", u"Aspirin", u"Cough syrup"}))
            << "table order";
        EXPECT_EQ(medication.selection, 0);
        EXPECT_EQ(TextOf(IDC_MEASURE), u"tablets");
        EXPECT_EQ(TextOf(IDC_QUANTITY), u"1");
        EXPECT_EQ(ui::DescribeControl(ui::FindControl(IDC_REMIND)).checked, 0);
        const auto lead = ui::DescribeControl(ui::FindControl(IDC_BEFORE));
        EXPECT_EQ(lead.items, (std::vector<std::u16string>{u"0 (exact time)", u"15 minutes", u"30 minutes"}));
        EXPECT_EQ(lead.selection, 0);
        ui::Click(IDOK);
    });
    ASSERT_EQ(result, IDOK);
    ASSERT_EQ(doc->m_takeMedicines.GetCount(), 1);
    EXPECT_EQ(Describe(doc->m_takeMedicines.GetAt(0)),
              DateTime::FromParts(2026, 3, 1, 9, 30, 15).Format() + u"|Ibuprofen|1.00|0|0");
    EXPECT_EQ(RowsOnDisk<TTakeMedicine>(), Rows(doc->m_takeMedicines));
    EXPECT_TRUE(Pending().empty());
    EXPECT_TRUE(hht::ShownMessages().empty());
}

// The measure follows the selection as soon as it changes, before any save.
TEST_F(TakeMedicineDlgTest, ChoosingAnotherMedicationShowsItsMeasureAtOnce) {
    const auto result = Run<CTakeMedicineDlg>([&](CDialog&) {
        ui::SelectText(IDC_MEDICATION, u"Cough syrup");
        EXPECT_EQ(TextOf(IDC_MEASURE), u"ml");
        ui::SelectText(IDC_MEDICATION, u"Aspirin");
        EXPECT_EQ(TextOf(IDC_MEASURE), u"pills");
        EXPECT_EQ(ui::DescribeControl(ui::FindControl(IDC_MEDICATION)).text, u"Aspirin");
        ui::Click(IDOK);
    });
    ASSERT_EQ(result, IDOK);
    EXPECT_EQ(doc->m_takeMedicines.GetAt(0).name, u"Aspirin");
}

// The combo's own search finds the first entry that begins with a name; a medication whose
// name begins another one listed above it must stay the one chosen.
TEST_F(TakeMedicineDlgTest, AMedicationWhoseNameBeginsAnEarlierOneStaysChosen) {
    doc->m_medicines = {};
    AddMedicines({{u"Aspirin Forte", u"tablets"}, {u"Aspirin", u"pills"}});
    const auto result = Run<CTakeMedicineDlg>([&](CDialog&) {
        // Selected by index, because selecting by text would land on "Aspirin Forte", the first
        // entry beginning with "Aspirin".
        ui::Select(IDC_MEDICATION, 1);
        EXPECT_EQ(ui::DescribeControl(ui::FindControl(IDC_MEDICATION)).selection, 1);
        EXPECT_EQ(TextOf(IDC_MEASURE), u"pills");
        ui::Click(IDOK);
    });
    ASSERT_EQ(result, IDOK);
    EXPECT_EQ(doc->m_takeMedicines.GetAt(0).name, u"Aspirin");

    // Reopening the stored "Aspirin" must select index 1, so the stored name is matched whole, not
    // as a prefix.
    const auto edited = Run<CTakeMedicineDlg>([&](CDialog&) {
        EXPECT_EQ(ui::DescribeControl(ui::FindControl(IDC_MEDICATION)).selection, 1);
        EXPECT_EQ(TextOf(IDC_MEASURE), u"pills");
        ui::Click(IDOK);
    }, 0);
    ASSERT_EQ(edited, IDOK);
    EXPECT_EQ(doc->m_takeMedicines.GetAt(0).name, u"Aspirin");
}

// The measure only follows the selection while the quantity is valid. With "0" or "lots", choosing
// another medication shows one prompt and the measure stays "tablets". Once the quantity is 2, it
// switches to "ml".
TEST_F(TakeMedicineDlgTest, AnInvalidQuantityKeepsTheMeasureWhenAnotherMedicationIsChosen) {
    const auto result = Run<CTakeMedicineDlg>([&](CDialog&) {
        for (const char16_t* quantity : {u"0", u"lots"}) {
            hht::ClearShownMessages();
            ui::SetText(IDC_QUANTITY, quantity);
            ui::SelectText(IDC_MEDICATION, u"Cough syrup");
            EXPECT_EQ(hht::ShownMessages().size(), 1u) << Narrow(quantity);
            EXPECT_EQ(TextOf(IDC_MEASURE), u"tablets") << Narrow(quantity);
            // Selection goes back to the first medication so the next pass starts from the same
            // state; the message record is cleared at the top of the loop.
            ui::SelectText(IDC_MEDICATION, u"Ibuprofen");
        }
        ui::SetText(IDC_QUANTITY, u"2");
        ui::SelectText(IDC_MEDICATION, u"Cough syrup");
        EXPECT_EQ(TextOf(IDC_MEASURE), u"ml");
        ui::Click(IDCANCEL);
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(doc->m_takeMedicines.GetCount(), 0);
}

TEST_F(TakeMedicineDlgTest, QuantityBoundsAndItsStoredForm) {
    struct Case {
        const char16_t* entered;
        const char16_t* stored;  // null: refused with the framework's prompt
    };
    // The range is 0.001 to 10000000, inclusive, but the stored form keeps two decimals: 0.001 is
    // stored as "0.00", and 0.005 rounds up to "0.01".
    const Case cases[] = {
        {u"0.001", u"0.00"},
        {u"10000000", u"10000000.00"},
        {u"2.5", u"2.50"},
        {u"0.005", u"0.01"},
        {u"0", nullptr},
        {u"0.0009", nullptr},
        {u"10000000.5", nullptr},
        {u"-1", nullptr},
        {u"two", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.entered));
        hht::ClearShownMessages();
        const int rowsBefore = doc->m_takeMedicines.GetCount();
        const auto result = Save([&] { ui::SetText(IDC_QUANTITY, c.entered); });
        if (c.stored) {
            EXPECT_EQ(result, IDOK);
            ASSERT_EQ(doc->m_takeMedicines.GetCount(), rowsBefore + 1);
            EXPECT_EQ(doc->m_takeMedicines.GetAt(rowsBefore).quantity, c.stored);
        } else {
            EXPECT_EQ(result, IDCANCEL);
            // Refused cases see exactly one prompt and add no row.
            EXPECT_EQ(hht::ShownMessages().size(), 1u);
            EXPECT_EQ(doc->m_takeMedicines.GetCount(), rowsBefore);
        }
    }
    EXPECT_EQ(RowsOnDisk<TTakeMedicine>(), Rows(doc->m_takeMedicines));
}

TEST_F(TakeMedicineDlgTest, EditingSelectsTheStoredMedicationIgnoringCaseOrElseTheFirst) {
    struct Case {
        const char16_t* stored;
        const char16_t* shown;
        const char16_t* measure;
    };
    // The stored name is matched whole and ignoring case, and the list's spelling is saved back. A
    // name with no match shows the first medication, and saving then replaces the stored name with
    // it.
    const Case cases[] = {
        {u"aspirin", u"Aspirin", u"pills"},
        {u"COUGH SYRUP", u"Cough syrup", u"ml"},
        {u"Cough", u"Ibuprofen", u"tablets"},  // the whole name must match
        {u"Paracetamol", u"Ibuprofen", u"tablets"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.stored));
        // Lead index 2 is stored, which the dialog shows as "30 minutes", and quantity "2.50",
        // shown as "2.5".
        const int index = StoreIntake(c.stored, kEightOClock, u"2.50", 0, 2);
        const auto result = Run<CTakeMedicineDlg>([&](CDialog&) {
            EXPECT_EQ(ui::DescribeControl(ui::FindControl(IDC_MEDICATION)).text, c.shown);
            EXPECT_EQ(TextOf(IDC_MEASURE), c.measure);
            EXPECT_EQ(TextOf(IDC_QUANTITY), u"2.5");
            EXPECT_EQ(ui::DescribeControl(ui::FindControl(IDC_BEFORE)).text, u"30 minutes");
            ui::Click(IDOK);
        }, index);
        ASSERT_EQ(result, IDOK);
        EXPECT_EQ(Describe(doc->m_takeMedicines.GetAt(index)),
                  kEightOClock.Format() + u"|" + c.shown + u"|2.50|0|2");
    }
    EXPECT_EQ(RowsOnDisk<TTakeMedicine>(), Rows(doc->m_takeMedicines));
}

// A quantity of 0.001 is stored as 0.00, which reads back as 0 and no longer passes the range:
// the prompt comes while the dialog opens, and Save waits for a valid quantity.
TEST_F(TakeMedicineDlgTest, AStoredQuantityBelowTheRangeIsPromptedAtOpeningAndRefusedOnSave) {
    // "0.00" and "abc" both read back as quantity 0. The range prompt is already shown before the
    // script runs, and the measure stays empty although a known medication is selected.
    for (const char16_t* stored : {u"0.00", u"abc"}) {
        SCOPED_TRACE(Narrow(stored));
        const int index = StoreIntake(u"Aspirin", kEightOClock, stored);
        hht::ClearShownMessages();
        std::vector<std::u16string> atOpening;
        const auto result = Run<CTakeMedicineDlg>([&](CDialog&) {
            atOpening = MessageTexts();
            EXPECT_EQ(TextOf(IDC_QUANTITY), u"0");
            EXPECT_EQ(TextOf(IDC_MEASURE), u"") << "the measure stays empty";
            ui::Click(IDOK);
            EXPECT_TRUE(DialogIsOpen(IDD_TAKEMEDICINE));
            // Two messages in all: the one from opening and the refusal of the first OK.
            EXPECT_EQ(hht::ShownMessages().size(), 2u);
            ui::SetText(IDC_QUANTITY, u"1");
            ui::Click(IDOK);
        }, index);
        EXPECT_EQ(atOpening, std::vector<std::u16string>{u"Enter a number between 0.001 and 10000000."});
        ASSERT_EQ(result, IDOK);
        // After a valid quantity the save writes "1.00" and keeps the stored medication name.
        EXPECT_EQ(doc->m_takeMedicines.GetAt(index).quantity, u"1.00");
        EXPECT_EQ(doc->m_takeMedicines.GetAt(index).name, u"Aspirin");
    }
}

// 08:00 with lead index 1 (15 minutes) schedules the reminder at 07:45. The row stores the index,
// 1, not the minutes.
TEST_F(TakeMedicineDlgTest, FifteenMinutesBeforeEightRemindsAtSevenFortyFive) {
    const auto result = Save([&] {
        SetMoment(kEightOClock);
        ui::SelectText(IDC_MEDICATION, u"Aspirin");
        ui::SetText(IDC_QUANTITY, u"2");
        ui::Check(IDC_REMIND, 1);
        ui::Select(IDC_BEFORE, 1);
    });
    ASSERT_EQ(result, IDOK);
    ASSERT_EQ(doc->m_takeMedicines.GetCount(), 1);
    EXPECT_EQ(Describe(doc->m_takeMedicines.GetAt(0)), kEightOClock.Format() + u"|Aspirin|2.00|1|1");
    EXPECT_EQ(RowsOnDisk<TTakeMedicine>(), Rows(doc->m_takeMedicines));

    const auto pending = Pending();
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending[0].time, "2026-05-04T07:45:00");
    EXPECT_EQ(pending[0].title, u"Take Medication");
    // The title and text are the same ones StoreIntake uses, so a reminder set by the dialog and
    // one set by the tests compare equal.
    EXPECT_EQ(pending[0].text, u"Reminder to take Aspirin\nmedication.");
    // Application name and flags are checked as the reminder service records them for every
    // reminder it sets.
    EXPECT_EQ(pending[0].application, u"Orvane");
    EXPECT_EQ(pending[0].flags, 7u);
}

// The intake's reminder names its medication: once the intake names another one, the former
// reminder must not stay behind, whether or not the new one is to be reminded.
TEST_F(TakeMedicineDlgTest, ChangingTheMedicationWithdrawsTheFormerMedicationsReminder) {
    // Runs once with the reminder kept on and once with it switched off after the change of
    // medication.
    for (int remind : {1, 0}) {
        SCOPED_TRACE(remind ? "still reminded" : "no longer reminded");
        doc->m_takeMedicines = {};
        // Pending reminders from the previous pass are removed so the counts start from zero.
        for (const auto& n : Pending())
            store->Remove(n.handle);
        // A reminder for another medication at the same moment; it must survive, showing that only
        // the edited intake's former reminder is withdrawn.
        ReminderService::SetReminder(u"Take Medication", IntakeReminderText(u"Cough syrup"), kEightOClock, 0);
        const int index = StoreIntake(u"Aspirin", kEightOClock, u"1.00", 1, 0);
        // One unrelated reminder plus Aspirin's own.
        ASSERT_EQ(Pending().size(), 2u);

        ASSERT_EQ(Save([&] {
            EXPECT_EQ(ui::DescribeControl(ui::FindControl(IDC_REMIND)).checked, 1);
            ui::SelectText(IDC_MEDICATION, u"Ibuprofen");
            ui::Check(IDC_REMIND, remind);
        }, index), IDOK);
        EXPECT_EQ(doc->m_takeMedicines.GetAt(index).name, u"Ibuprofen");
        EXPECT_EQ(doc->m_takeMedicines.GetAt(index).remind, remind);

        std::vector<std::u16string> texts;
        for (const auto& n : Pending())
            texts.push_back(*n.text);
        std::vector<std::u16string> expected{IntakeReminderText(u"Cough syrup")};
        if (remind)
            expected.push_back(IntakeReminderText(u"Ibuprofen"));
        // The pass fails if the Aspirin reminder is still pending or the Cough syrup one is gone.
        EXPECT_EQ(texts, expected) << "another medication's reminder stays";
    }
}

TEST_F(TakeMedicineDlgTest, SavingAnIntakeAgainLeavesOneReminder) {
    // Before the intake: a reminder whose moment has passed is not set again unchanged.
    setenv("HANDHELD_NOW", "2026-05-01T12:00:00", 1);
    const int index = StoreIntake(u"Aspirin", kEightOClock, u"1.00", 1, 2);
    // Saved once unchanged, then again with a new quantity; neither save may leave a second
    // reminder.
    ASSERT_EQ(Save([] {}, index), IDOK);
    ASSERT_EQ(Save([] { ui::SetText(IDC_QUANTITY, u"3"); }, index), IDOK);
    unsetenv("HANDHELD_NOW");
    const auto pending = Pending();
    ASSERT_EQ(pending.size(), 1u);
    // 08:00 minus lead index 2 (30 minutes) gives 07:30.
    EXPECT_EQ(pending[0].time, "2026-05-04T07:30:00");
    EXPECT_EQ(doc->m_takeMedicines.GetAt(index).quantity, u"3.00");
}

// A stored lead time the intake does not offer (only a foreign file holds one) shows no lead
// time; it is saved as the exact time, never as an index the lead-time table lacks.
TEST_F(TakeMedicineDlgTest, ALeadTimeTheDialogDoesNotOfferIsSavedAsTheExactTime) {
    // Lead indexes outside the offered 0 to 2, on both sides, including negatives and large
    // values.
    for (int before : {3, 7, 8, -1, 1000}) {
        SCOPED_TRACE(before);
        doc->m_takeMedicines = {};
        for (const auto& n : Pending())
            store->Remove(n.handle);
        const int index = StoreIntake(u"Aspirin", kEightOClock, u"1.00", 1, before);
        // Confirms the odd value really reached the table before the dialog reads it.
        ASSERT_EQ(doc->m_takeMedicines.GetAt(index).before, before);
        ASSERT_EQ(Save([&] {
            EXPECT_EQ(ui::DescribeControl(ui::FindControl(IDC_BEFORE)).selection, -1);
            // The unknown lead time does not disturb the medication lookup; Aspirin still shows
            // "pills".
            EXPECT_EQ(TextOf(IDC_MEASURE), u"pills");
        }, index), IDOK);
        // Saved as index 0, so the reminder falls at the exact moment, 08:00.
        EXPECT_EQ(doc->m_takeMedicines.GetAt(index).before, 0);
        const auto pending = Pending();
        ASSERT_EQ(pending.size(), 1u);
        EXPECT_EQ(pending[0].time, "2026-05-04T08:00:00");
    }
}

// With no medications, OK is refused with a prompt, ending in a space, even with a reminder
// ticked. Nothing is stored, the table file is never created, and no reminder is set.
TEST_F(TakeMedicineDlgTest, WithoutMedicationsSaveAsksToSelectOne) {
    doc->m_medicines = {};
    bool stayedOpen = false;
    const auto result = Run<CTakeMedicineDlg>([&](CDialog&) {
        EXPECT_EQ(TextOf(IDC_MEASURE), u"");
        ui::Check(IDC_REMIND, 1);
        ui::Click(IDOK);
        stayedOpen = DialogIsOpen(IDD_TAKEMEDICINE);
    });
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(result, IDCANCEL);
    ASSERT_EQ(hht::ShownMessages().size(), 1u);
    EXPECT_EQ(hht::ShownMessages()[0].text, u"Please select medication. ");
    EXPECT_EQ(hht::ShownMessages()[0].style, unsigned(MB_OK | MB_ICONSTOP));
    EXPECT_EQ(doc->m_takeMedicines.GetCount(), 0);
    // This test never saved the intakes table, so a file here would mean the refused save still
    // wrote it.
    EXPECT_FALSE(fs::exists(File()));
    EXPECT_TRUE(Pending().empty());
}

// A failed write leaves the table, its file and the reminders as they were, and a retry can
// succeed; only then is the former reminder withdrawn and the new one scheduled.
TEST_F(TakeMedicineDlgTest, AFailedWriteChangesNothingAndSchedulesNoReminder) {
    // A failure in the write step and in the rename step are both covered, each for a new and an
    // edited intake.
    for (faults::Operation op : {faults::Operation::Write, faults::Operation::Rename}) {
        for (bool edit : {false, true}) {
            SCOPED_TRACE(std::to_string(static_cast<int>(op)) + (edit ? " edit" : " new"));
            doc->m_takeMedicines = {};
            for (const auto& n : Pending())
                store->Remove(n.handle);
            // Aspirin's intake and reminder are the starting state. A new intake adds a second row
            // and leaves that reminder; an edit replaces row 0, so it must be withdrawn.
            StoreIntake(u"Aspirin", kEightOClock, u"1.00", 1, 0);
            const auto rowsBefore = Rows(doc->m_takeMedicines);
            const std::string fileBefore = ScratchDevice::ReadText(File());
            const auto pendingBefore = Pending();
            ASSERT_EQ(pendingBefore.size(), 1u);

            bool stayedOpen = false;
            const auto result = Run<CTakeMedicineDlg>([&](CDialog&) {
                ui::SelectText(IDC_MEDICATION, u"Ibuprofen");
                ui::SetText(IDC_QUANTITY, u"4");
                ui::Check(IDC_REMIND, 1);
                ui::Select(IDC_BEFORE, 2);
                // Cleared after the selections so that only messages from the failed save are
                // checked below.
                hht::ClearShownMessages();
                faults::FailNth(op, 1);
                ui::Click(IDOK);
                stayedOpen = DialogIsOpen(IDD_TAKEMEDICINE);
                EXPECT_EQ(Rows(doc->m_takeMedicines), rowsBefore);
                EXPECT_EQ(ScratchDevice::ReadText(File()), fileBefore);
                const auto pending = Pending();
                ASSERT_EQ(pending.size(), 1u) << "nothing scheduled, nothing withdrawn";
                // Same handle: the reminder was neither withdrawn nor replaced while the save
                // failed.
                EXPECT_EQ(pending[0].handle, pendingBefore[0].handle);
                for (const auto& shown : hht::ShownMessages())
                    EXPECT_EQ(shown.text, u"Data cannot be saved.") << "the document's message only";
                EXPECT_EQ(TextOf(IDC_QUANTITY), u"4");
                ui::Click(IDOK);  // the user tries again
            }, edit ? 0 : -1);
            EXPECT_TRUE(stayedOpen);
            EXPECT_EQ(result, IDOK);
            EXPECT_EQ(doc->m_takeMedicines.GetCount(), edit ? 1 : 2);
            EXPECT_EQ(RowsOnDisk<TTakeMedicine>(), Rows(doc->m_takeMedicines));

            std::vector<std::u16string> texts;
            for (const auto& n : Pending())
                texts.push_back(*n.text);
            std::vector<std::u16string> expected;
            // Order matters: the remaining Aspirin reminder, if any, comes before the new
            // Ibuprofen one.
            if (!edit)
                expected.push_back(IntakeReminderText(u"Aspirin"));  // the other intake's
            expected.push_back(IntakeReminderText(u"Ibuprofen"));
            EXPECT_EQ(texts, expected);
        }
    }
}

// Any nonzero flag in a file means a reminder is set: the box opens ticked, and the save keeps
// a reminder.
TEST_F(TakeMedicineDlgTest, AnyNonzeroRemindFlagOpensTicked) {
    // Any nonzero flag, including negative ones, must open with the box ticked.
    for (int remind : {1, 3, -1}) {
        SCOPED_TRACE(remind);
        const int index = StoreIntake(u"Aspirin", kEightOClock, u"1.00", 0, 1);
        // Changed only in memory after the save, so the file and the reminders still reflect
        // remind 0, and the dialog reads the in-memory value.
        doc->m_takeMedicines.GetAt(index).remind = remind;
        int ticked = -1;
        // Cancelled, so nothing is saved; only the box's state at opening is checked.
        Run<CTakeMedicineDlg>([&](CDialog&) {
            ticked = ui::DescribeControl(ui::FindControl(IDC_REMIND)).checked;
            ui::Click(IDCANCEL);
        }, index);
        EXPECT_EQ(ticked, 1);
    }
}
