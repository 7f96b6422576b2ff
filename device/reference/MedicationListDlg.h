#pragma once
// The Medication List dialog: shows one medication at a time, read-only, with buttons to move
// to the first, previous, next and last medication, and to add a medication or change the one
// shown.

#include <string>

#include "device/reference/BrowseButtons.h"
#include "device/reference/RowCursor.h"
#include "device/shell/base/BackgroundDlg.h"
#include "platform/framework/qt/Controls.h"

class CMedicationListDlg : public CBackgroundDlg {
public:
    explicit CMedicationListDlg(handheld::CWnd* parent = nullptr);

    // The row shown, or -1 while the table is empty.
    int CurrentIndex() const { return m_cursor.Current(); }

    handheld::UINT GetBackgroundBitmapId() override;

protected:
    handheld::BOOL OnInitDialog() override;
    void DoDataExchange(handheld::CDataExchange* dx) override;

private:
    void OnNew();
    void OnEdit();
    void OnFirst();
    void OnPrevious();
    void OnNext();
    void OnLast();
    void ShowCurrent();

    RowCursor m_cursor;

    BrowseButtons m_buttons;
    // Disabled: it only shows the measure of the medication on screen.
    handheld::CComboBox m_measureCombo;

    std::u16string m_name;
    std::u16string m_notes;
};
