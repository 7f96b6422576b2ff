#pragma once
// The Take Medication dialog: plans one medication intake, or changes a stored one, shows the
// chosen medication's measure beside the quantity, and hands the intake's reminder to the
// reminder service once the intakes table has been written.

#include <cstdint>
#include <string>

#include "device/shell/base/BackgroundDlg.h"
#include "device/shell/base/StyledButton.h"
#include "device/store/Records.h"
#include "platform/framework/qt/Controls.h"
#include "platform/ole/DateTime.h"

class CTakeMedicineDlg : public CBackgroundDlg {
public:
    explicit CTakeMedicineDlg(handheld::CWnd* parent = nullptr);

    // The dialog's picture, stretched behind the controls.
    handheld::UINT GetBackgroundBitmapId() override;

    // Set by the caller to change the stored intake at m_editedIndex instead of adding one.
    bool m_editMode = false;
    int m_editedIndex = 0;

protected:
    handheld::BOOL OnInitDialog() override;
    void OnOK() override;
    void DoDataExchange(handheld::CDataExchange* dx) override;

private:
    void FillMedications();
    // Shows the measure of the selected medication; leaves it as it was while an entered
    // value does not pass its check.
    void ShowMeasure();
    TTakeMedicine BuildIntake() const;

    TTakeMedicine m_workingCopy;  // the edited row as it was

    CStyledButton m_saveButton;
    CStyledButton m_cancelButton;
    handheld::CComboBox m_medicationCombo;

    handheld::DateTime m_date;
    handheld::DateTime m_time;
    std::u16string m_measure;
    std::u16string m_medication;
    double m_quantity = 1.0;
    std::int32_t m_remind = 0;
    std::int32_t m_leadIndex = -1;
};
