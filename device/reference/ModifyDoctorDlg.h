#pragma once
// The Modify Doctor dialog: enters a new doctor, or changes one, and has the doctors table
// written before it closes with OK.

#include <string>

#include "device/shell/base/BackgroundDlg.h"
#include "device/shell/base/StyledButton.h"
#include "device/store/Records.h"
#include "platform/framework/qt/Controls.h"

class CModifyDoctorDlg : public CBackgroundDlg {
public:
    explicit CModifyDoctorDlg(handheld::CWnd* parent = nullptr);

    // Set by the caller to change the doctor at m_editedIndex instead of adding one.
    bool m_editMode = false;
    int m_editedIndex = 0;

protected:
    handheld::BOOL OnInitDialog() override;
    // The dialog's OK command (the title bar's ok): the template has no Save button.
    void OnOK() override;
    void DoDataExchange(handheld::CDataExchange* dx) override;

private:
    TDoctor BuildDoctor() const;

    TDoctor m_workingCopy;  // the edited row as it was

    CStyledButton m_cancelButton;
    handheld::CComboBox m_typeCombo;

    std::u16string m_name;
    std::u16string m_address;
    std::u16string m_phone;
    std::u16string m_cellular;
    std::u16string m_notes;
};
