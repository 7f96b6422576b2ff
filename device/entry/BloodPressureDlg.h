#pragma once
// The Check Blood Pressure dialog: enters one blood-pressure reading, or changes a stored one,
// and writes the blood-pressure table before it closes.

#include <cstdint>
#include <string>

#include "device/entry/StoredMoment.h"
#include "device/shell/base/BackgroundDlg.h"
#include "device/shell/base/StyledButton.h"
#include "device/store/Records.h"
#include "platform/ole/DateTime.h"

class CBloodPressureDlg : public CBackgroundDlg {
public:
    explicit CBloodPressureDlg(handheld::CWnd* parent = nullptr);

    // The dialog's picture, stretched behind the controls.
    handheld::UINT GetBackgroundBitmapId() override;

    // Set by the caller to change the stored reading at m_editedIndex instead of adding one.
    bool m_editMode = false;
    int m_editedIndex = 0;

protected:
    handheld::BOOL OnInitDialog() override;
    void OnOK() override;
    void DoDataExchange(handheld::CDataExchange* dx) override;

private:
    TBloodPressure BuildReading() const;

    TBloodPressure m_workingCopy;  // the edited row as it was

    CStyledButton m_cancelButton;

    handheld::DateTime m_date;
    handheld::DateTime m_time;
    StoredMoment m_storedMoment;  // the edited row's moment text
    std::int32_t m_systolic = 0;
    std::int32_t m_diastolic = 0;
    std::int32_t m_pulse = 0;
    std::u16string m_notes;
};
