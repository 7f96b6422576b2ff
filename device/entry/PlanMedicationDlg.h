#pragma once
// The Plan Medication dialog (full edition): a medication planned once, at one or more times
// of day, from a first day for a number of days or until a day, with the intake's reminder.
// Plan adds the plan's intakes, each as the Take Medication dialog stores it, with their
// reminders in one table write (device/reminders/PlanBatch.h); Withdraw takes the chosen
// medication's intakes from the first day on, with their reminders, in one write too. Bad
// input gets the program's own message box and the dialog stays open.

#include <cstdint>
#include <string>

#include "device/shell/base/BackgroundDlg.h"
#include "device/shell/base/StyledButton.h"
#include "platform/framework/qt/Controls.h"
#include "platform/ole/DateTime.h"

struct MedicationPlan;

class CPlanMedicationDlg : public CBackgroundDlg {
public:
    explicit CPlanMedicationDlg(handheld::CWnd* parent = nullptr);

    // The dialog's picture, stretched behind the controls: the intake's own.
    handheld::UINT GetBackgroundBitmapId() override;

protected:
    handheld::BOOL OnInitDialog() override;
    void OnOK() override;
    void DoDataExchange(handheld::CDataExchange* dx) override;

private:
    void FillMedications();
    void ShowMeasure();
    void OnWithdraw();
    // Reads the controls into a plan; false, after telling the person, when they hold none.
    bool ReadPlan(MedicationPlan& plan);

    CStyledButton m_planButton;
    CStyledButton m_withdrawButton;
    CStyledButton m_cancelButton;
    handheld::CComboBox m_medicationCombo;

    std::u16string m_medication;
    std::u16string m_measure;
    double m_quantity = 1.0;
    std::u16string m_times = u"08:00";
    handheld::DateTime m_from;
    std::int32_t m_days = 30;
    std::int32_t m_untilSet = 0;
    handheld::DateTime m_until;
    std::int32_t m_remind = 0;
    std::int32_t m_leadIndex = 0;
};
