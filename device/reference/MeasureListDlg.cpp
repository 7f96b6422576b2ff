#include "device/reference/MeasureListDlg.h"

#include "device/resources/ResourceIds.h"
#include "device/shell/base/SaveMessages.h"
#include "device/store/RowEdit.h"
#include "device/store/VestaDoc.h"

using namespace handheld;

CMeasureListDlg::CMeasureListDlg(CWnd* parent) : CBackgroundDlg(IDD_MEASURELIST, parent) {
    MapControl(BN_CLICKED, IDC_ADD, &CMeasureListDlg::OnAdd);
    MapControl(BN_CLICKED, IDC_SAVEMEASURE, &CMeasureListDlg::OnSave);
    MapControl(BN_CLICKED, IDC_DELETE, &CMeasureListDlg::OnDelete);
}

UINT CMeasureListDlg::GetBackgroundBitmapId() { return IDB_MEASURELIST; }

void CMeasureListDlg::DoDataExchange(CDataExchange* dx) {
    DDX_Control(dx, IDC_SAVEMEASURE, m_saveButton);
    DDX_Control(dx, IDC_DELETE, m_deleteButton);
    DDX_Control(dx, IDC_ADD, m_addButton);
    DDX_Control(dx, IDC_MEASURES, m_list);
    DDX_Text(dx, IDC_NAME, m_newMeasure);
}

BOOL CMeasureListDlg::OnInitDialog() {
    m_bFullScreen = FALSE;
    CBackgroundDlg::OnInitDialog();
    ShowDoneButton(FALSE);
    ShowEntryGroup(false);
    FillList();
    return TRUE;
}

void CMeasureListDlg::ShowEntryGroup(bool show) {
    for (int id : {IDC_ENTERMEASURE, IDC_NAME, IDC_SAVEMEASURE})
        GetDlgItem(id)->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

void CMeasureListDlg::FillList() {
    m_list.ResetContent();
    const auto& measures = TheDocument().m_measures;
    for (int i = 0; i < measures.GetCount(); ++i)
        m_list.SetItemData(m_list.AddString(measures.GetAt(i).name), static_cast<std::uintptr_t>(i));
}

// The edit keeps the text typed last time, so it shows again.
void CMeasureListDlg::OnAdd() {
    ShowEntryGroup(true);
    GetDlgItem(IDC_NAME)->SetFocus();
}

void CMeasureListDlg::OnSave() {
    if (!UpdateData(TRUE))
        return;
    if (!m_newMeasure.empty()) {
        // Exactly as typed: no trimming, and a name already listed is stored again.
        TMeasure measure;
        measure.name = m_newMeasure;
        CVestaDoc& doc = TheDocument();
        TellSaveOutcome(PutRow(doc, doc.m_measures, kNewRow, measure));
        FillList();
    }
    ShowEntryGroup(false);
}

// No confirmation. When the write fails the row goes back to its place, so that the list and
// the table match the file that was kept, instead of a measure that looks deleted coming back
// at the next start.
void CMeasureListDlg::OnDelete() {
    const int selected = m_list.GetCurSel();
    if (selected == LB_ERR)
        return;
    CVestaDoc& doc = TheDocument();
    TellSaveOutcome(RemoveRow(doc, doc.m_measures, static_cast<int>(m_list.GetItemData(selected))));
    FillList();
}
