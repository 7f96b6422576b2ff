#include "device/entry/TakeMedicineDlg.h"

#include <string>
#include <utility>

#include "device/entry/EntryValues.h"
#include "device/entry/MedicationChoice.h"
#include "device/entry/ReminderSwap.h"
#include "device/resources/ResourceIds.h"
#include "device/shell/base/SaveMessages.h"
#include "device/store/RowEdit.h"
#include "device/store/VestaDoc.h"
#include "platform/core/Text.h"
#include "platform/framework/base/MessageBox.h"

using namespace handheld;

CTakeMedicineDlg::CTakeMedicineDlg(CWnd* parent)
    : CBackgroundDlg(IDD_TAKEMEDICINE, parent), m_date(DateTime::Now()), m_time(m_date) {
    MapControl(CBN_SELCHANGE, IDC_MEDICATION, &CTakeMedicineDlg::ShowMeasure);
}

UINT CTakeMedicineDlg::GetBackgroundBitmapId() { return IDB_TAKEMEDICINE; }

void CTakeMedicineDlg::DoDataExchange(CDataExchange* dx) {
    DDX_Control(dx, IDOK, m_saveButton);
    DDX_Control(dx, IDCANCEL, m_cancelButton);
    DDX_Control(dx, IDC_MEDICATION, m_medicationCombo);
    DDX_DateTimeCtrl(dx, IDC_DATE, m_date);
    DDX_DateTimeCtrl(dx, IDC_TIME, m_time);
    DDX_Text(dx, IDC_MEASURE, m_measure);
    DDX_CBString(dx, IDC_MEDICATION, m_medication);
    DDX_Text(dx, IDC_QUANTITY, m_quantity);
    DDV_MinMaxDouble(dx, m_quantity, 0.001, 10000000);
    DDX_Check(dx, IDC_REMIND, m_remind);
    DDX_CBIndex(dx, IDC_BEFORE, m_leadIndex);
}

// Medications in table order; each entry carries its row as item data, for its measure.
void CTakeMedicineDlg::FillMedications() { FillMedicationChoice(m_medicationCombo); }

BOOL CTakeMedicineDlg::OnInitDialog() {
    m_bFullScreen = FALSE;
    CBackgroundDlg::OnInitDialog();  // the template fills the lead times
    ShowDoneButton(FALSE);

    m_remind = 0;
    m_leadIndex = 0;
    FillMedications();
    UpdateData(FALSE);
    if (m_medicationCombo.GetCount() > 0)
        m_medicationCombo.SetCurSel(0);
    UpdateData(TRUE);  // the medication is now the first one, or empty without medications

    if (m_editMode) {
        m_workingCopy = std::as_const(TheDocument().m_takeMedicines).GetAt(m_editedIndex);
        // The stored name may differ in case from the medication's row, or name one that is
        // gone: then the first medication stays selected.
        const int stored = m_medicationCombo.FindStringExact(-1, m_workingCopy.name);
        if (stored != CB_ERR)
            m_medicationCombo.SetCurSel(stored);
        UpdateData(TRUE);
        m_date = m_time = m_workingCopy.date;
        m_quantity = TextToDouble(m_workingCopy.quantity);
        m_remind = m_workingCopy.remind != 0 ? 1 : 0;  // any nonzero flag is a reminder
        // A lead time this dialog does not offer leaves the list without a selection.
        m_leadIndex = m_workingCopy.before;
        UpdateData(FALSE);
    }
    ShowMeasure();
    return TRUE;
}

void CTakeMedicineDlg::ShowMeasure() {
    if (m_medicationCombo.GetCurSel() < 0)
        return;
    if (!UpdateData(TRUE))
        return;  // the prompt has been shown
    m_measure = SelectedMedicationMeasure(m_medicationCombo, m_measure);
    UpdateData(FALSE);
}

TTakeMedicine CTakeMedicineDlg::BuildIntake() const {
    TTakeMedicine intake;
    intake.date = PickedMoment(m_date, m_time);
    intake.name = m_medication;
    intake.quantity = TwoDecimals(m_quantity);
    intake.remind = m_remind;
    // No lead time selected (a stored one this dialog does not offer): the exact time.
    intake.before = m_leadIndex >= 0 ? m_leadIndex : 0;
    return intake;
}

void CTakeMedicineDlg::OnOK() {
    if (!UpdateData(TRUE))
        return;
    if (m_medication.empty()) {
        AfxMessageBox(u"Please select medication. ", MB_OK | MB_ICONSTOP);
        return;
    }

    const TTakeMedicine intake = BuildIntake();
    // The reminder of the intake as it was names its former medication; it is withdrawn only
    // once the change stands, after the new one was scheduled (ReminderSwap.h).
    CVestaDoc& doc = TheDocument();
    const int index = m_editMode ? m_editedIndex : kNewRow;
    ReminderSwap reminder(doc.m_takeMedicines, index, intake);
    if (!TellSaveOutcome(PutRow(doc, doc.m_takeMedicines, index, intake, &reminder)))
        return;  // table, file and reminders are as they were; the user may retry or cancel
    EndDialog(IDOK);
}
