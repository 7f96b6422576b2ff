#pragma once
// Wrappers of the controls a dialog or form view holds. Bind one to a control of the
// template with DDX_Control (or SubclassDlgItem); the control stays the framework's.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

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

// LVN_GETDISPINFO: a list whose owner keeps its rows (SetItemCountEx) asks for the text of
// cell (iItem, iSubItem) when it shows it; the owner writes it into `text`.
enum : UINT { LVIF_TEXT = 1 };
struct NMLVDISPINFO {
    NMHDR hdr;
    struct {
        UINT mask = LVIF_TEXT;
        int iItem = -1;
        int iSubItem = 0;
        std::u16string text;
    } item;
};

// What SetColumn changes of a column: the parts `mask` names (LVCF_*).
enum : UINT { LVCF_FMT = 1, LVCF_WIDTH = 2, LVCF_TEXT = 4 };
struct LVCOLUMN {
    UINT mask = 0;
    int fmt = 0;  // LVCFMT_*
    int cx = 0;
    std::u16string text;
};

class CListCtrl : public CWnd {
public:
    DWORD GetExtendedStyle() const;
    DWORD SetExtendedStyle(DWORD style);
    int InsertColumn(int column, const std::u16string& heading, int format = LVCFMT_LEFT,
                     int width = -1, int subItem = -1);
    BOOL DeleteColumn(int column);
    // Changes a column's heading, alignment or width in place; its cells stay.
    BOOL SetColumn(int column, const LVCOLUMN& value);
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
    // Item -1 stands for every item (to clear the selection, say).
    BOOL SetItemState(int item, UINT state, UINT mask);

    // The list holds `count` rows that its owner keeps: it keeps no texts or item data of its
    // own and asks its parent for a cell's text (LVN_GETDISPINFO) only when it shows the cell,
    // so a list of many thousands of rows costs nothing per row. Items the list kept are
    // gone; DeleteAllItems makes it a list that keeps its items again. The selection is
    // by row, whatever the owner shows in the row.
    BOOL SetItemCountEx(int count);
    // After the owner changed what its rows show (sorted them again, say): the rows in
    // [first, last] ask for their texts anew.
    BOOL RedrawItems(int first, int last);
    // Orders the items with the comparison; a comparison that never answers negative leaves
    // the order as it is. Equal items keep their order.
    BOOL SortItems(PFNLVCOMPARE compare, LPARAM sortParameter);
};
enum : UINT { LVIS_SELECTED = 2, LVIS_FOCUSED = 1 };

// The width a report list's column needs to show each of many texts whole, with the cell's
// margins: for owners that keep the rows (and LVSCW_AUTOSIZE). Shaping every text of a long
// report is dear, so each text is first estimated from its characters' own advances; only
// the texts estimated widest are measured whole, and the estimate keeps a small allowance
// for the others, which kerning and shaping might widen a little.
class ColumnFit {
public:
    ColumnFit(const CListCtrl& list, int column);
    ~ColumnFit();
    ColumnFit(const ColumnFit&) = delete;
    ColumnFit& operator=(const ColumnFit&) = delete;

    void Add(std::u16string_view text);
    // A text made of pieces, joined only if it may be the widest.
    void Add(std::initializer_list<std::u16string_view> pieces);
    // A text whose estimate is at least that of each of `rows` texts of the column that are
    // not added one by one.
    void AddWidest(std::u16string_view text, std::size_t rows);
    // A text's estimate: the sum of its characters' advances, in pixels.
    int Estimate(std::u16string_view text);
    // The least width that shows every text added, and the heading when asked.
    int Width(bool withHeading);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

class CDateTimeCtrl : public CWnd {
public:
    // The control keeps a whole moment; the date picker shows its date, the time picker
    // its time.
    BOOL SetTime(const DateTime& value);
    BOOL GetTime(DateTime& value) const;
};

}  // namespace handheld
