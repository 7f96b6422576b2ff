#include "device/entry/BloodPressureDlg.h"

#include <string>

#include "device/entry/EntryValues.h"
#include "device/resources/ResourceIds.h"
#include "device/shell/base/SaveMessages.h"
#include "device/store/RowEdit.h"
#include "device/store/VestaDoc.h"
#include "platform/core/Text.h"
#include "platform/framework/base/MessageBox.h"

using namespace handheld;

CBloodPressureDlg::CBloodPressureDlg(CWnd* parent)
    : CBackgroundDlg(IDD_BLOODPRESSURE, parent), m_date(DateTime::Now()), m_time(m_date) {}

UINT CBloodPressureDlg::GetBackgroundBitmapId() { return IDB_BLOODPRESSURE; }

// The order decides which prompt a person sees first when several values are wrong.
void CBloodPressureDlg::DoDataExchange(CDataExchange* dx) {
    DDX_Control(dx, IDCANCEL, m_cancelButton);
    DDX_DateTimeCtrl(dx, IDC_DATE, m_date);
    DDX_DateTimeCtrl(dx, IDC_TIME, m_time);
    DDX_Text(dx, IDC_SYSTOLIC, m_systolic);
    DDV_MinMaxInt(dx, m_systolic, 30, 300);
    DDX_Text(dx, IDC_DIASTOLIC, m_diastolic);
    DDV_MinMaxInt(dx, m_diastolic, 5, 180);
    DDX_Text(dx, IDC_NOTES, m_notes);
    DDX_Text(dx, IDC_PULSE, m_pulse);
    DDV_MinMaxInt(dx, m_pulse, 0, 250);
}

BOOL CBloodPressureDlg::OnInitDialog() {
    CBackgroundDlg::OnInitDialog();
    if (!m_editMode)
        return TRUE;  // the moment of construction, zeros and no notes

    m_workingCopy = TheDocument().m_bloodPressures.GetAt(m_editedIndex);
    m_storedMoment.Load(m_workingCopy.date, m_date, m_time);
    // The record keeps the two pressures crosswise: `systolic` holds the diastolic value.
    m_diastolic = TextToInt(m_workingCopy.systolic);
    m_systolic = TextToInt(m_workingCopy.asystolic);
    m_pulse = TextToInt(m_workingCopy.pulse);
    m_notes = m_workingCopy.notes;
    UpdateData(FALSE);
    return TRUE;
}

TBloodPressure CBloodPressureDlg::BuildReading() const {
    TBloodPressure reading;
    reading.date = m_storedMoment.Text(m_date, m_time);
    reading.systolic = IntegerText(m_diastolic);
    reading.asystolic = IntegerText(m_systolic);
    reading.pulse = IntegerText(m_pulse);
    reading.notes = m_notes;
    return reading;
}

void CBloodPressureDlg::OnOK() {
    if (!UpdateData(TRUE))
        return;
    CVestaDoc& doc = TheDocument();
    if (!TellSaveOutcome(PutRow(doc, doc.m_bloodPressures, m_editMode ? m_editedIndex : kNewRow, BuildReading()))) {
        // The table is as it was; the entered values stay for another try.
        AfxMessageBox(u"Cannot add your record.", MB_OK | MB_ICONSTOP);
        return;
    }
    EndDialog(IDOK);
}
