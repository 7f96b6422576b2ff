#include "device/entry/VisitDoctorDlg.h"

#include <algorithm>

#include "device/entry/EntryValues.h"
#include "device/entry/LeadTimes.h"
#include "device/entry/ReminderService.h"
#include "device/resources/ResourceIds.h"
#include "device/shell/VestaApp.h"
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
        m_workingCopy = TheDocument().m_visitDoctors.GetAt(m_editedIndex);
        m_date = m_time = m_workingCopy.date;
        m_notes = m_workingCopy.notes;
        m_remind = m_workingCopy.remind;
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

bool CVisitDoctorDlg::StoreVisit(const TVisitDoctor& visit) {
    CVestaDoc& doc = TheDocument();
    auto& visits = doc.m_visitDoctors;
    if (m_editMode)
        visits.GetAt(m_editedIndex) = visit;
    else
        visits.Append(visit);
    if (doc.SaveVisitDoctors())
        return true;
    if (m_editMode)
        visits.GetAt(m_editedIndex) = m_workingCopy;
    else
        visits.RemoveAt(visits.GetCount() - 1);
    return false;
}

void CVisitDoctorDlg::OnOK() {
    if (!UpdateData(TRUE))
        return;
    if (m_doctor.empty()) {
        AfxMessageBox(u"Please select doctor.", MB_OK | MB_ICONSTOP);
        return;
    }

    TVisitDoctor visit = BuildVisit();
    // Saving the same visit again must not leave two reminders for it.
    ReminderService::ClearRecordReminder(visit);
    visit.remind = m_remind;
    visit.before = m_leadIndex;

    if (!StoreVisit(visit))
        return;  // the document wrote nothing; the user may retry or cancel

    // A changed moment or doctor changes the reminder's text, so the search above missed the
    // reminder of the visit as it was: withdraw that one too, now that the change stands.
    // The working copy stays untouched; it was the undo copy.
    if (m_editMode && m_workingCopy.remind != 0) {
        TVisitDoctor former = m_workingCopy;
        ReminderService::ClearRecordReminder(former);
    }
    if (m_remind) {
        std::u16string text;
        visit.GetReminderText(text);
        ReminderService::SetReminder(visit.GetReminderTitle(), text, visit.date,
                                     std::max(0, LeadTimeMinutes(m_leadIndex)));
    }
    EndDialog(IDOK);
}
