#pragma once
// The Modify Medication dialog: enters a new medication, or changes one, and has the
// medications table written before it closes with OK.

#include <string>

#include "device/shell/base/BackgroundDlg.h"
#include "device/shell/base/StyledButton.h"
#include "device/store/Records.h"
#include "platform/framework/qt/Controls.h"

class CModifyMedicationDlg : public CBackgroundDlg {
public:
    explicit CModifyMedicationDlg(handheld::CWnd* parent = nullptr);

    // Set by the caller to change the medication at m_editedIndex instead of adding one.
    bool m_editMode = false;
    int m_editedIndex = 0;

protected:
    handheld::BOOL OnInitDialog() override;
    // Save (the default button, id 1) and the title bar's ok.
    void OnOK() override;
    void DoDataExchange(handheld::CDataExchange* dx) override;

private:
    TMedicine BuildMedicine() const;

    TMedicine m_workingCopy;  // the edited row as it was

    CStyledButton m_saveButton;
    CStyledButton m_cancelButton;
    handheld::CComboBox m_measureCombo;

    std::u16string m_name;
    std::u16string m_notes;
};
