#pragma once
// The Measure List dialog: lists every measure, adds one through an entry field shown on
// demand, and deletes the selected one. Each change is written to the measures table at once.

#include <string>

#include "device/shell/base/BackgroundDlg.h"
#include "device/shell/base/StyledButton.h"
#include "platform/framework/qt/Controls.h"

class CMeasureListDlg : public CBackgroundDlg {
public:
    explicit CMeasureListDlg(handheld::CWnd* parent = nullptr);

    handheld::UINT GetBackgroundBitmapId() override;

protected:
    handheld::BOOL OnInitDialog() override;
    void DoDataExchange(handheld::CDataExchange* dx) override;

private:
    void OnAdd();
    void OnSave();
    void OnDelete();
    // The label, edit and Save button in which a new measure is entered.
    void ShowEntryGroup(bool show);
    // Every row of the table, each item carrying its row's index (the list sorts itself).
    void FillList();

    CStyledButton m_saveButton;
    CStyledButton m_deleteButton;
    CStyledButton m_addButton;
    handheld::CListBox m_list;

    std::u16string m_newMeasure;
};
