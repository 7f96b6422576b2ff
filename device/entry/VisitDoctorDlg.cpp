#include "device/entry/VisitDoctorDlg.h"

#include <utility>

#include "device/entry/EntryValues.h"
#include "device/entry/ReminderSwap.h"
#include "device/resources/ResourceIds.h"
#include "device/shell/base/SaveMessages.h"
#include "device/store/RowEdit.h"
#include "device/store/VestaDoc.h"
#include "platform/framework/base/MessageBox.h"

using namespace handheld;

CVisitDoctorDlg::CVisitDoctorDlg(CWnd* parent)
    : CBackgroundDlg(IDD_VISITDOCTOR, parent), m_date(DateTime::Now()), m_time(m_date) {}

UINT CVisitDoctorDlg::GetBackgroundBitmapId() { return IDB_VISITDOCTOR; }

void CVisitDoctorDlg::DoDataExchange(CDataExchange* dx) {
    DDX_Control(dx, IDOK, m_saveButton);
    DDX_Control(dx, IDCANCEL, m_cancelButton);
    DDX_Control(dx, IDC_DOCTOR, m_doctorCombo);
    DDX_DateTimeCtrl(dx, IDC_DATE, m_date);
    DDX_Text(dx, IDC_NOTES, m_notes);
    DDX_DateTimeCtrl(dx, IDC_TIME, m_time);
    DDX_CBString(dx, IDC_DOCTOR, m_doctor);
    DDX_Check(dx, IDC_REMIND, m_remind);
    DDX_CBIndex(dx, IDC_BEFORE, m_leadIndex);
}

BOOL CVisitDoctorDlg::OnInitDialog() {
    m_bFullScreen = FALSE;
    CBackgroundDlg::OnInitDialog();  // the template fills the lead times
    ShowDoneButton(FALSE);

    // Doctors in table order, so that entry i is row i.
    const auto& doctors = TheDocument().m_doctors;
    for (int i = 0; i < doctors.GetCount(); ++i)
        m_doctorCombo.AddString(doctors.GetAt(i).name);

    UpdateData(FALSE);
    m_doctorCombo.SetCurSel(0);
    UpdateData(TRUE);  // the doctor is now the first one, or empty without doctors

    if (m_editMode) {
        m_workingCopy = std::as_const(TheDocument().m_visitDoctors).GetAt(m_editedIndex);
        m_date = m_time = m_workingCopy.date;
        m_notes = m_workingCopy.notes;
        m_remind = m_workingCopy.remind != 0 ? 1 : 0;  // any nonzero flag is a reminder
        m_leadIndex = m_workingCopy.before;
        UpdateData(FALSE);
        // The stored name may differ in case from the doctor's row, or name nobody any more:
        // then the first doctor stays selected.
        const int stored = m_doctorCombo.FindStringExact(-1, m_workingCopy.doctor);
        if (stored != CB_ERR)
            m_doctorCombo.SetCurSel(stored);
        UpdateData(TRUE);
    }
    return TRUE;
}

TVisitDoctor CVisitDoctorDlg::BuildVisit() const {
    TVisitDoctor visit;
    visit.date = PickedMoment(m_date, m_time);
    visit.doctor = m_doctor;
    visit.notes = m_notes;
    return visit;
}

void CVisitDoctorDlg::OnOK() {
    if (!UpdateData(TRUE))
        return;
    if (m_doctor.empty()) {
        AfxMessageBox(u"Please select doctor.", MB_OK | MB_ICONSTOP);
        return;
    }

    TVisitDoctor visit = BuildVisit();
    visit.remind = m_remind;
    visit.before = m_leadIndex;

    // The new reminder is scheduled before the table is written and the former one withdrawn
    // after, so that neither a failed write nor a crash loses the reminder (ReminderSwap.h).
    CVestaDoc& doc = TheDocument();
    const int index = m_editMode ? m_editedIndex : kNewRow;
    ReminderSwap reminder(doc.m_visitDoctors, index, visit);
    if (!TellSaveOutcome(PutRow(doc, doc.m_visitDoctors, index, visit, &reminder)))
        return;  // nothing changed; the user may retry or cancel
    EndDialog(IDOK);
}
