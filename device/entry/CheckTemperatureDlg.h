#pragma once
// The Check Temperature dialog: enters one body-temperature check, or changes a stored one,
// and writes the temperature-check table before it closes. One value field takes both
// scales: 32 to 42 is read as Celsius, 90 to 108 as Fahrenheit.

#include <string>

#include "device/entry/StoredMoment.h"
#include "device/shell/base/BackgroundDlg.h"
#include "device/shell/base/StyledButton.h"
#include "device/store/Records.h"
#include "platform/framework/qt/Controls.h"
#include "platform/ole/DateTime.h"

class CCheckTemperatureDlg : public CBackgroundDlg {
public:
    explicit CCheckTemperatureDlg(handheld::CWnd* parent = nullptr);

    // The dialog's picture, stretched behind the controls.
    handheld::UINT GetBackgroundBitmapId() override;

    // Set by the caller to change the stored check at m_editedIndex instead of adding one.
    bool m_editMode = false;
    int m_editedIndex = 0;

protected:
    handheld::BOOL OnInitDialog() override;
    void OnOK() override;
    void DoDataExchange(handheld::CDataExchange* dx) override;

private:
    void FillTypes();
    TCheckTemperature BuildCheck() const;

    TCheckTemperature m_workingCopy;  // the edited row as it was

    CStyledButton m_cancelButton;
    handheld::CComboBox m_typeCombo;

    handheld::DateTime m_date;
    std::u16string m_notes;
    handheld::DateTime m_time;
    StoredMoment m_storedMoment;  // the edited row's moment text
    double m_value = 33.0;
};
