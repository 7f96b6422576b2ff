#pragma once
// The Visit Doctor dialog: plans one doctor visit, or changes a stored one, and hands its
// reminder to the reminder service once the visits table has been written.

#include <cstdint>
#include <string>

#include "device/shell/base/BackgroundDlg.h"
#include "device/shell/base/StyledButton.h"
#include "device/store/Records.h"
#include "platform/framework/qt/Controls.h"
#include "platform/ole/DateTime.h"

class CVisitDoctorDlg : public CBackgroundDlg {
public:
    explicit CVisitDoctorDlg(handheld::CWnd* parent = nullptr);

    // The dialog's picture, stretched behind the controls.
    handheld::UINT GetBackgroundBitmapId() override;

    // Set by the caller to change the stored visit at m_editedIndex instead of adding one.
    bool m_editMode = false;
    int m_editedIndex = 0;

protected:
    handheld::BOOL OnInitDialog() override;
    void OnOK() override;
    void DoDataExchange(handheld::CDataExchange* dx) override;

private:
    TVisitDoctor BuildVisit() const;

    TVisitDoctor m_workingCopy;  // the edited row as it was

    CStyledButton m_saveButton;
    CStyledButton m_cancelButton;
    handheld::CComboBox m_doctorCombo;

    handheld::DateTime m_date;
    std::u16string m_notes;
    handheld::DateTime m_time;
    std::u16string m_doctor;
    std::int32_t m_remind = 0;
    std::int32_t m_leadIndex = 0;
};
