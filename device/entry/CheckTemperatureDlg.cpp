#include "device/entry/CheckTemperatureDlg.h"

#include <string>

#include "device/entry/EntryValues.h"
#include "device/resources/ResourceIds.h"
#include "device/shell/base/SaveMessages.h"
#include "device/store/RowEdit.h"
#include "device/store/VestaDoc.h"
#include "platform/core/Text.h"
#include "platform/framework/base/MessageBox.h"

using namespace handheld;

namespace {

// Whether a body temperature can be this value, in Celsius or in Fahrenheit.
bool IsPlausibleTemperature(double value) {
    return (value >= 32 && value <= 42) || (value >= 90 && value <= 108);
}

}  // namespace

CCheckTemperatureDlg::CCheckTemperatureDlg(CWnd* parent)
    : CBackgroundDlg(IDD_CHECKTEMPERATURE, parent), m_date(DateTime::Now()), m_time(m_date) {}

UINT CCheckTemperatureDlg::GetBackgroundBitmapId() { return IDB_CHECKTEMPERATURE; }

void CCheckTemperatureDlg::DoDataExchange(CDataExchange* dx) {
    DDX_Control(dx, IDCANCEL, m_cancelButton);
    DDX_Control(dx, IDC_TYPE, m_typeCombo);
    DDX_DateTimeCtrl(dx, IDC_DATE, m_date);
    DDX_Text(dx, IDC_NOTES, m_notes);
    DDX_DateTimeCtrl(dx, IDC_TIME, m_time);
    // No range here: a value outside both scales gets its own message on OK.
    DDX_Text(dx, IDC_VALUE, m_value);
}

// The combo sorts its entries, so the alphabetically first type comes first.
void CCheckTemperatureDlg::FillTypes() {
    const auto& types = TheDocument().m_temperatureTypes;
    for (int i = 0; i < types.GetCount(); ++i)
        m_typeCombo.AddString(types.GetAt(i).type);
}

BOOL CCheckTemperatureDlg::OnInitDialog() {
    CBackgroundDlg::OnInitDialog();
    FillTypes();
    if (!m_editMode) {
        if (m_typeCombo.GetCount() > 0)
            m_typeCombo.SetCurSel(0);
        return TRUE;
    }

    m_workingCopy = TheDocument().m_checkTemperatures.GetAt(m_editedIndex);
    m_storedMoment.Load(m_workingCopy.checkdate, m_date, m_time);
    m_value = TextToDouble(m_workingCopy.value);
    m_notes = m_workingCopy.notes;
    UpdateData(FALSE);
    // A type renamed or deleted since leaves no type selected.
    const int stored = m_typeCombo.FindStringExact(-1, m_workingCopy.type);
    if (stored != CB_ERR)
        m_typeCombo.SetCurSel(stored);
    return TRUE;
}

TCheckTemperature CCheckTemperatureDlg::BuildCheck() const {
    TCheckTemperature check;
    check.checkdate = m_storedMoment.Text(m_date, m_time);
    check.value = TwoDecimals(m_value);
    const int selected = m_typeCombo.GetCurSel();
    if (selected >= 0)
        check.type = m_typeCombo.GetLBText(selected);
    check.notes = m_notes;
    return check;
}

void CCheckTemperatureDlg::OnOK() {
    if (!UpdateData(TRUE))
        return;
    if (!IsPlausibleTemperature(m_value)) {
        AfxMessageBox(IDS_INVALID_TEMPERATURE, MB_OK | MB_ICONSTOP);
        return;
    }
    CVestaDoc& doc = TheDocument();
    if (!TellSaveOutcome(PutRow(doc, doc.m_checkTemperatures, m_editMode ? m_editedIndex : kNewRow, BuildCheck()))) {
        // The table is as it was; the entered values stay for another try.
        AfxMessageBox(u"Cannot add your record.", MB_OK | MB_ICONSTOP);
        return;
    }
    EndDialog(IDOK);
}
