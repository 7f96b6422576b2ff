#include "device/shell/MainFrm.h"

#include "device/resources/ResourceIds.h"

using namespace handheld;

CMainFrame::CMainFrame() {
    // Fixed availability: this edition offers only the doctor-visit part of the program.
    MapUpdateCommandUI(ID_FEATURES_CHECKBLOODPRESSURE, &CMainFrame::OnUpdateUnavailable);
    MapUpdateCommandUI(ID_FEATURES_CHECKTEMPERATURE, &CMainFrame::OnUpdateUnavailable);
    MapUpdateCommandUI(ID_FEATURES_VISITDOCTOR, &CMainFrame::OnUpdateAvailable);
    MapUpdateCommandUI(ID_FEATURES_TAKEMEDICATION, &CMainFrame::OnUpdateUnavailable);
    MapUpdateCommandUI(ID_REPORTS_VIEWBLOODPRESSURE, &CMainFrame::OnUpdateUnavailable);
    MapUpdateCommandUI(ID_REPORTS_VIEWTEMPERATURE, &CMainFrame::OnUpdateUnavailable);
    MapUpdateCommandUI(ID_DATABASE_DOCTORS, &CMainFrame::OnUpdateAvailable);
    MapUpdateCommandUI(ID_DATABASE_MEDICATIONS, &CMainFrame::OnUpdateUnavailable);
    MapUpdateCommandUI(ID_DATABASE_MEASURES, &CMainFrame::OnUpdateUnavailable);
}

CMainFrame::~CMainFrame() = default;

int CMainFrame::OnCreate(CREATESTRUCT* cs) {
    if (CFrameWnd::OnCreate(cs) == -1)
        return -1;
    if (!commandBar.Create(this) || !commandBar.InsertMenuBar(IDR_MAINFRAME) || !commandBar.AddAdornments(0))
        return -1;
    commandBar.SetBarStyle(commandBar.GetBarStyle() | CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_SIZE_FIXED);
    return 0;
}

BOOL CMainFrame::PreCreateWindow(CREATESTRUCT& cs) { return CFrameWnd::PreCreateWindow(cs); }

void CMainFrame::OnUpdateAvailable(CCmdUI* cmdUI) { cmdUI->Enable(TRUE); }
void CMainFrame::OnUpdateUnavailable(CCmdUI* cmdUI) { cmdUI->Enable(FALSE); }
