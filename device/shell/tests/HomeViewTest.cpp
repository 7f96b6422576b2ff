// The program's frame and home view run in-process on a scratch device: which commands can be
// chosen, the checks before the dialogs, the About box, the four reports with their texts and
// sorting, Edit, Delete and Close.
#include <gtest/gtest.h>

#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <unistd.h>

#include "device/entry/ReminderService.h"
#include "device/entry/VisitDoctorDlg.h"
#include "device/resources/ResourceIds.h"
#include "device/shell/MainFrm.h"
#include "device/shell/VestaApp.h"
#include "device/shell/VestaView.h"
#include "device/store/TableFile.h"
#include "device/store/VestaDoc.h"
#include "device/testing/ScratchDevice.h"
#include "platform/core/DeviceFiles.h"
#include "platform/core/FaultInjection.h"
#include "platform/core/Text.h"
#include "platform/framework/base/MessageBox.h"
#include "platform/framework/qt/Dialog.h"
#include "platform/framework/qt/Interaction.h"
#include "platform/framework/qt/Resources.h"
#include "platform/framework/qt/Testing.h"
#include "platform/framework/qt/WindowImpl.h"
#include "platform/notify/NotificationStore.h"
#include "platform/notify/UserNotifications.h"

using namespace handheld;
namespace fs = std::filesystem;
namespace hht = handheld::testing;

namespace {

using Rows = std::vector<std::vector<std::u16string>>;

// Every moment in these tests falls on one fixed month and year at a full hour, so the value
// stored in a table and the text expected in a report row (`At(...).Format()`) come from the same
// helper and cannot drift apart.
DateTime At(int day, int hour) { return DateTime::FromParts(2026, 3, day, hour, 0, 0); }

// Reads the whole file as raw bytes. A file that cannot be opened gives an empty stream range and
// so an empty string. The tests compare the data file byte for byte before and after a delete.
std::string FileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Looks up and describes the report list afresh on every call. A `ControlState` kept in a variable
// is a snapshot: after any click or command it must be taken again to see the change.
ui::ControlState ReportList() { return ui::DescribeControl(ui::FindControl(IDC_REPORTLIST)); }

// Column 1 of the list, top to bottom.
std::vector<std::u16string> ValueColumn() {
    std::vector<std::u16string> values;
    // A row with fewer than two cells yields "?", so a malformed row shows up as a mismatch in the
    // expected texts instead of an out-of-range access.
    for (const auto& row : ReportList().rows)
        values.push_back(row.size() > 1 ? row[1] : u"?");
    return values;
}

// Copies the literals into a vector so that expected columns and message lists can be written
// inline and compared with `==` against `ValueColumn`, `ShownTexts` or the list's headings.
std::vector<std::u16string> Texts(std::initializer_list<const char16_t*> texts) {
    return std::vector<std::u16string>(texts.begin(), texts.end());
}

// The list's column headings, as a person taps them: the list starts at the top of the
// client area (below the 26-pixel navigation bar); a tap lands on the shown part of the
// heading (columns are as wide as their texts, and the list scrolls sideways).
void TapHeading(int column) {
    const ui::ControlState list = ReportList();
    ASSERT_GT(list.columnWidths.size(), std::size_t(column));
    // The heading's left edge is the list's left edge plus the widths of all earlier columns. For
    // example, with `rect.left` 0 and widths 130 and 150, column 1 starts at 130.
    int left = list.rect.left;
    for (int c = 0; c < column; ++c)
        left += list.columnWidths[std::size_t(c)];
    // The right end is clipped to two pixels inside the list's right edge. A column wider than the
    // shown list is then tapped in the middle of its visible part. With `rect.right` 240, column 1
    // spans 130 to min(280, 238) = 238, and the tap lands at x 184.
    const int right = std::min(left + list.columnWidths[std::size_t(column)], int(list.rect.right) - 2);
    // If the column begins at or past the visible edge, no part of its heading can be tapped, so
    // the test stops here instead of tapping some other column.
    ASSERT_LT(left, right) << "heading " << column << " is out of sight";
    // y 34 is eight pixels below the 26-pixel bar, inside the heading row. A non-empty return
    // means the tap could not be delivered.
    ASSERT_EQ(ui::Tap((left + right) / 2, 34), "");
}

// Sets LC_ALL while alive and puts it back afterwards.
class ScopedLocale {
public:
    // `had` is kept apart from `saved` because the saved text alone cannot tell an unset variable
    // from one that was set. The value is read before `setenv` overwrites it (the last argument 1
    // forces the overwrite).
    explicit ScopedLocale(const char* name) {
        if (const char* previous = std::getenv("LC_ALL"))
            saved = previous;
        had = std::getenv("LC_ALL") != nullptr;
        setenv("LC_ALL", name, 1);
    }
    // Puts back exactly the earlier state: the old value if there was one, otherwise no `LC_ALL`
    // at all. A test that changes the locale then leaves no trace for the next test.
    ~ScopedLocale() {
        if (had)
            setenv("LC_ALL", saved.c_str(), 1);
        else
            unsetenv("LC_ALL");
    }

private:
    std::string saved;
    bool had = false;
};

// The home screen counts as shown only when both hold: the report list is hidden and the New
// Appointment button is visible. A screen with neither visible is not taken for home.
bool HomeScreenShown() {
    return !ReportList().visible && ui::DescribeControl(ui::FindControl(IDC_NEWAPPOINTMENT)).visible;
}

}  // namespace

// Each test gets a fresh application on its own scratch device. The member order matters here:
// `device` is declared first, so it is built before the application and destroyed after it, and
// `root` refers to its path.
class HomeViewTest : public ::testing::Test {
protected:
    // The platform is started once for the whole suite. Each test then builds and tears down its
    // own application on top of it.
    static void SetUpTestSuite() { hht::StartPlatformForTesting(); }

    void SetUp() override {
        // Clears scripted message-box answers and the record of shown messages before the
        // application starts. Every test's message counts therefore begin at zero and no answer
        // carries over from an earlier test.
        hht::AnswerMessageBoxes({});
        hht::ClearShownMessages();
        app = std::make_unique<CVestaApp>();
        ASSERT_TRUE(app->InitInstance());
        // `Settle` lets the startup work run before the frame and its active view are looked up.
        // Each cast is asserted, so a test never runs against a missing frame, view or document.
        ui::Settle();
        frame = dynamic_cast<CMainFrame*>(app->m_pMainWnd);
        ASSERT_NE(frame, nullptr);
        view = dynamic_cast<CVestaView*>(frame->GetActiveView());
        ASSERT_NE(view, nullptr);
        doc = app->GetDocument();
        ASSERT_NE(doc, nullptr);
        // The test opens the notification store at the same default path the application uses. It
        // reads the reminders the program sets or withdraws without going through the program.
        store = NotificationStore::Open(NotificationStore::DefaultPath());
        ASSERT_TRUE(store);
    }

    void TearDown() override {
        // The store is released first, then the application. The scratch device goes last as the
        // fixture's first member.
        store.reset();
        app.reset();
    }

    // Adds the doctor to the in-memory table only, without saving. This is enough for the Visit
    // Doctor and New Appointment checks, which look at the table.
    void AddDoctor(const char16_t* name) {
        TDoctor doctor;
        doctor.name = name;
        doc->m_doctors.Append(doctor);
    }

    // A visit as an earlier save left it: in the table and the file, its reminder pending.
    void StoreVisit(const char16_t* doctor, DateTime moment, bool remind = false) {
        // `before` is fixed at 3 for every stored visit. The table is written at once through
        // `SaveVisitDoctors`, so the file holds the row before any delete is tried.
        TVisitDoctor visit;
        visit.doctor = doctor;
        visit.date = moment;
        visit.remind = remind ? 1 : 0;
        visit.before = 3;
        doc->m_visitDoctors.Append(visit);
        ASSERT_TRUE(doc->SaveVisitDoctors());
        // The reminder uses the visit's own title and text. `PendingTexts` can then be matched
        // against `GetReminderText` of the row that should remain.
        if (remind) {
            std::u16string text;
            visit.GetReminderText(text);
            ReminderService::SetReminder(visit.GetReminderTitle(), text, moment, 60);
        }
    }

    // Appends to memory only, without saving. Unlike visits and intakes, the reading keeps its
    // moment as formatted text, so the reports must read that text back as a moment to sort by
    // date.
    void AddBloodPressure(DateTime moment, const char16_t* systolic, const char16_t* diastolic, const char16_t* pulse) {
        TBloodPressure reading;
        reading.date = moment.Format();
        reading.asystolic = systolic;  // the entry dialog's crosswise fields
        reading.systolic = diastolic;
        reading.pulse = pulse;
        doc->m_bloodPressures.Append(reading);
    }

    // The moment is stored as formatted text, and the value is kept exactly as given. The report
    // copies the value unchanged and only adds the unit letter and the type.
    void AddTemperature(DateTime moment, const char16_t* value, const char16_t* type) {
        TCheckTemperature check;
        check.checkdate = moment.Format();
        check.value = value;
        check.type = type;
        doc->m_checkTemperatures.Append(check);
    }

    // The intake keeps a real moment and is added in memory only. The delete tests save the table
    // themselves when the file matters.
    void AddIntake(DateTime moment, const char16_t* name, const char16_t* quantity) {
        TTakeMedicine intake;
        intake.date = moment;
        intake.name = name;
        intake.quantity = quantity;
        doc->m_takeMedicines.Append(intake);
    }

    // Collects the text of every stored notification whose status is not signalled, in the store's
    // own order. A notification without text counts as an empty string, so it still adds to the
    // count.
    std::vector<std::u16string> PendingTexts() {
        std::vector<StoredNotification> all;
        store->All(all);
        std::vector<std::u16string> texts;
        for (const auto& n : all)
            if (n.status != CNS_SIGNALLED)
                texts.push_back(n.text.value_or(u""));
        return texts;
    }

    // Collects the texts of the message boxes shown since the last clear, in the order they
    // appeared. A test can then check both which messages came and that none came twice.
    std::vector<std::u16string> ShownTexts() {
        std::vector<std::u16string> texts;
        for (const auto& shown : hht::ShownMessages())
            texts.push_back(shown.text);
        return texts;
    }

    // The visits data file under the scratch root. The failed-delete test compares its bytes
    // before and after.
    fs::path VisitsFile() const { return root / "Program Files" / "Heronway" / "VisitDoctors.dat"; }

    ScratchDevice device{"shell"};
    const fs::path& root = device.root;
    std::unique_ptr<CVestaApp> app;
    CMainFrame* frame = nullptr;
    CVestaView* view = nullptr;
    CVestaDoc* doc = nullptr;
    std::unique_ptr<NotificationStore> store;
};

TEST_F(HomeViewTest, OnlyAboutExitVisitDoctorAppointmentsAndDoctorsCanBeChosen) {
    struct Item {
        const char16_t* menu;
        const char16_t* item;
        UINT id;
        bool available;
    };
    // Thirteen commands, of which exactly five are available: About, Exit, Visit Doctor, View
    // Appointments and Doctors.
    const Item items[] = {
        {u"File", u"About ...", ID_APP_ABOUT, true},
        {u"File", u"Exit", ID_APP_EXIT, true},
        {u"Features", u"Check Blood Pressure ...", ID_FEATURES_CHECKBLOODPRESSURE, false},
        {u"Features", u"Check Temperature ...", ID_FEATURES_CHECKTEMPERATURE, false},
        {u"Features", u"Visit Doctor ...", ID_FEATURES_VISITDOCTOR, true},
        {u"Features", u"Take Medication ...", ID_FEATURES_TAKEMEDICATION, false},
        {u"Reports", u"View Blood Pressure", ID_REPORTS_VIEWBLOODPRESSURE, false},
        {u"Reports", u"View Temperature", ID_REPORTS_VIEWTEMPERATURE, false},
        {u"Reports", u"View Appointments", ID_REPORTS_VIEWAPPOINTMENTS, true},
        {u"Reports", u"Medication Schedule", ID_REPORTS_MEDICATIONSCHEDULE, false},
        {u"Database", u"Doctors ...", ID_DATABASE_DOCTORS, true},
        {u"Database", u"Medications ...", ID_DATABASE_MEDICATIONS, false},
        {u"Database", u"Measures ...", ID_DATABASE_MEASURES, false},
    };
    // Data never changes availability: the same answers with every table filled.
    for (bool filled : {false, true}) {
        // The second pass fills every table once. An answer that changed with the data would fail
        // on this pass with " filled" in the message.
        if (filled) {
            AddDoctor(u"Dr Adams");
            doc->m_medicines.Append(TMedicine{});
            AddBloodPressure(At(1, 9), u"120", u"80", u"70");
            AddTemperature(At(1, 9), u"36.60", u"oral");
            AddIntake(At(1, 9), u"Aspirin", u"1.00");
        }
        for (const Item& item : items)
            EXPECT_EQ(frame->IsCommandEnabled(item.id), item.available) << item.id << (filled ? " filled" : "");
    }
    // A greyed item exists under its exact text and does nothing when chosen.
    for (const Item& item : items) {
        // Choosing an available item would open a dialog with no script to end it, so only the
        // greyed items are chosen.
        if (item.available)
            continue;
        // An empty return means the item exists under exactly this menu text. The checks after the
        // loop then show that choosing it did nothing.
        EXPECT_EQ(ui::ChooseMenu(item.menu, item.item), "") << item.id;
    }
    // No message, still the home screen and the view still active: none of the greyed choices
    // showed a warning, opened a report or left a dialog up.
    EXPECT_TRUE(hht::ShownMessages().empty());
    EXPECT_TRUE(HomeScreenShown());
    EXPECT_EQ(ui::DescribeActiveWindow().kind, "view");
}

// The full edition's Plan Medication is no part of the standard edition: the menu shown has
// no such item, menu 128's Features holds its four items only, and the command is handled by
// no one.
TEST_F(HomeViewTest, TheStandardEditionHasNoPlanMedication) {
    // `popups.at(1)` is the menu's second popup, Features. It throws if the template has fewer
    // popups.
    const MenuTemplate* menu = FindMenu(IDR_MAINFRAME);
    ASSERT_NE(menu, nullptr);
    std::vector<std::u16string> features;
    for (const MenuItemTemplate& item : menu->popups.at(1).items)
        features.push_back(item.text);
    EXPECT_EQ(features, (std::vector<std::u16string>{u"Check Blood Pressure ...", u"Check Temperature ...",
                                                     u"Visit Doctor ...", u"Take Medication ..."}));
    // Choosing a missing item returns an error text instead of an empty string. That is how the
    // menu shown is known to lack the item.
    EXPECT_EQ(ui::ChooseMenu(u"Features", u"Plan Medication ..."), "menu Features has no item Plan Medication ...");
    EXPECT_FALSE(frame->IsCommandEnabled(ID_FEATURES_PLANMEDICATION));
    // A medication is added, so a missing-medications check cannot be why the command does
    // nothing.
    doc->m_medicines.Append(TMedicine{});
    hht::RunNextModal([](CDialog& dialog) { dialog.EndDialog(IDCANCEL); });
    // The cancel script is armed before the command is sent. If any dialog opened it would use the
    // script, so a script still pending proves nothing opened.
    ui::SendCommand(ID_FEATURES_PLANMEDICATION);
    EXPECT_TRUE(hht::ModalScriptPending()) << "a dialog opened";
    // The About box uses up the armed script, so no pending script is left at the end of the test.
    EXPECT_EQ(ui::ChooseMenu(u"File", u"About ..."), "");  // the script ends the About box instead
    EXPECT_FALSE(hht::ModalScriptPending());
}

TEST_F(HomeViewTest, VisitDoctorAndNewAppointmentAskForDoctorsFirst) {
    bool opened = false;
    // `opened` becomes true only when the modal that runs is the visit dialog. Any other dialog
    // leaves it false.
    hht::RunNextModal([&](CDialog& dialog) { opened = dialog.GetTemplateId() == IDD_VISITDOCTOR; });
    EXPECT_EQ(ui::ChooseMenu(u"Features", u"Visit Doctor ..."), "");
    EXPECT_EQ(ui::Click(IDC_NEWAPPOINTMENT), "");
    // The menu item and the button each show the same warning once. Both carry the same style and
    // caption, and the script left pending shows that neither opened a dialog.
    ASSERT_EQ(hht::ShownMessages().size(), 2u);
    for (const auto& shown : hht::ShownMessages()) {
        EXPECT_EQ(shown.text, u"Please define doctors first.");
        EXPECT_EQ(shown.style, 0x30u);
        EXPECT_EQ(shown.caption, u"Heronway");
    }
    EXPECT_TRUE(hht::ModalScriptPending()) << "no dialog opened";

    // The doctor is added in memory only. The count staying at 2 after the click shows that no new
    // warning came with the dialog.
    AddDoctor(u"Dr Adams");
    EXPECT_EQ(ui::Click(IDC_NEWAPPOINTMENT), "");
    EXPECT_TRUE(opened) << "with a doctor the button opens the visit dialog";
    EXPECT_EQ(hht::ShownMessages().size(), 2u);
}

TEST_F(HomeViewTest, TakeMedicationAsksForMedicationsFirst) {
    // With no medication defined, the command warns once and opens nothing.
    EXPECT_EQ(ui::SendCommand(ID_FEATURES_TAKEMEDICATION), "");
    ASSERT_EQ(ShownTexts(), Texts({u"Please define medications first."}));
    EXPECT_EQ(hht::ShownMessages()[0].style, 0x30u);
    // After one medication is added, the same command opens the intake dialog and the message
    // count stays at one.
    doc->m_medicines.Append(TMedicine{});
    UINT opened = 0;
    hht::RunNextModal([&](CDialog& dialog) { opened = dialog.GetTemplateId(); });
    EXPECT_EQ(ui::SendCommand(ID_FEATURES_TAKEMEDICATION), "");
    EXPECT_EQ(hht::ShownMessages().size(), 1u);
    EXPECT_EQ(opened, static_cast<UINT>(IDD_TAKEMEDICINE));
}

// The switched-off commands are greyed in the menus, but each still runs its dialog when it
// is sent, as the program's own handlers would.
TEST_F(HomeViewTest, SwitchedOffCommandsStillRunTheirDialogs) {
    // A medication is defined, so Take Medication gets past its check and reaches its dialog.
    doc->m_medicines.Append(TMedicine{});
    const std::pair<UINT, UINT> cases[] = {
        {ID_FEATURES_CHECKBLOODPRESSURE, IDD_BLOODPRESSURE}, {ID_FEATURES_CHECKTEMPERATURE, IDD_CHECKTEMPERATURE},
        {ID_FEATURES_TAKEMEDICATION, IDD_TAKEMEDICINE},      {ID_DATABASE_MEDICATIONS, IDD_MEDICATIONLIST},
        {ID_DATABASE_MEASURES, IDD_MEASURELIST},
    };
    // Each command is sent directly, past the greyed menu. The armed script records which template
    // the opened dialog has, and a zero left in `opened` means no dialog ran.
    for (const auto& [command, dialogId] : cases) {
        UINT opened = 0;
        hht::RunNextModal([&](CDialog& dialog) { opened = dialog.GetTemplateId(); });
        EXPECT_EQ(ui::SendCommand(command), "") << command;
        EXPECT_EQ(opened, dialogId) << command;
    }
}

// Edit opens the report's own entry dialog on the selected row.
TEST_F(HomeViewTest, EditOpensEachReportsEntryDialogOnTheSelectedRow) {
    // One row in each of the four tables, all at the same moment. Row 0 of every report then
    // exists and can be selected before Edit.
    AddBloodPressure(At(3, 8), u"120", u"80", u"66");
    AddTemperature(At(3, 8), u"36.60", u"oral");
    StoreVisit(u"Dr Adams", At(3, 8));
    AddIntake(At(3, 8), u"Aspirin", u"1.50");
    const std::pair<UINT, UINT> cases[] = {
        {ID_REPORTS_VIEWBLOODPRESSURE, IDD_BLOODPRESSURE}, {ID_REPORTS_VIEWTEMPERATURE, IDD_CHECKTEMPERATURE},
        {ID_REPORTS_VIEWAPPOINTMENTS, IDD_VISITDOCTOR},     {ID_REPORTS_MEDICATIONSCHEDULE, IDD_TAKEMEDICINE},
    };
    for (const auto& [report, dialogId] : cases) {
        // The report is shown and its first row selected before the script is armed. Only the
        // dialog opened by Edit can use the script.
        EXPECT_EQ(ui::SendCommand(report), "");
        EXPECT_EQ(ui::Select(IDC_REPORTLIST, 0), "");
        UINT opened = 0;
        hht::RunNextModal([&](CDialog& dialog) { opened = dialog.GetTemplateId(); });
        EXPECT_EQ(ui::Click(IDC_EDIT), "");
        EXPECT_EQ(opened, dialogId) << report;
    }
}

// A reading saved with OK rebuilds a blood-pressure or temperature report on show, either of
// them; Cancel rebuilds nothing.
TEST_F(HomeViewTest, ANewReadingRebuildsTheDiaryReportOnShowButCancelDoesNot) {
    // The temperature report starts with one row. The second reading goes into the table behind
    // its back, so the row count tells whether the report was rebuilt.
    AddTemperature(At(3, 8), u"36.60", u"oral");
    EXPECT_EQ(ui::SendCommand(ID_REPORTS_VIEWTEMPERATURE), "");
    AddTemperature(At(4, 8), u"37.00", u"oral");  // in the table, not yet in the report

    // A cancelled blood-pressure entry leaves the shown temperature report at its single row.
    hht::RunNextModal([](CDialog& dialog) { dialog.EndDialog(IDCANCEL); });
    EXPECT_EQ(ui::SendCommand(ID_FEATURES_CHECKBLOODPRESSURE), "");
    EXPECT_EQ(ReportList().rows.size(), 1u);

    // OK with the three fields filled saves one blood-pressure reading. The shown temperature
    // report then rebuilds and picks up the reading added behind its back, giving two rows.
    hht::RunNextModal([](CDialog& dialog) {
        ui::SetText(IDC_SYSTOLIC, u"120");
        ui::SetText(IDC_DIASTOLIC, u"80");
        ui::SetText(IDC_PULSE, u"70");
        dialog.OnOK();
    });
    EXPECT_EQ(ui::SendCommand(ID_FEATURES_CHECKBLOODPRESSURE), "");
    EXPECT_EQ(doc->m_bloodPressures.GetCount(), 1);
    EXPECT_EQ(ReportList().rows.size(), 2u);
}

TEST_F(HomeViewTest, DoctorsOpensTheDoctorList) {
    UINT opened = 0;
    hht::RunNextModal([&](CDialog& dialog) { opened = dialog.GetTemplateId(); });
    EXPECT_EQ(ui::ChooseMenu(u"Database", u"Doctors ..."), "");
    EXPECT_EQ(opened, static_cast<UINT>(IDD_DOCTORLIST));
}

// The standard edition's About box is the handheld's, with one line below it saying where the
// greyed diary commands are to be had.
TEST_F(HomeViewTest, TheAboutBoxShowsIconNameAndVersionAndClosesWithOk) {
    // The script captures the window while the About box is up and closes it with OK. The checks
    // after the menu choice run on that snapshot.
    ui::WindowState about;
    hht::RunNextModal([&](CDialog&) {
        about = ui::DescribeActiveWindow();
        EXPECT_EQ(ui::PressOk(), "");
    });
    EXPECT_EQ(ui::ChooseMenu(u"File", u"About ..."), "");
    EXPECT_EQ(about.kind, "dialog");
    EXPECT_EQ(about.id, static_cast<UINT>(IDD_ABOUTBOX));
    EXPECT_EQ(about.caption, u"Heronway");
    // Four controls in order: icon, name, version, notice. The index checks below depend on that
    // order.
    ASSERT_EQ(about.controls.size(), 4u);
    EXPECT_EQ(about.controls[1].text, u"Heronway");
    EXPECT_EQ(about.controls[2].text, u"Version 1.0");
    EXPECT_LT(about.controls[0].rect.right, about.controls[1].rect.left) << "the icon at the left";
    const auto& note = about.controls[3];
    EXPECT_EQ(note.text, u"Blood pressure, temperature and medication are in the full edition (heronway-full).");
    EXPECT_TRUE(note.visible);
    EXPECT_LE(about.controls[2].rect.bottom, note.rect.top) << "the notice below the version";
    // None of the controls is a button, yet `PressOk` closes the box. Afterwards the view is
    // active again.
    for (const auto& control : about.controls)
        EXPECT_NE(control.className, u"button") << "no button of its own";
    EXPECT_EQ(ui::DescribeActiveWindow().kind, "view");
}

TEST_F(HomeViewTest, AReportOfAnEmptyTableSaysSoAndKeepsTheScreen) {
    struct Case {
        UINT command;
        const char16_t* message;
    };
    // The expected texts are kept exactly as the program shows them, spelling included.
    const Case cases[] = {
        {ID_REPORTS_VIEWBLOODPRESSURE, u"There are no blood pressure entered."},
        {ID_REPORTS_VIEWTEMPERATURE, u"There are no temperature measure entered."},
        {ID_REPORTS_VIEWAPPOINTMENTS, u"There are no appointnments defined."},
        {ID_REPORTS_MEDICATIONSCHEDULE, u"There are no medications to take. Please define first."},
    };
    for (const Case& c : cases) {
        // The record is cleared for each case, so exactly one message must come from each command.
        hht::ClearShownMessages();
        EXPECT_EQ(ui::SendCommand(c.command), "");
        ASSERT_EQ(hht::ShownMessages().size(), 1u) << c.command;
        EXPECT_EQ(hht::ShownMessages()[0].text, c.message);
        EXPECT_EQ(hht::ShownMessages()[0].style, 0x30u);
        EXPECT_TRUE(HomeScreenShown()) << c.command;
        // Mode 0 shows that no report was entered; an empty table does not set the report mode.
        EXPECT_EQ(view->GetReportMode(), 0);
    }
    // A report on screen stays when another report's table is empty.
    StoreVisit(u"Dr Adams", At(2, 9));
    EXPECT_EQ(ui::SendCommand(ID_REPORTS_VIEWAPPOINTMENTS), "");
    EXPECT_EQ(ui::SendCommand(ID_REPORTS_VIEWBLOODPRESSURE), "");
    EXPECT_EQ(view->GetReportMode(), kAppointmentReport);
    EXPECT_EQ(ValueColumn(), Texts({u"Dr Adams"}));
}

TEST_F(HomeViewTest, EachReportListsItsTableWithItsColumns) {
    // One row per table, all at the same moment, so every report's single row carries the same
    // date text.
    AddBloodPressure(At(3, 8), u"120", u"80", u"66");
    AddTemperature(At(3, 8), u"36.60", u"oral");
    StoreVisit(u"Dr Adams", At(3, 8));
    AddIntake(At(3, 8), u"Aspirin", u"1.50");
    struct Case {
        UINT command;
        int mode;
        const char16_t* title;
        const char16_t* value;
    };
    const Case cases[] = {
        {ID_REPORTS_VIEWBLOODPRESSURE, kBloodPressureReport, u"S/D/P", u"120/80/66"},
        {ID_REPORTS_VIEWTEMPERATURE, kTemperatureReport, u"Value/Type", u"36.60\u00B0C/oral"},
        {ID_REPORTS_VIEWAPPOINTMENTS, kAppointmentReport, u"Name", u"Dr Adams"},
        {ID_REPORTS_MEDICATIONSCHEDULE, kMedicationReport, u"Medication/Measure", u"Aspirin/1.50"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ui::SendCommand(c.command), "");
        EXPECT_EQ(view->GetReportMode(), c.mode);
        const ui::ControlState list = ReportList();
        EXPECT_TRUE(list.visible);
        // Every report has exactly two columns, date and time first. Only the second heading and
        // the cell text differ: the temperature cell adds the degree sign and unit letter, and
        // blood pressure joins three fields with slashes.
        EXPECT_EQ(list.columns, Texts({u"Date/Time", c.title}));
        EXPECT_EQ(list.rows, (Rows{{At(3, 8).Format(), c.value}})) << c.mode;
        // While a report shows, Edit, Delete and Close are visible and New Appointment is hidden.
        for (UINT id : {IDC_EDIT, IDC_DELETE, IDC_CLOSE})
            EXPECT_TRUE(ui::DescribeControl(ui::FindControl(id)).visible) << id;
        EXPECT_FALSE(ui::DescribeControl(ui::FindControl(IDC_NEWAPPOINTMENT)).visible);
    }
    // Close goes home and keeps the report's mode.
    EXPECT_EQ(ui::Click(IDC_CLOSE), "");
    EXPECT_TRUE(HomeScreenShown());
    EXPECT_EQ(view->GetReportMode(), kMedicationReport);
}

// The keyboard on the view: Enter presses the focused button of the home screen as Space
// does; Esc on a report goes back to the home screen, and on the home screen does nothing.
TEST_F(HomeViewTest, EnterPressesTheFocusedHomeButtonAndEscClosesAReport) {
    // A doctor is defined, so the New Appointment button opens the visit dialog instead of
    // warning.
    AddDoctor(u"Dr Adams");
    for (const char16_t* key : {u"Return", u"Enter", u"Space"}) {
        SCOPED_TRACE(Utf16ToUtf8(key));
        bool opened = false;
        hht::RunNextModal([&](CDialog& dialog) { opened = dialog.GetTemplateId() == IDD_VISITDOCTOR; });
        ui::FindControl(IDC_NEWAPPOINTMENT)->widget->setFocus();
        // Each key is pressed with the button focused. A script no longer pending shows that one
        // key press opened exactly one dialog.
        EXPECT_EQ(ui::PressKeys(key), "");
        EXPECT_TRUE(opened);
        EXPECT_FALSE(hht::ModalScriptPending());
    }
    StoreVisit(u"Dr Adams", At(3, 8));
    // Escape is tried with each of three controls of the report focused. The report is shown again
    // before each try because the previous Escape went home.
    for (UINT focused : {UINT(IDC_REPORTLIST), UINT(IDC_CLOSE), UINT(IDC_EDIT)}) {
        SCOPED_TRACE(focused);
        EXPECT_EQ(ui::SendCommand(ID_REPORTS_VIEWAPPOINTMENTS), "");
        ASSERT_FALSE(HomeScreenShown());
        ui::FindControl(focused)->widget->setFocus();
        EXPECT_EQ(ui::PressKeys(u"Escape"), "");
        EXPECT_TRUE(HomeScreenShown());
    }
    // Escape on the home screen changes nothing: home still shows, no message appears and the main
    // window remains.
    EXPECT_EQ(ui::PressKeys(u"Escape"), "");
    EXPECT_TRUE(HomeScreenShown());
    EXPECT_TRUE(hht::ShownMessages().empty()) << "Esc at home says nothing";
    EXPECT_TRUE(app->m_pMainWnd) << "nor ends the program";
}

// The report list lies over the switched-off picture buttons, which the program never hides:
// a tap where both are takes the list's row.
TEST_F(HomeViewTest, TheReportListLiesOverThePictureButtons) {
    // Fourteen visits give the list enough rows to reach the button's middle, so the tap can land
    // on a row.
    for (int day = 1; day <= 14; ++day)
        StoreVisit(u"Dr Adams", At(day, 9));
    EXPECT_EQ(ui::SendCommand(ID_REPORTS_VIEWAPPOINTMENTS), "");
    const ui::ControlState button = ui::DescribeControl(ui::FindControl(IDC_CHECKTEMPERATURE));
    EXPECT_TRUE(button.visible);
    const RECT& r = button.rect;
    // The tap goes to the middle of the button, which stays visible under the list. A selection of
    // 0 or more shows that the list received the tap.
    EXPECT_EQ(ui::Tap((r.left + r.right) / 2, (r.top + r.bottom) / 2), "");
    EXPECT_GE(ReportList().selection, 0);
}

// Both limits are Celsius; just outside them, Fahrenheit. The number only picks the letter.
TEST_F(HomeViewTest, TemperaturesFrom32To42ReadAsCelsius) {
    struct Case {
        const char16_t* value;
        const char16_t* cell;
    };
    const Case cases[] = {
        {u"32", u"32\u00B0C/oral"},       {u"42", u"42\u00B0C/oral"},
        {u"42.01", u"42.01\u00B0F/oral"}, {u"31.99", u"31.99\u00B0F/oral"},
        {u"98.60", u"98.60\u00B0F/oral"}, {u"  37.5", u"  37.5\u00B0C/oral"},
        {u"36.6abc", u"36.6abc\u00B0C/oral"}, {u"warm", u"warm\u00B0F/oral"},
    };
    // `TemperatureCell` is called directly on a bare record, so these cases do not depend on the
    // report or its sorting.
    for (const Case& c : cases) {
        TCheckTemperature check;
        check.value = c.value;
        check.type = u"oral";
        EXPECT_EQ(TemperatureCell(check), c.cell);
    }
    // In a built report the type follows the slash as given. An empty type leaves the cell ending
    // in a slash.
    AddTemperature(At(1, 9), u"42", u"rectal");
    AddTemperature(At(2, 9), u"42.01", u"");
    EXPECT_EQ(ui::SendCommand(ID_REPORTS_VIEWTEMPERATURE), "");
    EXPECT_EQ(ValueColumn(), Texts({u"42\u00B0C/rectal", u"42.01\u00B0F/"}));
}

TEST_F(HomeViewTest, SortingFollowsTheHeadingsAndTheStateOutlivesTheReport) {
    // The visits are stored out of time order, so a report that merely kept table order would fail
    // the first check.
    StoreVisit(u"Dr Carter", At(5, 10));
    StoreVisit(u"Dr Adams", At(1, 9));
    StoreVisit(u"Dr Brown", At(9, 8));
    AddBloodPressure(At(3, 9), u"130", u"85", u"70");  // table order: 3rd, 1st, 2nd of March
    AddBloodPressure(At(1, 9), u"120", u"80", u"60");
    AddBloodPressure(At(2, 9), u"125", u"82", u"65");
    AddTemperature(At(1, 9), u"98.60", u"oral");
    AddTemperature(At(2, 9), u"36.60", u"oral");
    AddTemperature(At(3, 9), u"100.4", u"oral");
    AddIntake(At(4, 9), u"Zinc", u"1.00");
    AddIntake(At(2, 9), u"Aspirin", u"2.00");

    EXPECT_EQ(ui::SendCommand(ID_REPORTS_VIEWAPPOINTMENTS), "");
    // The first build sorts by date ascending. The first tap on the same heading reverses it, and
    // a second tap restores it.
    EXPECT_EQ(ValueColumn(), Texts({u"Dr Adams", u"Dr Carter", u"Dr Brown"})) << "oldest first";
    TapHeading(0);
    EXPECT_EQ(ValueColumn(), Texts({u"Dr Brown", u"Dr Carter", u"Dr Adams"})) << "newest first";
    TapHeading(0);
    EXPECT_EQ(ValueColumn(), Texts({u"Dr Adams", u"Dr Carter", u"Dr Brown"}));
    // Tapping the other heading switches to that column ascending, and tapping it again makes it
    // descending. The state afterwards is column 1, descending.
    TapHeading(1);
    EXPECT_EQ(ValueColumn(), Texts({u"Dr Adams", u"Dr Brown", u"Dr Carter"})) << "by name";
    TapHeading(1);
    EXPECT_EQ(ValueColumn(), Texts({u"Dr Carter", u"Dr Brown", u"Dr Adams"}));
    EXPECT_EQ(view->GetSortState().sortColumn, 1);
    EXPECT_EQ(view->GetSortState().sortAscending, 0);

    // Column 1 of the blood-pressure report has no key: the order stays as it was, in both
    // directions, whether the report is built that way or re-sorted.
    const auto pressuresInTableOrder = Texts({u"130/85/70", u"120/80/60", u"125/82/65"});
    // The blood-pressure report is built under the carried-over state, column 1 descending. Having
    // no key for that column, it keeps table order.
    EXPECT_EQ(ui::SendCommand(ID_REPORTS_VIEWBLOODPRESSURE), "");
    EXPECT_EQ(ValueColumn(), pressuresInTableOrder);
    TapHeading(1);
    EXPECT_EQ(ValueColumn(), pressuresInTableOrder);
    // Tapping column 0 from column 1 starts ascending by date, which is read back from the stored
    // date texts.
    TapHeading(0);
    const auto pressuresByDate = Texts({u"120/80/60", u"125/82/65", u"130/85/70"});
    EXPECT_EQ(ValueColumn(), pressuresByDate) << "the date texts are read as moments";
    // Two taps on the keyless column leave the date order in place. This shows that the re-sort is
    // stable, and leaves the state at column 1 descending again.
    TapHeading(1);
    EXPECT_EQ(ValueColumn(), pressuresByDate);
    TapHeading(1);
    EXPECT_EQ(ValueColumn(), pressuresByDate);

    // Column 1 descending, carried over to the next report.
    EXPECT_EQ(ui::SendCommand(ID_REPORTS_VIEWAPPOINTMENTS), "");
    EXPECT_EQ(ValueColumn(), Texts({u"Dr Carter", u"Dr Brown", u"Dr Adams"}));
    // The intake report also has no key for column 1, so it keeps table order. The tap here flips
    // the state to ascending for the temperature report that follows.
    EXPECT_EQ(ui::SendCommand(ID_REPORTS_MEDICATIONSCHEDULE), "");
    EXPECT_EQ(ValueColumn(), Texts({u"Zinc/1.00", u"Aspirin/2.00"})) << "no key: table order";
    TapHeading(1);
    EXPECT_EQ(ValueColumn(), Texts({u"Zinc/1.00", u"Aspirin/2.00"}));

    // Temperatures by column 1 compare as numbers, whatever the unit.
    EXPECT_EQ(ui::SendCommand(ID_REPORTS_VIEWTEMPERATURE), "");
    // The values are compared as numbers, ascending. Compared as text, "100.4" would come first
    // because '1' sorts before '3'.
    EXPECT_EQ(ValueColumn(), Texts({u"36.60\u00B0C/oral", u"98.60\u00B0F/oral", u"100.4\u00B0F/oral"}));
}

TEST_F(HomeViewTest, EditWithoutASelectionAndCancelChangeNothing) {
    // The visit is listed first because the report is built oldest first. The second visit, dated
    // later, is added behind the report's back.
    AddDoctor(u"Dr Adams");
    StoreVisit(u"Dr Adams", At(1, 9));
    EXPECT_EQ(ui::SendCommand(ID_REPORTS_VIEWAPPOINTMENTS), "");
    const Rows before = ReportList().rows;
    // Rows added behind the report's back show whether it was rebuilt.
    StoreVisit(u"Dr Brown", At(2, 9));

    // Neither Edit nor Delete does anything without a selection: no confirmation is asked, and no
    // script was armed that a dialog could have used.
    EXPECT_EQ(ui::Click(IDC_EDIT), "");
    EXPECT_EQ(ui::Click(IDC_DELETE), "");
    EXPECT_TRUE(hht::ShownMessages().empty()) << "no row selected: nothing asked";
    EXPECT_FALSE(hht::ModalScriptPending());

    ASSERT_EQ(ui::Select(IDC_REPORTLIST, 0), "");
    bool opened = false;
    hht::RunNextModal([&](CDialog& dialog) {
        opened = dialog.GetTemplateId() == IDD_VISITDOCTOR;
        // The time is changed inside the dialog, but Cancel throws it away. The row and the stored
        // moment must stay as they were.
        ui::SetTime(IDC_TIME, 17, 0, 0);
        dialog.EndDialog(IDCANCEL);
    });
    EXPECT_EQ(ui::Click(IDC_EDIT), "");
    EXPECT_TRUE(opened);
    EXPECT_EQ(ReportList().rows, before) << "Cancel never rebuilds";
    EXPECT_EQ(doc->m_visitDoctors.GetAt(0).date, At(1, 9));

    ASSERT_EQ(ui::Select(IDC_REPORTLIST, 0), "");
    // The same change confirmed with OK moves the first visit to 17:00 on its day. The report
    // rebuilds, now showing the second visit added behind its back as well.
    hht::RunNextModal([&](CDialog&) {
        ui::SetTime(IDC_TIME, 17, 0, 0);
        ui::Click(IDOK);
    });
    EXPECT_EQ(ui::Click(IDC_EDIT), "");
    EXPECT_EQ(doc->m_visitDoctors.GetAt(0).date, DateTime::FromParts(2026, 3, 1, 17, 0, 0));
    EXPECT_EQ(ReportList().rows, (Rows{{DateTime::FromParts(2026, 3, 1, 17, 0, 0).Format(), u"Dr Adams"},
                                       {At(2, 9).Format(), u"Dr Brown"}}))
        << "OK rebuilds the report";
}

TEST_F(HomeViewTest, AVisitSavedWhileTheReportIsShownAppearsOnlyWhenTheReportIsBuiltAgain) {
    AddDoctor(u"Dr Adams");
    StoreVisit(u"Dr Adams", At(1, 9));
    EXPECT_EQ(ui::SendCommand(ID_REPORTS_VIEWAPPOINTMENTS), "");
    const Rows before = ReportList().rows;
    // The visit dialog is confirmed with OK and no input. That is enough to append a second visit
    // to the table.
    hht::RunNextModal([&](CDialog&) { ui::Click(IDOK); });
    EXPECT_EQ(ui::SendCommand(ID_FEATURES_VISITDOCTOR), "");
    EXPECT_EQ(doc->m_visitDoctors.GetCount(), 2);
    // The shown report keeps its old rows until the report command builds it again.
    EXPECT_EQ(ReportList().rows, before);
    EXPECT_EQ(ui::SendCommand(ID_REPORTS_VIEWAPPOINTMENTS), "");
    EXPECT_EQ(ReportList().rows.size(), 2u);
}

// After a blood-pressure or temperature entry the frame rebuilds either diary report, even
// from the home screen after Close, and leaves every other report alone.
TEST_F(HomeViewTest, TheDiaryRefreshRebuildsOnlyTheBloodPressureAndTemperatureReports) {
    AddBloodPressure(At(1, 9), u"120", u"80", u"60");
    AddTemperature(At(1, 9), u"36.60", u"oral");
    StoreVisit(u"Dr Adams", At(1, 9));

    // With the appointments report shown, a diary refresh leaves it alone: the visit added behind
    // its back does not appear.
    EXPECT_EQ(ui::SendCommand(ID_REPORTS_VIEWAPPOINTMENTS), "");
    StoreVisit(u"Dr Brown", At(2, 9));
    frame->RefreshDiaryReport();
    EXPECT_EQ(ReportList().rows.size(), 1u);

    for (UINT command : {ID_REPORTS_VIEWBLOODPRESSURE, ID_REPORTS_VIEWTEMPERATURE}) {
        EXPECT_EQ(ui::SendCommand(command), "");
        // Close returns home but keeps the report's mode. The refresh then brings back and
        // rebuilds whichever diary report that mode names.
        EXPECT_EQ(ui::Click(IDC_CLOSE), "");
        AddBloodPressure(At(2, 9), u"121", u"81", u"61");
        AddTemperature(At(2, 9), u"36.70", u"oral");
        frame->RefreshDiaryReport();
        EXPECT_TRUE(ReportList().visible) << command;
        // Rows accumulate over the two passes, so the expected count is taken from
        // `ReportRowCount` for the current mode instead of a fixed number.
        EXPECT_EQ(ReportList().rows.size(), static_cast<std::size_t>(ReportRowCount(*doc, view->GetReportMode())));
    }
}

TEST_F(HomeViewTest, DeletingTheLastAppointmentLeavesAnEmptyReport) {
    StoreVisit(u"Dr Adams", At(1, 9));
    EXPECT_EQ(ui::SendCommand(ID_REPORTS_VIEWAPPOINTMENTS), "");
    ASSERT_EQ(ui::Select(IDC_REPORTLIST, 0), "");

    // No keeps the row. The confirmation text and style are checked once here.
    hht::AnswerMessageBoxes({IDNO});
    EXPECT_EQ(ui::Click(IDC_DELETE), "");
    ASSERT_EQ(hht::ShownMessages().size(), 1u);
    EXPECT_EQ(hht::ShownMessages()[0].text, u"Are you sure?");
    EXPECT_EQ(hht::ShownMessages()[0].style, 4u);
    EXPECT_EQ(doc->m_visitDoctors.GetCount(), 1) << "only Yes deletes";

    // Yes deletes the last row. The report stays on screen with its headings and mode, only empty.
    hht::AnswerMessageBoxes({IDYES});
    EXPECT_EQ(ui::Click(IDC_DELETE), "");
    EXPECT_EQ(doc->m_visitDoctors.GetCount(), 0);
    const ui::ControlState list = ReportList();
    EXPECT_TRUE(list.visible);
    EXPECT_TRUE(list.rows.empty());
    EXPECT_EQ(list.columns, Texts({u"Date/Time", u"Name"}));
    EXPECT_EQ(view->GetReportMode(), kAppointmentReport);
    CRecordTable<TVisitDoctor> onDisk;
    // Reading the data file back shows that the delete was written to the file, not only made in
    // memory.
    ReadTable(CVestaDoc::GetDataFilePath(u"VisitDoctors.dat"), onDisk);
    EXPECT_EQ(onDisk.GetCount(), 0);
}

TEST_F(HomeViewTest, DeletingAVisitWithdrawsItsReminderOnly) {
    // Both visits set reminders, so two notifications are pending before the delete.
    StoreVisit(u"Dr Adams", At(1, 9), true);
    StoreVisit(u"Dr Brown", At(2, 9), true);
    ASSERT_EQ(PendingTexts().size(), 2u);
    EXPECT_EQ(ui::SendCommand(ID_REPORTS_VIEWAPPOINTMENTS), "");
    // The row is selected by its date text, not by position, so the test holds whatever order the
    // report has.
    ASSERT_EQ(ui::SelectText(IDC_REPORTLIST, At(1, 9).Format()), "");
    hht::AnswerMessageBoxes({IDYES});
    EXPECT_EQ(ui::Click(IDC_DELETE), "");
    EXPECT_EQ(ValueColumn(), Texts({u"Dr Brown"}));
    std::u16string brownsText;
    doc->m_visitDoctors.GetAt(0).GetReminderText(brownsText);
    // Only the remaining visit's reminder text is still pending; the deleted visit's reminder was
    // withdrawn.
    EXPECT_EQ(PendingTexts(), std::vector<std::u16string>{brownsText});
}

// Every intake of a medication has the same reminder text: deleting one withdraws the
// reminder set for its own moment and leaves the other intake's.
TEST_F(HomeViewTest, DeletingAnIntakeWithdrawsItsOwnReminderOnly) {
    for (int day : {1, 2}) {
        AddIntake(At(day, 9), u"Aspirin", u"1.00");
        // The remind flag is set on the intake just appended.
        doc->m_takeMedicines.GetAt(doc->m_takeMedicines.GetCount() - 1).remind = 1;
        std::u16string text;
        // The text is taken from row 0 both times. Both intakes have the same name and quantity,
        // so their texts match and only the moment tells the reminders apart.
        std::as_const(doc->m_takeMedicines).GetAt(0).GetReminderText(text);
        ASSERT_TRUE(ReminderService::SetReminder(u"Take Medication", text, At(day, 9), 0));
    }
    // Saving puts both intakes in the file before the report is built and a row is deleted.
    ASSERT_TRUE(doc->SaveTakeMedicines());
    EXPECT_EQ(ui::SendCommand(ID_REPORTS_MEDICATIONSCHEDULE), "");
    ASSERT_EQ(ui::SelectText(IDC_REPORTLIST, At(1, 9).Format()), "");
    hht::AnswerMessageBoxes({IDYES});
    EXPECT_EQ(ui::Click(IDC_DELETE), "");
    ASSERT_EQ(doc->m_takeMedicines.GetCount(), 1);
    std::vector<StoredNotification> all;
    store->All(all);
    std::vector<std::string> pendingTimes;
    for (const auto& n : all)
        if (n.status != CNS_SIGNALLED)
            pendingTimes.push_back(n.time);
    // One pending notification is left, at the second intake's moment. The reminder is withdrawn
    // by moment, not by its shared text.
    EXPECT_EQ(pendingTimes, std::vector<std::string>{"2026-03-02T09:00:00"});
}

// A write that fails puts the row back in its place, on the list too, keeps its reminder and
// tells the user once, whether or not the document already did.
TEST_F(HomeViewTest, AFailedDeleteWritePutsTheRowBackAndSaysSoOnce) {
    StoreVisit(u"Dr Adams", At(1, 9), true);
    StoreVisit(u"Dr Brown", At(2, 9), true);
    StoreVisit(u"Dr Carter", At(3, 9), true);
    // The file's bytes are kept before any delete, so each failed write can be checked for leaving
    // the file untouched.
    const std::string fileBefore = FileBytes(VisitsFile());
    EXPECT_EQ(ui::SendCommand(ID_REPORTS_VIEWAPPOINTMENTS), "");
    const Rows rowsBefore = ReportList().rows;
    // Each pass fails a different step of the write. Every pass must restore the same state, so
    // the same expectations hold for each kind of failure.
    for (faults::Operation op : {faults::Operation::Write, faults::Operation::Sync, faults::Operation::Rename}) {
        SCOPED_TRACE(static_cast<int>(op));
        hht::ClearShownMessages();
        hht::AnswerMessageBoxes({IDYES});
        // The middle row is selected, so restoring it tests both its place in the table and its
        // place in the list.
        ASSERT_EQ(ui::Select(IDC_REPORTLIST, 1), "");
        faults::FailNth(op, 1);
        EXPECT_EQ(ui::Click(IDC_DELETE), "");
        // Exactly the confirmation and one error appear, in that order. A second error text would
        // mean the failure was reported twice.
        EXPECT_EQ(ShownTexts(), Texts({u"Are you sure?", u"Data cannot be saved."}));
        ASSERT_EQ(doc->m_visitDoctors.GetCount(), 3);
        EXPECT_EQ(doc->m_visitDoctors.GetAt(1).doctor, u"Dr Brown") << "back in its place";
        EXPECT_EQ(ReportList().rows, rowsBefore);
        EXPECT_EQ(FileBytes(VisitsFile()), fileBefore);
        EXPECT_EQ(PendingTexts().size(), 3u);
    }
    // Edit and Delete still find the right rows by their positions.
    hht::AnswerMessageBoxes({IDYES});
    ASSERT_EQ(ui::Select(IDC_REPORTLIST, 2), "");
    EXPECT_EQ(ui::Click(IDC_DELETE), "");
    EXPECT_EQ(ValueColumn(), Texts({u"Dr Adams", u"Dr Brown"}));
}

TEST_F(HomeViewTest, DeleteWorksOnEveryReportsTable) {
    // Two rows in each of the three other tables, so one row remains after the delete and the list
    // is checked non-empty.
    AddBloodPressure(At(1, 9), u"120", u"80", u"60");
    AddBloodPressure(At(2, 9), u"121", u"81", u"61");
    AddTemperature(At(1, 9), u"36.60", u"oral");
    AddTemperature(At(2, 9), u"36.70", u"oral");
    AddIntake(At(1, 9), u"Aspirin", u"1.00");
    AddIntake(At(2, 9), u"Zinc", u"1.00");
    struct Case {
        UINT command;
        const char* file;
        std::function<int()> count;
    };
    const Case cases[] = {
        {ID_REPORTS_VIEWBLOODPRESSURE, "BloodPressures.dat", [&] { return doc->m_bloodPressures.GetCount(); }},
        {ID_REPORTS_VIEWTEMPERATURE, "CheckTemperatures.dat", [&] { return doc->m_checkTemperatures.GetCount(); }},
        {ID_REPORTS_MEDICATIONSCHEDULE, "TakeMedicines.dat", [&] { return doc->m_takeMedicines.GetCount(); }},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ui::SendCommand(c.command), "");
        hht::AnswerMessageBoxes({IDYES});
        ASSERT_EQ(ui::Select(IDC_REPORTLIST, 0), "");
        EXPECT_EQ(ui::Click(IDC_DELETE), "");
        EXPECT_EQ(c.count(), 1) << c.file;
        EXPECT_EQ(ReportList().rows.size(), 1u);
        // The data file exists after the delete because the delete wrote it. Rows added by the
        // helpers only ever lived in memory.
        EXPECT_TRUE(fs::exists(root / "Program Files" / "Heronway" / c.file)) << "written at once";
    }
}

// Before 1899-12-30 the OLE value counts the time of day away from the epoch, so within one
// such day 18:00 has the smaller raw value; every report orders moments by time all the same.
TEST_F(HomeViewTest, MomentsBefore1900SortByTheirPlaceInTimeInEveryReport) {
    const DateTime morning = DateTime::FromParts(1899, 12, 29, 6, 0, 0);
    const DateTime evening = DateTime::FromParts(1899, 12, 29, 18, 0, 0);
    const DateTime nextMorning = DateTime::FromParts(1899, 12, 30, 6, 0, 0);
    // This is the property the test depends on: the evening's raw value lies below the morning's,
    // so ordering by raw value would swap them.
    ASSERT_LT(evening.days, morning.days);
    AddDoctor(u"Dr Adams");
    // The moments are stored newest first, so a report that simply kept table order would fail
    // too.
    for (const DateTime& moment : {nextMorning, evening, morning}) {
        StoreVisit(u"Dr Adams", moment);
        AddBloodPressure(moment, u"120", u"80", u"60");
        AddTemperature(moment, u"36.6", u"oral");
        AddIntake(moment, u"Aspirin", u"1");
    }
    const std::vector<std::u16string> inTimeOrder = {morning.Format(), evening.Format(), nextMorning.Format()};
    const std::vector<std::u16string> newestFirst(inTimeOrder.rbegin(), inTimeOrder.rend());
    auto dateColumn = [] {
        std::vector<std::u16string> dates;
        for (const auto& row : ReportList().rows)
            dates.push_back(row.at(0));
        return dates;
    };
    for (UINT command : {ID_REPORTS_VIEWBLOODPRESSURE, ID_REPORTS_VIEWTEMPERATURE, ID_REPORTS_VIEWAPPOINTMENTS,
                         ID_REPORTS_MEDICATIONSCHEDULE}) {
        SCOPED_TRACE(command);
        // Every report is built oldest first, and one tap turns it newest first. A rebuild keeps
        // the newest-first state, and the last tap restores ascending order, so the next report in
        // the loop starts from the same state.
        EXPECT_EQ(ui::SendCommand(command), "");
        EXPECT_EQ(dateColumn(), inTimeOrder) << "built oldest first";
        TapHeading(0);
        EXPECT_EQ(dateColumn(), newestFirst) << "a heading tap sorts newest first";
        EXPECT_EQ(ui::SendCommand(command), "");
        EXPECT_EQ(dateColumn(), newestFirst) << "built newest first";
        TapHeading(0);
        EXPECT_EQ(dateColumn(), inTimeOrder) << "and back";
    }
}

// The same three names sort differently by locale: German collation ranks "Ö" with "o", Swedish
// puts it after "z". The lower-case name shows that case does not decide the order.
TEST_F(HomeViewTest, DoctorsSortByNameAsThePersonsLocaleSortsThem) {
    struct NameCase {
        const char* locale;
        std::vector<std::u16string> byName;
    };
    const NameCase cases[] = {
        {"de_DE.UTF-8", {u"Dr \u00D6berg", u"dr olsen", u"Dr Zimmer"}},
        {"sv_SE.UTF-8", {u"dr olsen", u"Dr Zimmer", u"Dr \u00D6berg"}},
    };
    StoreVisit(u"Dr Zimmer", At(1, 9));
    StoreVisit(u"Dr \u00D6berg", At(2, 9));
    StoreVisit(u"dr olsen", At(3, 9));
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.locale);
        ScopedLocale locale(c.locale);
        EXPECT_EQ(ui::SendCommand(ID_REPORTS_VIEWAPPOINTMENTS), "");
        // The sort state carries over from the previous case, so the heading is tapped once to
        // select column 1 and once more if it came in descending. Either way, the order checked
        // next is ascending.
        if (view->GetSortState().sortColumn != 1)
            TapHeading(1);
        ASSERT_EQ(view->GetSortState().sortColumn, 1);
        if (!view->GetSortState().sortAscending)
            TapHeading(1);
        EXPECT_EQ(ValueColumn(), c.byName);
        TapHeading(1);
        EXPECT_EQ(ValueColumn(), std::vector<std::u16string>(c.byName.rbegin(), c.byName.rend()));
    }
}

TEST_F(HomeViewTest, ColumnsWidenToTheirLongestTextAndKeepTheReportsWidthsAsTheLeast) {
    // With this locale the date text uses the month/day/year form and a 12-hour clock, which the
    // expected row text below matches.
    ScopedLocale locale("en_US.UTF-8");
    StoreVisit(u"Dr Paul Adams", DateTime::FromParts(2026, 2, 20, 14, 0, 0));
    EXPECT_EQ(ui::SendCommand(ID_REPORTS_VIEWAPPOINTMENTS), "");
    ui::ControlState list = ReportList();
    ASSERT_EQ(list.columnWidths.size(), 2u);
    EXPECT_EQ(list.rows.at(0).at(0), u"2/20/2026 2:00:00 PM");
    // The afternoon's date text needs more than 100 pixels, so the date column grows to fit it.
    EXPECT_GT(list.columnWidths[0], 100) << "100 pixels cut the afternoon's time";
    // A short name does not shrink the column below the report's own width of 150.
    EXPECT_EQ(list.columnWidths[1], 150) << "a short name keeps the report's width";

    StoreVisit(u"Dr Emma Brown-Whitfield of the Harbour Street Cardiology Practice", At(2, 9));
    EXPECT_EQ(ui::SendCommand(ID_REPORTS_VIEWAPPOINTMENTS), "");
    list = ReportList();
    EXPECT_GT(list.columnWidths.at(1), 150) << "a long name widens its column";
    // The widened column may reach past the list's right edge. `TapHeading` taps its visible part,
    // and the state shows the tap arrived.
    TapHeading(1);
    EXPECT_EQ(view->GetSortState().sortColumn, 1) << "the wide column's heading can still be tapped";
}

// The list shows the rows in the order of the last tap; Edit and Delete act on the row shown
// where the selection is, whatever place that row has in its table.
TEST_F(HomeViewTest, EditAndDeleteActOnTheRowShownAtTheSelectionInAnyOrder) {
    AddDoctor(u"Dr Adams");
    AddDoctor(u"Dr Brown");
    AddDoctor(u"Dr Carter");
    // The table order is first visit, second visit, third visit, so sorting newest first shows
    // rows whose table positions are 2, 0 and 1.
    StoreVisit(u"Dr Carter", At(5, 10));  // table order: Carter, Adams, Brown
    StoreVisit(u"Dr Adams", At(1, 9));
    StoreVisit(u"Dr Brown", At(9, 8));
    EXPECT_EQ(ui::SendCommand(ID_REPORTS_VIEWAPPOINTMENTS), "");
    TapHeading(0);  // newest first
    ASSERT_EQ(ValueColumn(), Texts({u"Dr Brown", u"Dr Carter", u"Dr Adams"}));

    struct Case {
        int row;                  // where the selection is in the shown order
        int tablePosition;        // the row the dialog must open on
    };
    // Each case maps a shown row to its table position: shown 0 is position 2, shown 1 is 0, shown
    // 2 is 1. The dialog's `m_editedIndex` must match.
    for (const Case c : {Case{0, 2}, Case{1, 0}, Case{2, 1}}) {
        SCOPED_TRACE(c.row);
        ASSERT_EQ(ui::Select(IDC_REPORTLIST, c.row), "");
        int edited = -1;
        hht::RunNextModal([&](CDialog& dialog) {
            if (auto* visit = dynamic_cast<CVisitDoctorDlg*>(&dialog))
                edited = visit->m_editedIndex;
        });
        EXPECT_EQ(ui::Click(IDC_EDIT), "");
        EXPECT_EQ(edited, c.tablePosition);
    }

    hht::AnswerMessageBoxes({IDYES});
    // Shown row 1 is the visit at table position 0. Deleting it leaves the other two in their
    // table order, and the list keeps newest first.
    ASSERT_EQ(ui::Select(IDC_REPORTLIST, 1), "");
    EXPECT_EQ(ui::Click(IDC_DELETE), "");
    ASSERT_EQ(doc->m_visitDoctors.GetCount(), 2);
    EXPECT_EQ(doc->m_visitDoctors.GetAt(0).doctor, u"Dr Adams") << "Dr Carter, shown second, is gone";
    EXPECT_EQ(doc->m_visitDoctors.GetAt(1).doctor, u"Dr Brown");
    EXPECT_EQ(ValueColumn(), Texts({u"Dr Brown", u"Dr Adams"})) << "still newest first";
}

// A tap on a heading re-orders the rows; the selection does not follow its row, so Edit
// and Delete do nothing until a row is chosen again.
TEST_F(HomeViewTest, ATapOnAHeadingClearsTheSelection) {
    // Two readings out of time order, so tapping the date heading really moves the rows.
    AddBloodPressure(At(3, 9), u"130", u"85", u"70");
    AddBloodPressure(At(1, 9), u"120", u"80", u"60");
    EXPECT_EQ(ui::SendCommand(ID_REPORTS_VIEWBLOODPRESSURE), "");
    ASSERT_EQ(ui::Select(IDC_REPORTLIST, 1), "");
    ASSERT_EQ(ReportList().selection, 1);
    // The re-sort moves the rows, and the selection is cleared to -1 instead of following its row.
    TapHeading(0);
    EXPECT_EQ(ReportList().selection, -1);
    bool opened = false;
    hht::RunNextModal([&](CDialog&) { opened = true; });
    // With no selection, Edit opens nothing and the armed recorder stays false.
    EXPECT_EQ(ui::Click(IDC_EDIT), "");
    EXPECT_FALSE(opened);
    hht::RunNextModal(nullptr);
}

// A long report shows every row in order and fits its moments without writing each one: its
// date column is as wide as the widest of them needs (a short report of the same rows measures
// each), and hardly wider.
TEST_F(HomeViewTest, ALongReportListsEveryRowAndFitsItsWidestMoment) {
    ScopedLocale locale("en_US.UTF-8");
    std::vector<DateTime> moments;
    // Every component is spread by its own multiplier. The day never exceeds 28, so every month
    // gives a valid date. The month runs 1 to 12, the hour 0 to 23, and minutes and seconds 0 to
    // 59.
    for (int i = 0; i < 300; ++i)  // twenty years, every hour and month, in shuffled order
        moments.push_back(DateTime::FromParts(2006 + (i * 7) % 20, 1 + (i * 5) % 12, 1 + (i * 11) % 28, (i * 13) % 24,
                                              (i * 17) % 60, (i * 19) % 60));
    // Empties the intake table, adds the first `count` moments, builds the report and returns the
    // measured column widths. No heading is tapped, so both builds sort oldest first.
    auto widthsOf = [&](std::size_t count) {
        doc->m_takeMedicines = {};
        for (std::size_t i = 0; i < count; ++i)
            AddIntake(moments[i], u"Aspirin", u"1.00");
        EXPECT_EQ(ui::SendCommand(ID_REPORTS_MEDICATIONSCHEDULE), "");
        return ReportList().columnWidths;
    };
    const std::vector<int> shortWidths = widthsOf(60);
    const std::vector<int> longWidths = widthsOf(moments.size());
    ASSERT_EQ(longWidths.size(), 2u);
    EXPECT_GE(longWidths[0], shortWidths[0]);
    // The long report may be wider than the short one by at most a twentieth plus 4 pixels. For
    // example, a short width of 140 allows the long one up to 140 + 7 + 4 = 151.
    EXPECT_LE(longWidths[0], shortWidths[0] + shortWidths[0] / 20 + 4);

    const ui::ControlState list = ReportList();
    ASSERT_EQ(list.rows.size(), moments.size());
    std::vector<DateTime> sorted = moments;
    // A stable sort by timeline position gives the expected order. Equal moments would keep the
    // order in which they were added.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const DateTime& a, const DateTime& b) { return a.TimelineDays() < b.TimelineDays(); });
    for (std::size_t i = 0; i < sorted.size(); ++i)
        ASSERT_EQ(list.rows[i][0], sorted[i].Format()) << "row " << i;
}
