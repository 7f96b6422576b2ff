/*
 * Runs the Plan Medication dialog. ReadPlan reads the controls into a MedicationPlan, checking the
 * medication, the clock times and the plan's rules. OnOK expands the plan into intake rows
 * appended in one write. OnWithdraw removes the chosen medication's intakes from the first day on,
 * after a confirmation. Every failure returns with the dialog still open; only a completed save,
 * or a withdrawal of at least one row, ends it with IDOK.
 */
#include "device/entry/PlanMedicationDlg.h"

#include <cwctype>
#include <string>
#include <vector>

#include "device/entry/LeadTimes.h"
#include "device/entry/MedicationChoice.h"
#include "device/reminders/MedicationPlan.h"
#include "device/reminders/PlanBatch.h"
#include "device/resources/ResourceIds.h"
#include "device/shell/base/SaveMessages.h"
#include "device/store/VestaDoc.h"
#include "platform/core/Text.h"
#include "platform/framework/base/MessageBox.h"

using namespace handheld;

namespace {

// A problem sentence from the plan's rules as the person reads it: capital first, full stop.
std::u16string AsMessage(const std::string& problem) {
    // An empty problem still yields a lone full stop.
    std::u16string text = Utf8ToUtf16(problem);
    if (!text.empty())
        text[0] = static_cast<char16_t>(std::towupper(text[0]));
    return text + u".";
}

}  // namespace

CPlanMedicationDlg::CPlanMedicationDlg(CWnd* parent)
    : CBackgroundDlg(IDD_PLANMEDICATION, parent), m_from(DateTime::Now()), m_until(m_from) {
    // Picking another medication refreshes the measure field.
    MapControl(CBN_SELCHANGE, IDC_MEDICATION, &CPlanMedicationDlg::ShowMeasure);
    MapControl(BN_CLICKED, IDC_WITHDRAW, &CPlanMedicationDlg::OnWithdraw);
}

UINT CPlanMedicationDlg::GetBackgroundBitmapId() { return IDB_TAKEMEDICINE; }

// The order decides which prompt a person sees first when several values are wrong.
void CPlanMedicationDlg::DoDataExchange(CDataExchange* dx) {
    DDX_Control(dx, IDOK, m_planButton);
    DDX_Control(dx, IDC_WITHDRAW, m_withdrawButton);
    DDX_Control(dx, IDCANCEL, m_cancelButton);
    DDX_Control(dx, IDC_MEDICATION, m_medicationCombo);
    DDX_CBString(dx, IDC_MEDICATION, m_medication);
    DDX_Text(dx, IDC_MEASURE, m_measure);
    DDX_Text(dx, IDC_QUANTITY, m_quantity);
    DDV_MinMaxDouble(dx, m_quantity, 0.001, 10000000);
    DDX_Text(dx, IDC_TIMES, m_times);
    DDX_DateTimeCtrl(dx, IDC_DATE, m_from);
    DDX_Text(dx, IDC_DAYS, m_days);
    // The day count is checked even when the until box is ticked, since the field is exchanged
    // either way.
    DDV_MinMaxInt(dx, m_days, 1, kMaxPlanRows);
    DDX_Check(dx, IDC_UNTIL, m_untilSet);
    DDX_DateTimeCtrl(dx, IDC_UNTILDATE, m_until);
    DDX_Check(dx, IDC_REMIND, m_remind);
    DDX_CBIndex(dx, IDC_BEFORE, m_leadIndex);
}

// Medications in table order; each entry carries its row as item data, for its measure.
void CPlanMedicationDlg::FillMedications() { FillMedicationChoice(m_medicationCombo); }

BOOL CPlanMedicationDlg::OnInitDialog() {
    CBackgroundDlg::OnInitDialog();
    ShowDoneButton(FALSE);  // Plan, Withdraw and Cancel say what happens
    FillMedications();
    // Defaults go into the controls first. Once the first medication is selected, UpdateData(TRUE)
    // reads its name back so that ShowMeasure sees it.
    UpdateData(FALSE);
    if (m_medicationCombo.GetCount() > 0)
        m_medicationCombo.SetCurSel(0);
    UpdateData(TRUE);
    ShowMeasure();
    return TRUE;
}

void CPlanMedicationDlg::ShowMeasure() {
    if (m_medicationCombo.GetCurSel() < 0)
        return;
    // A bad quantity or day count elsewhere in the dialog blocks the measure update until it is
    // corrected.
    if (!UpdateData(TRUE))
        return;  // the prompt has been shown
    m_measure = SelectedMedicationMeasure(m_medicationCombo, m_measure);
    UpdateData(FALSE);
}

bool CPlanMedicationDlg::ReadPlan(MedicationPlan& plan) {
    if (!UpdateData(TRUE))
        return false;
    if (m_medication.empty()) {
        AfxMessageBox(u"Please select medication. ", MB_OK | MB_ICONSTOP);
        return false;
    }
    std::string problem;
    // ParseClockTimes fills plan.times or sets a problem sentence.
    if (!ParseClockTimes(Utf16ToUtf8(m_times), plan.times, problem)) {
        AfxMessageBox(AsMessage(problem), MB_OK | MB_ICONSTOP);
        return false;
    }
    plan.medication = m_medication;
    plan.quantity = m_quantity;
    plan.firstDay = m_from;
    // With the until box ticked, DaysFromTo of the two dates replaces m_days.
    plan.days = m_untilSet ? DaysFromTo(m_from, m_until) : m_days;
    // As the Take Medication dialog: the list's lead time (its first three) when "Remind me" is ticked.
    plan.leadMinutes = m_remind ? LeadTimeMinutes(m_leadIndex >= 0 && m_leadIndex < 3 ? m_leadIndex : 0) : kNoReminder;
    // An empty problem means the plan passes its rules.
    problem = PlanProblem(plan);
    if (!problem.empty()) {
        AfxMessageBox(AsMessage(problem), MB_OK | MB_ICONSTOP);
        return false;
    }
    return true;
}

void CPlanMedicationDlg::OnOK() {
    MedicationPlan plan;
    if (!ReadPlan(plan))
        return;
    const std::vector<TTakeMedicine> rows = PlannedIntakes(plan);
    if (!TellSaveOutcome(AppendIntakes(TheDocument(), rows)))
        return;  // table, file and reminders are as they were; the person may retry or cancel
    // The appended rows are kept so that ClockSkips can find planned moments the clock skips.
    const std::vector<DateTime> skipped = ClockSkips(rows);
    if (!skipped.empty()) {
        // Only the first skipped moment is named; with three skipped, the text adds ", nor 2 more
        // of the planned times".
        std::u16string text = skipped.front().Format() + u" does not occur on this clock (it goes forward that night)";
        if (skipped.size() > 1)
            text += u", nor " + Utf8ToUtf16(std::to_string(skipped.size() - 1)) + u" more of the planned times";
        AfxMessageBox(text + u". The reminder comes when the clock passes it.", MB_OK | MB_ICONEXCLAMATION);
    }
    EndDialog(IDOK);
}

void CPlanMedicationDlg::OnWithdraw() {
    if (!UpdateData(TRUE))
        return;
    if (m_medication.empty()) {
        AfxMessageBox(u"Please select medication. ", MB_OK | MB_ICONSTOP);
        return;
    }
    if (AfxMessageBox(IDS_ARE_YOU_SURE, MB_YESNO) != IDYES)
        return;
    // The save result is checked before the row count, so a failed write never shows the empty
    // notice.
    const Withdrawal withdrawn = WithdrawIntakes(TheDocument(), m_medication, m_from);
    if (!TellSaveOutcome(withdrawn.result))
        return;
    // A write that removed nothing keeps the dialog open.
    if (withdrawn.rows == 0) {
        AfxMessageBox(u"There are no intakes of " + m_medication + u" to withdraw from that day on.",
                      MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    EndDialog(IDOK);
}
