#pragma once
// The Doctor List dialog: shows one doctor at a time, read-only, with buttons to move to the
// first, previous, next and last doctor, and to add a doctor or change the one shown.

#include <string>

#include "device/reference/BrowseButtons.h"
#include "device/reference/RowCursor.h"
#include "device/shell/base/BackgroundDlg.h"

class CDoctorListDlg : public CBackgroundDlg {
public:
    explicit CDoctorListDlg(handheld::CWnd* parent = nullptr);

    // The row shown, or -1 while the table is empty.
    int CurrentIndex() const { return m_cursor.Current(); }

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

    std::u16string m_name;
    std::u16string m_type;
    std::u16string m_address;
    std::u16string m_phone;
    std::u16string m_cellular;
    std::u16string m_notes;
};
