#pragma once
// The program's single top-level window: the command bar with menu 128, which menu commands
// are available in this edition, and the commands that open the entry and reference dialogs.

#include "platform/framework/qt/DocView.h"

class CMainFrame : public handheld::CFrameWnd {
public:
    CMainFrame();
    ~CMainFrame() override;

    // Visit Doctor; also run by the home view's New Appointment button.
    void OnVisitDoctor();
    // The diary's entries; also run by the home view's picture buttons in the full edition.
    void OnCheckBloodPressure();
    void OnCheckTemperature();
    void OnTakeMedication();
    // Full edition only: a medication planned once for many days.
    void OnPlanMedication();
    // After a blood-pressure reading or a temperature check was saved: rebuilds the active
    // view's report when it is one of those two (either one, whichever entry was made).
    void RefreshDiaryReport();

protected:
    int OnCreate(handheld::CREATESTRUCT* cs) override;
    handheld::BOOL PreCreateWindow(handheld::CREATESTRUCT& cs) override;

    void OnUpdateAvailable(handheld::CCmdUI* cmdUI);
    void OnUpdateDiaryCommand(handheld::CCmdUI* cmdUI);
    void OnViewBloodPressure();
    void OnViewTemperature();
    void OnDoctors();
    void OnMedications();
    void OnMeasures();

    handheld::CCommandBar commandBar;
};
