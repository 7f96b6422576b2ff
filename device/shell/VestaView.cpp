#include "device/shell/VestaView.h"

#include <algorithm>

#include "device/entry/BloodPressureDlg.h"
#include "device/entry/CheckTemperatureDlg.h"
#include "device/entry/TakeMedicineDlg.h"
#include "device/entry/VisitDoctorDlg.h"
#include "device/resources/ResourceIds.h"
#include "device/shell/Edition.h"
#include "device/shell/base/SaveMessages.h"
#include "device/store/VestaDoc.h"
#include "platform/framework/base/MessageBox.h"
#include "platform/framework/qt/Dc.h"
#include "platform/framework/qt/Dialog.h"

using namespace handheld;

namespace {

constexpr int kDateColumnWidth = 100;
constexpr int kValueColumnWidth = 150;
// Gap between the list and the buttons under it.
constexpr int kListGap = 5;
constexpr int kNewAppointmentIconSize = 48;


}  // namespace

CVestaView::CVestaView() : CFormView(IDD_VESTA_FORM) {
    MapUpdateCommandUI(ID_REPORTS_VIEWBLOODPRESSURE, &CVestaView::OnUpdateDiaryCommand);
    MapCommand(ID_REPORTS_VIEWBLOODPRESSURE, &CVestaView::OnViewBloodPressure);
    MapUpdateCommandUI(ID_REPORTS_VIEWTEMPERATURE, &CVestaView::OnUpdateDiaryCommand);
    MapCommand(ID_REPORTS_VIEWTEMPERATURE, &CVestaView::OnViewTemperature);
    MapControl(BN_CLICKED, IDC_CLOSE, &CVestaView::OnClose);
    MapControl(BN_CLICKED, IDC_EDIT, &CVestaView::OnEdit);
    MapControl(BN_CLICKED, IDC_DELETE, &CVestaView::OnDelete);
    MapUpdateCommandUI(ID_REPORTS_VIEWAPPOINTMENTS, &CVestaView::OnUpdateAvailable);
    MapCommand(ID_REPORTS_VIEWAPPOINTMENTS, &CVestaView::OnViewAppointments);
    MapUpdateCommandUI(ID_REPORTS_MEDICATIONSCHEDULE, &CVestaView::OnUpdateDiaryCommand);
    MapCommand(ID_REPORTS_MEDICATIONSCHEDULE, &CVestaView::OnMedicationSchedule);
    MapNotify(LVN_COLUMNCLICK, IDC_REPORTLIST, &CVestaView::OnColumnClick);
    MapNotify(LVN_GETDISPINFO, IDC_REPORTLIST, &CVestaView::OnGetDispInfo);
    MapControl(BN_CLICKED, IDC_CHECKBLOODPRESSURE, &CVestaView::OnCheckBloodPressureButton);
    MapControl(BN_CLICKED, IDC_CHECKTEMPERATURE, &CVestaView::OnCheckTemperatureButton);
    MapControl(BN_CLICKED, IDC_TAKEMEDICATION, &CVestaView::OnTakeMedicationButton);
    MapControl(BN_CLICKED, IDC_NEWAPPOINTMENT, &CVestaView::OnNewAppointment);
    MapCommand(IDCANCEL, &CVestaView::OnEscape);
}

CVestaView::~CVestaView() = default;

CVestaDoc* CVestaView::GetDocument() const { return static_cast<CVestaDoc*>(m_pDocument); }

void CVestaView::DoDataExchange(CDataExchange* dx) {
    CFormView::DoDataExchange(dx);
    DDX_Control(dx, IDC_EDIT, editButton);
    DDX_Control(dx, IDC_DELETE, deleteButton);
    DDX_Control(dx, IDC_CLOSE, closeButton);
    DDX_Control(dx, IDC_REPORTLIST, reportList);
    DDX_Control(dx, IDC_CHECKBLOODPRESSURE, checkBloodPressureButton);
    DDX_Control(dx, IDC_CHECKTEMPERATURE, checkTemperatureButton);
    DDX_Control(dx, IDC_TAKEMEDICATION, takeMedicationButton);
    DDX_Control(dx, IDC_NEWAPPOINTMENT, newAppointmentButton);
}

void CVestaView::OnInitialUpdate() {
    CFormView::OnInitialUpdate();
    reportList.SetExtendedStyle(reportList.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
    ShowReportScreen(false);

    sortState.sortAscending = 1;
    sortState.sortColumn = 0;

    // The list covers the upper part of the form, down to just above the buttons.
    CRect client;
    GetClientRect(&client);
    CRect edit;
    editButton.GetWindowRect(&edit);
    ScreenToClient(&edit);
    reportList.MoveWindow(0, 0, client.Width(), edit.top - kListGap);

    newAppointmentButton.SetIcon(IDI_HERONWAY, kNewAppointmentIconSize, kNewAppointmentIconSize);

    // The template greys the three diary buttons, as the standard edition shows them.
    const BOOL diary = IsFullEdition() ? TRUE : FALSE;
    checkBloodPressureButton.EnableWindow(diary);
    checkTemperatureButton.EnableWindow(diary);
    takeMedicationButton.EnableWindow(diary);
}

BOOL CVestaView::OnEraseBkgnd(CDC* dc) {
    CRect client;
    GetClientRect(&client);
    dc->FillSolidRect(&client, GetSysColor(COLOR_BTNFACE));
    return TRUE;
}

void CVestaView::OnUpdateAvailable(CCmdUI* cmdUI) { cmdUI->Enable(TRUE); }
void CVestaView::OnUpdateDiaryCommand(CCmdUI* cmdUI) { cmdUI->Enable(IsFullEdition() ? TRUE : FALSE); }

void CVestaView::OnViewBloodPressure() { ShowReport(kBloodPressureReport, IDS_NO_BLOOD_PRESSURE); }
void CVestaView::OnViewTemperature() { ShowReport(kTemperatureReport, IDS_NO_TEMPERATURE); }
void CVestaView::OnViewAppointments() { ShowReport(kAppointmentReport, IDS_NO_APPOINTMENTS); }
void CVestaView::OnMedicationSchedule() { ShowReport(kMedicationReport, IDS_NO_MEDICATIONS_TO_TAKE); }

void CVestaView::ShowReport(int mode, UINT emptyMessage) {
    if (ReportRowCount(*GetDocument(), mode) == 0) {
        AfxMessageBox(emptyMessage, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    BuildReport(mode);
}

void CVestaView::ShowReportScreen(bool report) {
    const int reportShow = report ? SW_SHOWNORMAL : SW_HIDE;
    reportList.ShowWindow(reportShow);
    editButton.ShowWindow(reportShow);
    deleteButton.ShowWindow(reportShow);
    closeButton.ShowWindow(reportShow);
    newAppointmentButton.ShowWindow(report ? SW_HIDE : SW_SHOWNORMAL);
    // The three switched-off picture buttons stay as they are: the list, first in the
    // template and so on top, lies over them.
}

void CVestaView::BuildReport(int mode) {
    if (!IsReport(mode))
        return;
    reportMode = mode;
    ShowReportScreen(true);

    reportList.DeleteAllItems();
    // The two columns stay from one report to the next, only the value's heading changes:
    // taking them out and in again would lay the list out and paint it several times.
    if (reportList.GetColumnCount() == 2) {
        LVCOLUMN value;
        value.mask = LVCF_TEXT;
        value.text = ReportValueTitle(mode);
        reportList.SetColumn(1, value);
    } else {
        while (reportList.DeleteColumn(0)) {
        }
        reportList.InsertColumn(0, u"Date/Time", LVCFMT_LEFT, kDateColumnWidth);
        reportList.InsertColumn(1, ReportValueTitle(mode), LVCFMT_LEFT, kValueColumnWidth);
    }

    // The list holds only the count of rows; a row's texts are written when it is shown,
    // from the table position at its place in the order.
    const CVestaDoc& doc = *GetDocument();
    sortKeys.Clear();
    sortKeys.Prepare(doc, mode, sortState.sortColumn);
    shownPositions = sortKeys.SortedPositions(sortState.sortAscending != 0);
    reportList.SetItemCountEx(static_cast<int>(shownPositions.size()));

    // The report's widths are the least a column gets; a column widens to its longest text
    // (or heading), so that every moment and name can be read whole. The list scrolls
    // sideways when the columns are wider than the screen.
    const int leastWidths[] = {kDateColumnWidth, kValueColumnWidth};
    for (int column = 0; column < 2; ++column) {
        ColumnFit fit(reportList, column);
        FitReportColumn(doc, mode, column, fit);
        reportList.SetColumnWidth(column, std::max(fit.Width(true), leastWidths[column]));
    }
}

void CVestaView::SortReport() {
    // A column's keys are taken from the table once per build; the comparison only looks
    // them up.
    sortKeys.Prepare(*GetDocument(), reportMode, sortState.sortColumn);
    sortKeys.Sort(shownPositions, sortState.sortAscending != 0);
    // The selection does not follow its row to the row's new place.
    reportList.SetItemState(-1, 0, LVIS_SELECTED);
    reportList.RedrawItems(0, static_cast<int>(shownPositions.size()) - 1);
}

void CVestaView::OnGetDispInfo(NMHDR* header, LRESULT* result) {
    auto* info = reinterpret_cast<NMLVDISPINFO*>(header);
    const int item = info->item.iItem;
    if ((info->item.mask & LVIF_TEXT) && item >= 0 && static_cast<std::size_t>(item) < shownPositions.size())
        info->item.text = ReportCellText(*GetDocument(), reportMode, static_cast<int>(shownPositions[std::size_t(item)]),
                                         info->item.iSubItem);
    if (result)
        *result = 0;
}

void CVestaView::OnColumnClick(NMHDR* header, LRESULT* result) {
    const int column = reinterpret_cast<NMLISTVIEW*>(header)->iSubItem;
    if (column == sortState.sortColumn) {
        sortState.sortAscending = sortState.sortAscending ? 0 : 1;
    } else {
        sortState.sortColumn = column;
        sortState.sortAscending = 1;
    }
    if (IsReport(reportMode))
        SortReport();
    if (result)
        *result = 0;
}

void CVestaView::OnClose() { ShowReportScreen(false); }

void CVestaView::OnEscape() {
    if (closeButton.IsWindowVisible())
        OnClose();
}

int CVestaView::SelectedPosition() const {
    const int item = reportList.GetNextItem(-1, LVNI_SELECTED);
    return item < 0 || static_cast<std::size_t>(item) >= shownPositions.size()
               ? -1
               : static_cast<int>(shownPositions[std::size_t(item)]);
}

namespace {

// Runs a report's entry dialog on the row at the table position; true when it was changed.
template <class Dialog> bool EditRow(int position) {
    Dialog dialog;
    dialog.m_editMode = true;
    dialog.m_editedIndex = position;
    return dialog.DoModal() == IDOK;
}

}  // namespace

void CVestaView::OnEdit() {
    const int position = SelectedPosition();
    if (position < 0)
        return;
    bool changed = false;
    switch (reportMode) {
    case kBloodPressureReport: changed = EditRow<CBloodPressureDlg>(position); break;
    case kTemperatureReport: changed = EditRow<CCheckTemperatureDlg>(position); break;
    case kAppointmentReport: changed = EditRow<CVisitDoctorDlg>(position); break;
    case kMedicationReport: changed = EditRow<CTakeMedicineDlg>(position); break;
    default: break;
    }
    if (changed)
        BuildReport(reportMode);
}

void CVestaView::OnDelete() {
    const int position = SelectedPosition();
    if (position < 0)
        return;
    if (AfxMessageBox(IDS_ARE_YOU_SURE, MB_YESNO) != IDYES)
        return;
    if (!IsReport(reportMode))
        return;
    const SaveResult result = DeleteReportRow(*GetDocument(), reportMode, position);
    BuildReport(reportMode);
    // After a failed write the row is back in the table and on the list.
    TellSaveOutcome(result);
}

// The picture buttons are the menu's commands: they go through the routing to the frame,
// which runs the entry dialogs.
void CVestaView::SendFrameCommand(UINT command) {
    if (CFrameWnd* frame = GetParentFrame())
        frame->SendMessage(WM_COMMAND, command);
}

void CVestaView::OnCheckBloodPressureButton() { SendFrameCommand(ID_FEATURES_CHECKBLOODPRESSURE); }
void CVestaView::OnCheckTemperatureButton() { SendFrameCommand(ID_FEATURES_CHECKTEMPERATURE); }
void CVestaView::OnTakeMedicationButton() { SendFrameCommand(ID_FEATURES_TAKEMEDICATION); }
void CVestaView::OnNewAppointment() { SendFrameCommand(ID_FEATURES_VISITDOCTOR); }
