/*
 * Runs the editor for one row of the document's doctors table. OnInitDialog fills the type combo
 * from the document's doctor types. When the caller has set m_editMode, it also copies row
 * m_editedIndex into the member strings and pushes them to the controls. OnOK pulls the controls
 * back and refuses an empty name. It then builds a fresh row through BuildDoctor and hands it to
 * PutRow, closing with IDOK only when TellSaveOutcome reports success.
 */
#include "device/reference/ModifyDoctorDlg.h"

#include "device/resources/ResourceIds.h"
#include "device/shell/base/SaveMessages.h"
#include "device/store/RowEdit.h"
#include "device/store/VestaDoc.h"
#include "platform/framework/base/MessageBox.h"

using namespace handheld;

CModifyDoctorDlg::CModifyDoctorDlg(CWnd* parent) : CBackgroundDlg(IDD_MODIFYDOCTOR, parent) {}

void CModifyDoctorDlg::DoDataExchange(CDataExchange* dx) {
    DDX_Control(dx, IDCANCEL, m_cancelButton);
    DDX_Control(dx, IDC_TYPE, m_typeCombo);
    DDX_Text(dx, IDC_NAME, m_name);
    DDX_Text(dx, IDC_ADDRESS, m_address);
    DDX_Text(dx, IDC_PHONE, m_phone);
    DDX_Text(dx, IDC_CELLULAR, m_cellular);
    DDX_Text(dx, IDC_NOTES, m_notes);
}

BOOL CModifyDoctorDlg::OnInitDialog() {
    CBackgroundDlg::OnInitDialog();

    // The combo sorts the types itself.
    const auto& types = TheDocument().m_doctorTypes;
    for (int i = 0; i < types.GetCount(); ++i)
        m_typeCombo.AddString(types.GetAt(i).name);

    if (m_editMode) {
        // GetAt is called with m_editedIndex as given, so the caller must set it to an existing
        // row before DoModal.
        m_workingCopy = TheDocument().m_doctors.GetAt(m_editedIndex);
        m_name = m_workingCopy.name;
        m_address = m_workingCopy.address;
        m_phone = m_workingCopy.phone;
        m_cellular = m_workingCopy.cellular;
        m_notes = m_workingCopy.notes;
        // A type that begins no entry (the types file was replaced) leaves none selected.
        m_typeCombo.SetCurSel(m_typeCombo.FindString(-1, m_workingCopy.type));
        UpdateData(FALSE);
    } else if (m_typeCombo.GetCount() > 0) {
        // FindStringExact ignores case but needs the whole entry, so "OTHER" is chosen and
        // "Otherwise" is not; with no match it returns CB_ERR and nothing is selected.
        m_typeCombo.SetCurSel(m_typeCombo.FindStringExact(-1, u"Other"));
    }
    return TRUE;
}

TDoctor CModifyDoctorDlg::BuildDoctor() const {
    TDoctor doctor;
    doctor.name = m_name;
    doctor.address = m_address;
    doctor.phone = m_phone;
    doctor.cellular = m_cellular;
    doctor.notes = m_notes;
    const int type = m_typeCombo.GetCurSel();
    // With nothing selected the type keeps TDoctor's default; the tests expect an empty stored
    // type then.
    if (type != CB_ERR)
        doctor.type = m_typeCombo.GetLBText(type);
    return doctor;
}

void CModifyDoctorDlg::OnOK() {
    if (!UpdateData(TRUE))
        return;
    // Only the length counts: a name of blanks is a name.
    if (m_name.empty()) {
        AfxMessageBox(IDS_ENTER_DOCTOR_NAME, MB_OK | MB_ICONSTOP);
        return;
    }
    CVestaDoc& doc = TheDocument();
    // kNewRow appends the row; an index replaces that row in place.
    if (TellSaveOutcome(PutRow(doc, doc.m_doctors, m_editMode ? m_editedIndex : kNewRow, BuildDoctor())))
        EndDialog(IDOK);
    // Otherwise nothing was written: the dialog stays open to retry or cancel.
}
