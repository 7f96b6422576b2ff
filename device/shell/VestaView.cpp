#include "device/shell/VestaView.h"

#include "device/resources/ResourceIds.h"
#include "device/store/VestaDoc.h"
#include "platform/framework/qt/Dialog.h"

using namespace handheld;

CVestaView::CVestaView() : CFormView(IDD_VESTA_FORM) {
    MapUpdateCommandUI(ID_REPORTS_VIEWBLOODPRESSURE, &CVestaView::OnUpdateUnavailable);
    MapUpdateCommandUI(ID_REPORTS_VIEWTEMPERATURE, &CVestaView::OnUpdateUnavailable);
    MapUpdateCommandUI(ID_REPORTS_VIEWAPPOINTMENTS, &CVestaView::OnUpdateAvailable);
    MapUpdateCommandUI(ID_REPORTS_MEDICATIONSCHEDULE, &CVestaView::OnUpdateUnavailable);
}

CVestaView::~CVestaView() = default;

CVestaDoc* CVestaView::GetDocument() const { return static_cast<CVestaDoc*>(m_pDocument); }

void CVestaView::DoDataExchange(CDataExchange* dx) {
    CFormView::DoDataExchange(dx);
    DDX_Control(dx, IDC_EDIT, editButton);
    DDX_Control(dx, IDC_DELETE, deleteButton);
    DDX_Control(dx, IDC_CLOSE, closeButton);
    DDX_Control(dx, IDC_REPORTLIST, reportList);
    DDX_Control(dx, IDC_NEWAPPOINTMENT, newAppointmentButton);
}

void CVestaView::OnInitialUpdate() {
    CFormView::OnInitialUpdate();
    reportList.SetExtendedStyle(reportList.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
}

void CVestaView::OnUpdateAvailable(CCmdUI* cmdUI) { cmdUI->Enable(TRUE); }
void CVestaView::OnUpdateUnavailable(CCmdUI* cmdUI) { cmdUI->Enable(FALSE); }
