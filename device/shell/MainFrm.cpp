#include "device/shell/MainFrm.h"

#include "device/entry/BloodPressureDlg.h"
#include "device/entry/CheckTemperatureDlg.h"
#include "device/entry/PlanMedicationDlg.h"
#include "device/entry/TakeMedicineDlg.h"
#include "device/entry/VisitDoctorDlg.h"
#include "device/reference/DoctorListDlg.h"
#include "device/reference/MeasureListDlg.h"
#include "device/reference/MedicationListDlg.h"
#include "device/resources/ResourceIds.h"
#include "device/shell/Edition.h"
#include "device/shell/VestaApp.h"
#include "device/shell/VestaView.h"
#include "device/store/VestaDoc.h"
#include "platform/framework/base/MessageBox.h"

using namespace handheld;

CMainFrame::CMainFrame() {
    // Fixed availability: the standard edition offers only the doctor-visit part of the
    // program, the full edition the diary's commands too. The view answers first for the four
    // report commands.
    MapUpdateCommandUI(ID_FEATURES_CHECKBLOODPRESSURE, &CMainFrame::OnUpdateDiaryCommand);
    MapCommand(ID_FEATURES_CHECKBLOODPRESSURE, &CMainFrame::OnCheckBloodPressure);
    MapUpdateCommandUI(ID_FEATURES_CHECKTEMPERATURE, &CMainFrame::OnUpdateDiaryCommand);
    MapCommand(ID_FEATURES_CHECKTEMPERATURE, &CMainFrame::OnCheckTemperature);
    MapUpdateCommandUI(ID_FEATURES_VISITDOCTOR, &CMainFrame::OnUpdateAvailable);
    MapCommand(ID_FEATURES_VISITDOCTOR, &CMainFrame::OnVisitDoctor);
    MapUpdateCommandUI(ID_FEATURES_TAKEMEDICATION, &CMainFrame::OnUpdateDiaryCommand);
    MapCommand(ID_FEATURES_TAKEMEDICATION, &CMainFrame::OnTakeMedication);
    MapUpdateCommandUI(ID_REPORTS_VIEWBLOODPRESSURE, &CMainFrame::OnUpdateDiaryCommand);
    MapCommand(ID_REPORTS_VIEWBLOODPRESSURE, &CMainFrame::OnViewBloodPressure);
    MapUpdateCommandUI(ID_REPORTS_VIEWTEMPERATURE, &CMainFrame::OnUpdateDiaryCommand);
    MapCommand(ID_REPORTS_VIEWTEMPERATURE, &CMainFrame::OnViewTemperature);
    MapUpdateCommandUI(ID_DATABASE_DOCTORS, &CMainFrame::OnUpdateAvailable);
    MapCommand(ID_DATABASE_DOCTORS, &CMainFrame::OnDoctors);
    MapUpdateCommandUI(ID_DATABASE_MEDICATIONS, &CMainFrame::OnUpdateDiaryCommand);
    MapCommand(ID_DATABASE_MEDICATIONS, &CMainFrame::OnMedications);
    MapUpdateCommandUI(ID_DATABASE_MEASURES, &CMainFrame::OnUpdateDiaryCommand);
    MapCommand(ID_DATABASE_MEASURES, &CMainFrame::OnMeasures);
    // Only the full edition's menu holds Plan Medication; the standard edition does not
    // handle the command at all.
    if (IsFullEdition()) {
        MapUpdateCommandUI(ID_FEATURES_PLANMEDICATION, &CMainFrame::OnUpdateAvailable);
        MapCommand(ID_FEATURES_PLANMEDICATION, &CMainFrame::OnPlanMedication);
    }
}

CMainFrame::~CMainFrame() = default;

int CMainFrame::OnCreate(CREATESTRUCT* cs) {
    if (CFrameWnd::OnCreate(cs) == -1)
        return -1;
    if (!commandBar.Create(this, WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP | CBRS_BORDER_BOTTOM, AFX_IDW_COMMANDBAR)
        || !commandBar.InsertMenuBar(IsFullEdition() ? IDR_MAINFRAME_FULL : IDR_MAINFRAME)
        || !commandBar.AddAdornments(0))
        return -1;
    commandBar.SetBarStyle(commandBar.GetBarStyle() | CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_SIZE_FIXED);
    return 0;
}

BOOL CMainFrame::PreCreateWindow(CREATESTRUCT& cs) { return CFrameWnd::PreCreateWindow(cs); }

void CMainFrame::OnUpdateAvailable(CCmdUI* cmdUI) { cmdUI->Enable(TRUE); }
void CMainFrame::OnUpdateDiaryCommand(CCmdUI* cmdUI) { cmdUI->Enable(IsFullEdition() ? TRUE : FALSE); }

void CMainFrame::RefreshDiaryReport() {
    auto* view = dynamic_cast<CVestaView*>(GetActiveView());
    if (!view)
        return;
    const int mode = view->GetReportMode();
    if (mode == kBloodPressureReport || mode == kTemperatureReport)
        view->BuildReport(mode);
}

// A new reading or check also rebuilds a blood-pressure or temperature report on show.
void CMainFrame::OnCheckBloodPressure() {
    CBloodPressureDlg dialog;
    if (dialog.DoModal() == IDOK)
        RefreshDiaryReport();
}

void CMainFrame::OnCheckTemperature() {
    CCheckTemperatureDlg dialog;
    if (dialog.DoModal() == IDOK)
        RefreshDiaryReport();
}

void CMainFrame::OnVisitDoctor() {
    if (TheDocument().m_doctors.GetCount() == 0) {
        AfxMessageBox(IDS_DEFINE_DOCTORS_FIRST, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // A new visit is listed the next time the appointments report is built.
    CVisitDoctorDlg dialog;
    dialog.DoModal();
}

void CMainFrame::OnTakeMedication() {
    if (TheDocument().m_medicines.GetCount() == 0) {
        AfxMessageBox(IDS_DEFINE_MEDICATIONS_FIRST, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // A new intake is listed the next time the medication schedule is built.
    CTakeMedicineDlg dialog;
    dialog.DoModal();
}

void CMainFrame::OnPlanMedication() {
    if (TheDocument().m_medicines.GetCount() == 0) {
        AfxMessageBox(IDS_DEFINE_MEDICATIONS_FIRST, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // The plan's intakes are listed the next time the medication schedule is built.
    CPlanMedicationDlg dialog;
    dialog.DoModal();
}

// The view runs the report commands; these are never reached.
void CMainFrame::OnViewBloodPressure() {}
void CMainFrame::OnViewTemperature() {}

void CMainFrame::OnDoctors() {
    CDoctorListDlg dialog;
    dialog.DoModal();
}

void CMainFrame::OnMedications() {
    CMedicationListDlg dialog;
    dialog.DoModal();
}

void CMainFrame::OnMeasures() {
    CMeasureListDlg dialog;
    dialog.DoModal();
}
