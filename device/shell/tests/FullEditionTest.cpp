// The full edition (built with HERONWAY_EDITION=full; this test program compiles the edition
// switch itself that way): every menu command and the three diary picture buttons can be
// chosen, each runs its dialog or report, a reading entered from a picture button is saved,
// and the About box names the edition. The standard edition's availability is pinned by the
// home view's tests.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "device/resources/ResourceIds.h"
#include "device/shell/Edition.h"
#include "device/shell/MainFrm.h"
#include "device/shell/VestaApp.h"
#include "device/store/VestaDoc.h"
#include "device/testing/ScratchDevice.h"
#include "platform/framework/base/MessageBox.h"
#include "platform/framework/qt/Dialog.h"
#include "platform/framework/qt/Interaction.h"
#include "platform/framework/qt/Testing.h"

using namespace handheld;
namespace hht = handheld::testing;

namespace {

class FullEditionTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { hht::StartPlatformForTesting(); }

    void SetUp() override {
        ASSERT_TRUE(IsFullEdition()) << "this program must be built with the full edition's switch";
        hht::AnswerMessageBoxes({});
        hht::ClearShownMessages();
        app = std::make_unique<CVestaApp>();
        ASSERT_TRUE(app->InitInstance());
        ui::Settle();
        frame = dynamic_cast<CMainFrame*>(app->m_pMainWnd);
        ASSERT_NE(frame, nullptr);
        doc = app->GetDocument();
        ASSERT_NE(doc, nullptr);
    }
    void TearDown() override { app.reset(); }

    ScratchDevice device{"full-edition"};
    std::unique_ptr<CVestaApp> app;
    CMainFrame* frame = nullptr;
    CVestaDoc* doc = nullptr;
};

TEST_F(FullEditionTest, EveryCommandAndPictureButtonCanBeChosen) {
    const UINT commands[] = {ID_APP_ABOUT,
                             ID_APP_EXIT,
                             ID_FEATURES_CHECKBLOODPRESSURE,
                             ID_FEATURES_CHECKTEMPERATURE,
                             ID_FEATURES_VISITDOCTOR,
                             ID_FEATURES_TAKEMEDICATION,
                             ID_FEATURES_PLANMEDICATION,
                             ID_REPORTS_VIEWBLOODPRESSURE,
                             ID_REPORTS_VIEWTEMPERATURE,
                             ID_REPORTS_VIEWAPPOINTMENTS,
                             ID_REPORTS_MEDICATIONSCHEDULE,
                             ID_DATABASE_DOCTORS,
                             ID_DATABASE_MEDICATIONS,
                             ID_DATABASE_MEASURES};
    for (UINT command : commands)
        EXPECT_TRUE(frame->IsCommandEnabled(command)) << command;
    for (UINT button : {IDC_CHECKBLOODPRESSURE, IDC_CHECKTEMPERATURE, IDC_TAKEMEDICATION, IDC_NEWAPPOINTMENT}) {
        const ui::ControlState state = ui::DescribeControl(ui::FindControl(button));
        EXPECT_TRUE(state.visible && state.enabled) << button;
    }
}

// Each diary command, from its menu item or its picture button, opens its own dialog.
TEST_F(FullEditionTest, MenusAndPictureButtonsOpenTheDiaryDialogs) {
    doc->m_medicines.Append(TMedicine{});
    struct Case {
        const char16_t* menu;  // nullptr: the picture button
        const char16_t* item;
        UINT button;
        UINT dialog;
    };
    const Case cases[] = {
        {u"Features", u"Check Blood Pressure ...", 0, IDD_BLOODPRESSURE},
        {u"Features", u"Check Temperature ...", 0, IDD_CHECKTEMPERATURE},
        {u"Features", u"Take Medication ...", 0, IDD_TAKEMEDICINE},
        {u"Features", u"Plan Medication ...", 0, IDD_PLANMEDICATION},
        {u"Database", u"Medications ...", 0, IDD_MEDICATIONLIST},
        {u"Database", u"Measures ...", 0, IDD_MEASURELIST},
        {nullptr, nullptr, IDC_CHECKBLOODPRESSURE, IDD_BLOODPRESSURE},
        {nullptr, nullptr, IDC_CHECKTEMPERATURE, IDD_CHECKTEMPERATURE},
        {nullptr, nullptr, IDC_TAKEMEDICATION, IDD_TAKEMEDICINE},
    };
    for (const Case& c : cases) {
        UINT opened = 0;
        hht::RunNextModal([&](CDialog& dialog) {
            opened = dialog.GetTemplateId();
            dialog.EndDialog(IDCANCEL);
        });
        const std::string error = c.menu ? ui::ChooseMenu(c.menu, c.item) : ui::Click(c.button);
        EXPECT_EQ(error, "") << c.dialog;
        EXPECT_EQ(opened, c.dialog) << (c.menu ? "menu" : "picture button") << " for dialog " << c.dialog;
    }
}

// A reading entered from the picture button is written, and its report lists it.
TEST_F(FullEditionTest, AReadingFromThePictureButtonIsSavedAndReported) {
    hht::RunNextModal([](CDialog& dialog) {
        ui::SetText(IDC_SYSTOLIC, u"120");
        ui::SetText(IDC_DIASTOLIC, u"80");
        ui::SetText(IDC_PULSE, u"70");
        dialog.OnOK();
    });
    EXPECT_EQ(ui::Click(IDC_CHECKBLOODPRESSURE), "");
    EXPECT_EQ(doc->m_bloodPressures.GetCount(), 1);
    EXPECT_TRUE(std::filesystem::exists(device.Table("BloodPressures.dat")));

    EXPECT_EQ(ui::ChooseMenu(u"Reports", u"View Blood Pressure"), "");
    const ui::ControlState list = ui::DescribeControl(ui::FindControl(IDC_REPORTLIST));
    EXPECT_TRUE(list.visible);
    EXPECT_EQ(list.rows.size(), 1u);
}

// The version line names the edition; the line below names the launcher's desktop actions.
TEST_F(FullEditionTest, TheAboutBoxNamesTheEditionAndTheDesktopActions) {
    ui::WindowState about;
    hht::RunNextModal([&](CDialog&) {
        about = ui::DescribeActiveWindow();
        EXPECT_EQ(ui::PressOk(), "");
    });
    EXPECT_EQ(ui::ChooseMenu(u"File", u"About ..."), "");
    ASSERT_EQ(about.controls.size(), 4u);
    EXPECT_EQ(about.controls[1].text, u"Heronway");
    EXPECT_EQ(about.controls[2].text, u"Version 1.0, full edition");
    EXPECT_EQ(about.controls[3].text,
              u"On the desktop, right-click Heronway in the menu for \"Report for the doctor\" and "
              u"\"Export diary (CSV)\".");
    EXPECT_TRUE(about.controls[3].visible);
}

}  // namespace
