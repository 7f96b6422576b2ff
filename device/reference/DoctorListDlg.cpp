/*
 * Browses the document's doctors table one row at a time. Button clicks are mapped to handlers
 * that move a RowCursor, and each move that succeeds calls ShowCurrent. ShowCurrent copies the
 * row's fields into the string members, and UpdateData(FALSE) pushes them to the controls. Adding
 * and changing a doctor go through the modal doctor editor, and the list redisplays itself
 * afterwards.
 */
#include "device/reference/DoctorListDlg.h"

#include "device/reference/ModifyDoctorDlg.h"
#include "device/resources/ResourceIds.h"
#include "device/store/VestaDoc.h"
#include "platform/framework/base/MessageBox.h"

using namespace handheld;

namespace {

// The count is read afresh on each move, so rows added by the editor are reachable.
int DoctorCount() { return TheDocument().m_doctors.GetCount(); }

}  // namespace

CDoctorListDlg::CDoctorListDlg(CWnd* parent) : CBackgroundDlg(IDD_DOCTORLIST, parent) {
    MapControl(BN_CLICKED, IDC_NEW, &CDoctorListDlg::OnNew);
    MapControl(BN_CLICKED, IDC_EDIT, &CDoctorListDlg::OnEdit);
    MapControl(BN_CLICKED, IDC_FIRST, &CDoctorListDlg::OnFirst);
    MapControl(BN_CLICKED, IDC_PREVIOUS, &CDoctorListDlg::OnPrevious);
    MapControl(BN_CLICKED, IDC_NEXT, &CDoctorListDlg::OnNext);
    MapControl(BN_CLICKED, IDC_LAST, &CDoctorListDlg::OnLast);
}

void CDoctorListDlg::DoDataExchange(CDataExchange* dx) {
    m_buttons.Bind(dx);
    DDX_Text(dx, IDC_NAME, m_name);
    DDX_Text(dx, IDC_DOCTORTYPE, m_type);
    DDX_Text(dx, IDC_ADDRESS, m_address);
    DDX_Text(dx, IDC_PHONE, m_phone);
    DDX_Text(dx, IDC_CELLULAR, m_cellular);
    DDX_Text(dx, IDC_NOTES, m_notes);
}

BOOL CDoctorListDlg::OnInitDialog() {
    // The base initialisation runs first, so the buttons are bound before their icons are set and
    // the first row is shown.
    CBackgroundDlg::OnInitDialog();
    m_buttons.SetIcons();
    OnFirst();
    return TRUE;
}

void CDoctorListDlg::ShowCurrent() {
    // With no row shown, every field is cleared and the notes field carries the prompt to add a
    // doctor.
    if (!m_cursor.ShowsRow()) {
        m_name.clear();
        m_type.clear();
        m_address.clear();
        m_phone.clear();
        m_cellular.clear();
        m_notes = LoadString(IDS_TAP_NEW_DOCTOR);
    } else {
        const TDoctor& doctor = TheDocument().m_doctors.GetAt(m_cursor.Current());
        m_name = doctor.name;
        m_type = doctor.type;
        m_address = doctor.address;
        m_phone = doctor.phone;
        m_cellular = doctor.cellular;
        m_notes = doctor.notes;
    }
    UpdateData(FALSE);
}

// Moves stop at either end; First on an empty table shows the prompt to add a doctor.
void CDoctorListDlg::OnFirst() {
    // ToFirst fails only when there is nothing to move to. ShowNone then puts the cursor on no
    // row, so ShowCurrent shows the prompt.
    if (!m_cursor.ToFirst(DoctorCount()))
        m_cursor.ShowNone();
    ShowCurrent();
}

void CDoctorListDlg::OnPrevious() {
    // At the first row the move fails and the display is left as it is.
    if (m_cursor.ToPrevious(DoctorCount()))
        ShowCurrent();
}

void CDoctorListDlg::OnNext() {
    if (m_cursor.ToNext(DoctorCount()))
        ShowCurrent();
}

void CDoctorListDlg::OnLast() {
    if (m_cursor.ToLast(DoctorCount()))
        ShowCurrent();
}

void CDoctorListDlg::OnNew() {
    CModifyDoctorDlg editor(this);
    if (editor.DoModal() == IDOK)
        OnLast();  // the new doctor is the last row
}

void CDoctorListDlg::OnEdit() {
    if (!m_cursor.ShowsRow())
        return;  // no doctor shown: nothing to change
    CModifyDoctorDlg editor(this);
    // The editor is told which row to change: the one shown.
    editor.m_editMode = true;
    editor.m_editedIndex = m_cursor.Current();
    // The shown row is redisplayed so that the editor's changes appear.
    if (editor.DoModal() == IDOK)
        ShowCurrent();
}
