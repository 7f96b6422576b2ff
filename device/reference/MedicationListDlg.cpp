/*
 * Browses the document's medicines table one row at a time, the same way as the doctor list. A
 * RowCursor is moved by the navigation buttons, and ShowCurrent fills the name and notes fields
 * and a one-item measure combo from the current row. Adding and changing a medication go through
 * the modal medication editor. Unlike the doctor list, a failed move to the first row leaves the
 * cursor and display unchanged.
 */
#include "device/reference/MedicationListDlg.h"

#include "device/reference/ModifyMedicationDlg.h"
#include "device/resources/ResourceIds.h"
#include "device/store/VestaDoc.h"
#include "platform/framework/base/MessageBox.h"

using namespace handheld;

namespace {

// The count is read on each move, so a medication added by the editor can be reached.
int MedicationCount() { return TheDocument().m_medicines.GetCount(); }

}  // namespace

CMedicationListDlg::CMedicationListDlg(CWnd* parent) : CBackgroundDlg(IDD_MEDICATIONLIST, parent) {
    MapControl(BN_CLICKED, IDC_NEW, &CMedicationListDlg::OnNew);
    MapControl(BN_CLICKED, IDC_EDIT, &CMedicationListDlg::OnEdit);
    MapControl(BN_CLICKED, IDC_FIRST, &CMedicationListDlg::OnFirst);
    MapControl(BN_CLICKED, IDC_PREVIOUS, &CMedicationListDlg::OnPrevious);
    MapControl(BN_CLICKED, IDC_NEXT, &CMedicationListDlg::OnNext);
    MapControl(BN_CLICKED, IDC_LAST, &CMedicationListDlg::OnLast);
}

UINT CMedicationListDlg::GetBackgroundBitmapId() { return IDB_MEDICATIONLIST; }

void CMedicationListDlg::DoDataExchange(CDataExchange* dx) {
    m_buttons.Bind(dx);
    DDX_Control(dx, IDC_MEASURECOMBO, m_measureCombo);
    DDX_Text(dx, IDC_NAME, m_name);
    DDX_Text(dx, IDC_NOTES, m_notes);
}

BOOL CMedicationListDlg::OnInitDialog() {
    m_bFullScreen = FALSE;
    // The full-screen flag is cleared before the base initialisation runs. The buttons must be
    // bound before their icons are set.
    CBackgroundDlg::OnInitDialog();
    ShowDoneButton(FALSE);
    m_buttons.SetIcons();
    OnFirst();
    return TRUE;
}

void CMedicationListDlg::ShowCurrent() {
    // The combo is emptied on every display, so it never holds more than the one measure of the
    // shown medication.
    m_measureCombo.ResetContent();
    if (!m_cursor.ShowsRow()) {
        m_name.clear();
        m_notes.clear();
    } else {
        const TMedicine& medicine = TheDocument().m_medicines.GetAt(m_cursor.Current());
        m_name = medicine.name;
        m_notes = medicine.notes;
        // The stored text, whether or not the measures table still holds it.
        m_measureCombo.SetCurSel(m_measureCombo.AddString(medicine.measure));
    }
    UpdateData(FALSE);
}

// Moves stop at either end. An empty table shows empty fields and asks for nothing.
void CMedicationListDlg::OnFirst() {
    // There is no ShowNone here. On an empty table the cursor stays where it was and nothing is
    // redrawn.
    if (m_cursor.ToFirst(MedicationCount()))
        ShowCurrent();
}

void CMedicationListDlg::OnPrevious() {
    // At either end the move fails and the fields keep the row already shown.
    if (m_cursor.ToPrevious(MedicationCount()))
        ShowCurrent();
}

void CMedicationListDlg::OnNext() {
    if (m_cursor.ToNext(MedicationCount()))
        ShowCurrent();
}

void CMedicationListDlg::OnLast() {
    if (m_cursor.ToLast(MedicationCount()))
        ShowCurrent();
}

void CMedicationListDlg::OnNew() {
    CModifyMedicationDlg editor(this);
    if (editor.DoModal() == IDOK)
        OnLast();  // the new medication is the last row
}

void CMedicationListDlg::OnEdit() {
    if (!m_cursor.ShowsRow())
        return;  // no medication shown: nothing to change
    CModifyMedicationDlg editor(this);
    // The editor works on the row currently shown.
    editor.m_editMode = true;
    editor.m_editedIndex = m_cursor.Current();
    // The row is redisplayed so that the editor's changes show in the fields.
    if (editor.DoModal() == IDOK)
        ShowCurrent();
}
