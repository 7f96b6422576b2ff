#pragma once
// Wrappers of the controls a dialog or form view holds. Bind one to a control of the
// template with DDX_Control (or SubclassDlgItem); the control stays the framework's.

#include <cstdint>
#include <string>

#include "platform/framework/qt/Wnd.h"

namespace handheld {

class DateTime;

enum : int { CB_ERR = -1, LB_ERR = -1 };
enum : int { BST_UNCHECKED = 0, BST_CHECKED = 1 };

class CStatic : public CWnd {};

class CButton : public CWnd {
public:
    int GetCheck() const;
    void SetCheck(int check);
    UINT GetButtonStyle() const;
    // Sends BM_SETSTYLE, so that a wrapper watching its style sees the change.
    void SetButtonStyle(UINT style, BOOL redraw = TRUE);
    UINT GetState() const;
    void SetState(BOOL pushed);
};

class CEdit : public CWnd {
public:
    void SetReadOnly(BOOL readOnly = TRUE);
    void SetSel(int start, int end);
};

class CComboBox : public CWnd {
public:
    // In sorted combo boxes the entry goes to its place in order (case ignored); returns
    // its index.
    int AddString(const std::u16string& text);
    int InsertString(int index, const std::u16string& text);
    int DeleteString(int index);
    void ResetContent();
    int GetCount() const;
    int GetCurSel() const;
    // -1 clears the selection; returns CB_ERR for an index out of range.
    int SetCurSel(int index);
    void GetLBText(int index, std::u16string& text) const;
    std::u16string GetLBText(int index) const;
    int SetItemData(int index, std::uintptr_t data);
    std::uintptr_t GetItemData(int index) const;
    // First entry after `startAfter` (-1: from the top, wrapping) whose text begins with
    // `prefix`, ignoring case.
    int FindString(int startAfter, const std::u16string& prefix) const;
    // Same, for the whole text.
    int FindStringExact(int startAfter, const std::u16string& text) const;
    // Selects the entry FindString finds; CB_ERR and no change when there is none.
    int SelectString(int startAfter, const std::u16string& prefix);
};

class CListBox : public CWnd {
public:
    int AddString(const std::u16string& text);
    int InsertString(int index, const std::u16string& text);
    int DeleteString(int index);
    void ResetContent();
    int GetCount() const;
    int GetCurSel() const;
    int SetCurSel(int index);
    int GetText(int index, std::u16string& text) const;
    int SetItemData(int index, std::uintptr_t data);
    std::uintptr_t GetItemData(int index) const;
    int FindString(int startAfter, const std::u16string& prefix) const;
    int FindStringExact(int startAfter, const std::u16string& text) const;
};

// The comparison a list view's sort calls with the item data of two items and the sort
// parameter: negative when the first goes first.
using PFNLVCOMPARE = int (*)(LPARAM data1, LPARAM data2, LPARAM sortParameter);

class CListCtrl : public CWnd {
public:
    DWORD GetExtendedStyle() const;
    DWORD SetExtendedStyle(DWORD style);
    int InsertColumn(int column, const std::u16string& heading, int format = LVCFMT_LEFT,
                     int width = -1, int subItem = -1);
    BOOL DeleteColumn(int column);
    int GetColumnCount() const;
    int GetColumnWidth(int column) const;
    // A width in pixels, or LVSCW_AUTOSIZE (as wide as the column's longest text) or
    // LVSCW_AUTOSIZE_USEHEADER (that, and at least as wide as its heading).
    BOOL SetColumnWidth(int column, int width);
    int InsertItem(int index, const std::u16string& text);
    BOOL SetItemText(int item, int subItem, const std::u16string& text);
    std::u16string GetItemText(int item, int subItem) const;
    BOOL SetItemData(int item, std::uintptr_t data);
    std::uintptr_t GetItemData(int item) const;
    BOOL DeleteItem(int item);
    BOOL DeleteAllItems();
    int GetItemCount() const;
    // LVNI_SELECTED: the next selected item after `start` (-1: from the top), or -1.
    int GetNextItem(int start, UINT flags) const;
    BOOL SetItemState(int item, UINT state, UINT mask);
    // Orders the items with the comparison; a comparison that never answers negative leaves
    // the order as it is. Equal items keep their order.
    BOOL SortItems(PFNLVCOMPARE compare, LPARAM sortParameter);
};
enum : UINT { LVIS_SELECTED = 2, LVIS_FOCUSED = 1 };

class CDateTimeCtrl : public CWnd {
public:
    // The control keeps a whole moment; the date picker shows its date, the time picker
    // its time.
    BOOL SetTime(const DateTime& value);
    BOOL GetTime(DateTime& value) const;
};

}  // namespace handheld
