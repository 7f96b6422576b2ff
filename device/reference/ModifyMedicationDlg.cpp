#include "device/reference/ModifyMedicationDlg.h"

#include "device/resources/ResourceIds.h"
#include "device/shell/base/SaveMessages.h"
#include "device/store/RowEdit.h"
#include "device/store/VestaDoc.h"
#include "platform/framework/base/MessageBox.h"

using namespace handheld;

CModifyMedicationDlg::CModifyMedicationDlg(CWnd* parent) : CBackgroundDlg(IDD_MODIFYMEDICATION, parent) {}

void CModifyMedicationDlg::DoDataExchange(CDataExchange* dx) {
    DDX_Control(dx, IDOK, m_saveButton);
    DDX_Control(dx, IDCANCEL, m_cancelButton);
    DDX_Control(dx, IDC_MEASURECOMBO, m_measureCombo);
    DDX_Text(dx, IDC_NAME, m_name);
    DDX_Text(dx, IDC_NOTES, m_notes);
}

BOOL CModifyMedicationDlg::OnInitDialog() {
    m_bFullScreen = FALSE;
    CBackgroundDlg::OnInitDialog();
    ShowDoneButton(FALSE);

    // The combo sorts the measures itself.
    const auto& measures = TheDocument().m_measures;
    for (int i = 0; i < measures.GetCount(); ++i)
        m_measureCombo.AddString(measures.GetAt(i).name);

    if (m_editMode) {
        m_workingCopy = TheDocument().m_medicines.GetAt(m_editedIndex);
        m_name = m_workingCopy.name;
        m_notes = m_workingCopy.notes;
        // A measure deleted since (and beginning no other entry) leaves none selected.
        m_measureCombo.SetCurSel(m_measureCombo.FindString(-1, m_workingCopy.measure));
        UpdateData(FALSE);
    } else if (m_measureCombo.GetCount() > 0) {
        m_measureCombo.SetCurSel(0);  // the alphabetically first measure
    }
    return TRUE;
}

TMedicine CModifyMedicationDlg::BuildMedicine() const {
    TMedicine medicine;
    medicine.name = m_name;
    medicine.notes = m_notes;
    const int measure = m_measureCombo.GetCurSel();
    if (measure != CB_ERR)
        medicine.measure = m_measureCombo.GetLBText(measure);
    return medicine;
}

void CModifyMedicationDlg::OnOK() {
    if (!UpdateData(TRUE))
        return;
    // Only the length counts: a name of blanks is a name.
    if (m_name.empty()) {
        AfxMessageBox(IDS_SPECIFY_MEDICATION_NAME, MB_OK | MB_ICONSTOP);
        return;
    }
    CVestaDoc& doc = TheDocument();
    if (TellSaveOutcome(PutRow(doc, doc.m_medicines, m_editMode ? m_editedIndex : kNewRow, BuildMedicine())))
        EndDialog(IDOK);
    // Otherwise nothing was written: the dialog stays open to retry or cancel.
}
