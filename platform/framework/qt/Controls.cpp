// The wrappers that the program binds to the controls of its templates.
#include <QAbstractButton>
#include <QComboBox>
#include <QHeaderView>
#include <QListWidget>
#include <QTreeView>
#include <algorithm>
#include <type_traits>

#include "platform/framework/qt/Controls.h"
#include "platform/framework/qt/ControlWidgets.h"
#include "platform/framework/qt/WindowImpl.h"
#include "platform/ole/Collation.h"
#include "platform/ole/DateTime.h"

namespace handheld {

// --- CButton ---------------------------------------------------------------------------

int CButton::GetCheck() const {
    // A missing window, a widget that is not a QAbstractButton, and a button that cannot be
    // checked all read as BST_UNCHECKED, so only a checkable button that is checked answers
    // BST_CHECKED.
    auto* box = m_hWnd ? qobject_cast<QAbstractButton*>(m_hWnd->widget) : nullptr;
    return box && box->isCheckable() && box->isChecked() ? BST_CHECKED : BST_UNCHECKED;
}

// Any value other than BST_CHECKED unchecks the button; buttons that cannot be checked ignore the
// call entirely.
void CButton::SetCheck(int check) {
    if (auto* box = m_hWnd ? qobject_cast<QAbstractButton*>(m_hWnd->widget) : nullptr)
        if (box->isCheckable())
            box->setChecked(check == BST_CHECKED);
}

// Only the low 16 bits of the window's style word are returned; with no window the answer is 0.
UINT CButton::GetButtonStyle() const { return m_hWnd ? (m_hWnd->style & 0xFFFF) : 0; }

void CButton::SetButtonStyle(UINT style, BOOL redraw) {
    // The style goes as the message's first parameter and the redraw flag as its second.
    handheld::SendMessage(m_hWnd, BM_SETSTYLE, style, redraw);
}

UINT CButton::GetState() const {
    auto* button = m_hWnd ? qobject_cast<QAbstractButton*>(m_hWnd->widget) : nullptr;
    // Only a button held down at this moment reports the nonzero state; no window, another widget
    // or a released button all give 0.
    return button && button->isDown() ? 4 : 0;
}

// Any nonzero `pushed` is sent as exactly 1.
void CButton::SetState(BOOL pushed) { handheld::SendMessage(m_hWnd, BM_SETSTATE, pushed ? 1 : 0); }

// --- CEdit -----------------------------------------------------------------------------

void CEdit::SetReadOnly(BOOL readOnly) {
    // With no window even ShowReadOnly is skipped.
    if (!m_hWnd)
        return;
    if (auto* line = qobject_cast<QLineEdit*>(m_hWnd->widget))
        line->setReadOnly(readOnly);
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(m_hWnd->widget))
        plain->setReadOnly(readOnly);
    // Runs for whatever widget the window holds, including one that is neither a line edit nor a
    // plain text edit.
    ShowReadOnly(m_hWnd->widget, readOnly);
}

// Only single-line edits take a selection; other widgets ignore the call.
void CEdit::SetSel(int start, int end) {
    if (auto* line = m_hWnd ? qobject_cast<QLineEdit*>(m_hWnd->widget) : nullptr) {
        // (0, -1) selects everything; otherwise the length is end - start clamped at 0, so
        // SetSel(2, 5) selects 3 characters from position 2, while SetSel(5, 2) or SetSel(3, -1)
        // only places an empty selection at the start.
        if (start == 0 && end == -1)
            line->selectAll();
        else
            line->setSelection(start, std::max(0, end - start));
    }
}

// --- items shared by combo and list boxes ----------------------------------------------

namespace {

// Lists of texts with item data, as a combo box or a list box keeps them.
struct ItemList {
    // QComboBox and QListWidget are unrelated classes, so at most one of these is set; both stay
    // null for no window or any other widget, which is what Valid tests.
    QComboBox* combo = nullptr;
    QListWidget* list = nullptr;
    // Read from CBS_SORT for a combo box and from LBS_SORT otherwise; it decides whether Add
    // places entries in order or appends.
    bool sorted = false;

    // Built afresh on each wrapper call, so it always reflects the widget and style as they are
    // now; it owns nothing it points to.
    explicit ItemList(HWND hwnd) {
        if (!hwnd)
            return;
        combo = qobject_cast<QComboBox*>(hwnd->widget);
        list = qobject_cast<QListWidget*>(hwnd->widget);
        sorted = combo ? (hwnd->style & CBS_SORT) != 0 : (hwnd->style & LBS_SORT) != 0;
    }
    bool Valid() const { return combo || list; }
    int Count() const { return combo ? combo->count() : list ? list->count() : 0; }
    // No range or null check here: every caller checks Valid and the index first.
    QString Text(int i) const { return combo ? combo->itemText(i) : list->item(i)->text(); }
    // A negative index or one past the end appends, and the index actually used is returned: with
    // 3 entries, Insert(7, t) inserts at 3 and returns 3.
    int Insert(int index, const QString& text) {
        if (index < 0 || index > Count())
            index = Count();
        if (combo) {
            // A combo box gains no selection from new entries (Qt would select the first).
            bool hadSelection = combo->currentIndex() >= 0;
            combo->insertItem(index, text);
            if (!hadSelection)
                combo->setCurrentIndex(-1);
        } else
            list->insertItem(index, text);
        return index;
    }
    // An unsorted box always appends.
    int Add(const QString& text) {
        if (!sorted)
            return Insert(-1, text);
        // After every entry that does not sort behind the new one in the person's
        // alphabetical order (case ignored): equal texts keep the order they were added in.
        int index = 0;
        // The new text is converted once; each existing entry is converted per comparison, so one
        // Add costs a linear scan.
        const std::u16string added = FromQString(text);
        // With "apple", "Banana", "cherry" and a new "banana" that compares equal to "Banana", the
        // scan passes "apple" and "Banana" and stops at "cherry", inserting at 2.
        while (index < Count() && CompareForUser(FromQString(Text(index)), added) <= 0)
            ++index;
        return Insert(index, text);
    }
    // The search wraps once around the whole list, starting just after startAfter; -1 or any
    // out-of-range value starts at 0. With 4 entries and startAfter 2 it tries 3, 0, 1, 2.
    int Find(int startAfter, const QString& text, bool exact) const {
        int count = Count();
        if (count == 0)
            return -1;
        int first = (startAfter < 0 || startAfter >= count) ? 0 : startAfter + 1;
        for (int step = 0; step < count; ++step) {
            int i = (first + step) % count;
            QString entry = Text(i);
            // Both modes ignore case; the exact mode only differs in comparing the whole text.
            bool match = exact ? QString::compare(entry, text, Qt::CaseInsensitive) == 0
                               : entry.startsWith(text, Qt::CaseInsensitive);
            if (match)
                return i;
        }
        return -1;
    }
    // Data is stored as a qulonglong, under Qt::UserRole for list items; an index out of range
    // stores nothing and returns false.
    bool SetData(int i, std::uintptr_t data) {
        if (i < 0 || i >= Count())
            return false;
        if (combo)
            combo->setItemData(i, QVariant::fromValue<qulonglong>(data));
        else
            list->item(i)->setData(Qt::UserRole, QVariant::fromValue<qulonglong>(data));
        return true;
    }
    // An out-of-range index answers uintptr_t(-1); an item that never got data answers 0, since an
    // empty QVariant converts to 0.
    std::uintptr_t Data(int i) const {
        if (i < 0 || i >= Count())
            return std::uintptr_t(-1);
        QVariant v = combo ? combo->itemData(i) : list->item(i)->data(Qt::UserRole);
        return std::uintptr_t(v.toULongLong());
    }
};

}  // namespace

// --- CComboBox -------------------------------------------------------------------------

int CComboBox::AddString(const std::u16string& text) {
    ItemList items(m_hWnd);
    // Accepts a list widget as well as a combo box, since Valid takes either.
    return items.Valid() ? items.Add(ToQString(text)) : CB_ERR;
}

int CComboBox::InsertString(int index, const std::u16string& text) {
    ItemList items(m_hWnd);
    // Only an index past the end is refused; a negative index reaches Insert, which appends.
    if (!items.Valid() || index > items.Count())
        return CB_ERR;
    return items.Insert(index, ToQString(text));
}

int CComboBox::DeleteString(int index) {
    ItemList items(m_hWnd);
    // Returns the number of entries left after the removal.
    if (!items.combo || index < 0 || index >= items.Count())
        return CB_ERR;
    items.combo->removeItem(index);
    return items.Count();
}

void CComboBox::ResetContent() {
    if (ItemList items(m_hWnd); items.combo)
        items.combo->clear();
}

int CComboBox::GetCount() const { return ItemList(m_hWnd).Count(); }

int CComboBox::GetCurSel() const {
    ItemList items(m_hWnd);
    // currentIndex is -1 when nothing is selected, which is the same value as CB_ERR.
    return items.combo ? items.combo->currentIndex() : CB_ERR;
}

int CComboBox::SetCurSel(int index) {
    ItemList items(m_hWnd);
    if (!items.combo)
        return CB_ERR;
    if (index < 0 || index >= items.Count()) {
        items.combo->setCurrentIndex(-1);
        return CB_ERR;
    }
    // An index that passed the range check is returned as given.
    items.combo->setCurrentIndex(index);
    return index;
}

void CComboBox::GetLBText(int index, std::u16string& text) const { text = GetLBText(index); }

std::u16string CComboBox::GetLBText(int index) const {
    ItemList items(m_hWnd);
    // An empty text is returned for no box or an index out of range.
    if (!items.Valid() || index < 0 || index >= items.Count())
        return {};
    return FromQString(items.Text(index));
}

int CComboBox::SetItemData(int index, std::uintptr_t data) {
    // 0 on success, CB_ERR for no box or an index out of range.
    return ItemList(m_hWnd).SetData(index, data) ? 0 : CB_ERR;
}

std::uintptr_t CComboBox::GetItemData(int index) const { return ItemList(m_hWnd).Data(index); }

int CComboBox::FindString(int startAfter, const std::u16string& prefix) const {
    return ItemList(m_hWnd).Find(startAfter, ToQString(prefix), false);
}

int CComboBox::FindStringExact(int startAfter, const std::u16string& text) const {
    return ItemList(m_hWnd).Find(startAfter, ToQString(text), true);
}

int CComboBox::SelectString(int startAfter, const std::u16string& prefix) {
    // FindString only returns in-range indices, so SetCurSel cannot fail here; a failed search
    // returns -1, the value of CB_ERR.
    int index = FindString(startAfter, prefix);
    if (index >= 0)
        SetCurSel(index);
    return index;
}

// --- CListBox --------------------------------------------------------------------------

int CListBox::AddString(const std::u16string& text) {
    ItemList items(m_hWnd);
    return items.list ? items.Add(ToQString(text)) : LB_ERR;
}

int CListBox::InsertString(int index, const std::u16string& text) {
    ItemList items(m_hWnd);
    // As with combo boxes, a negative index is let through and appends.
    if (!items.list || index > items.Count())
        return LB_ERR;
    return items.Insert(index, ToQString(text));
}

int CListBox::DeleteString(int index) {
    ItemList items(m_hWnd);
    if (!items.list || index < 0 || index >= items.Count())
        return LB_ERR;
    // takeItem removes the row and hands the item to the caller, so it must be deleted here; the
    // count returned is taken after the removal.
    delete items.list->takeItem(index);
    return items.Count();
}

void CListBox::ResetContent() {
    if (ItemList items(m_hWnd); items.list)
        items.list->clear();
}

int CListBox::GetCount() const { return ItemList(m_hWnd).Count(); }

int CListBox::GetCurSel() const {
    ItemList items(m_hWnd);
    if (!items.list)
        return LB_ERR;
    // The selection, not the current row, is read; with several rows selected this is whichever
    // item selectedItems lists first.
    auto selected = items.list->selectedItems();
    return selected.isEmpty() ? LB_ERR : items.list->row(selected.front());
}

int CListBox::SetCurSel(int index) {
    ItemList items(m_hWnd);
    if (!items.list)
        return LB_ERR;
    if (index < 0 || index >= items.Count()) {
        // Both the selection and the current row are dropped for an index out of range, -1
        // included.
        items.list->clearSelection();
        items.list->setCurrentRow(-1);
        return LB_ERR;
    }
    // ClearAndSelect drops any earlier selection, so even a multi-selection list ends with only
    // this row selected.
    items.list->setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
    return index;
}

int CListBox::GetText(int index, std::u16string& text) const {
    ItemList items(m_hWnd);
    if (!items.list || index < 0 || index >= items.Count())
        return LB_ERR;
    text = FromQString(items.Text(index));
    // The length is in UTF-16 code units.
    return int(text.size());
}

int CListBox::SetItemData(int index, std::uintptr_t data) {
    return ItemList(m_hWnd).SetData(index, data) ? 0 : LB_ERR;
}

std::uintptr_t CListBox::GetItemData(int index) const { return ItemList(m_hWnd).Data(index); }

int CListBox::FindString(int startAfter, const std::u16string& prefix) const {
    return ItemList(m_hWnd).Find(startAfter, ToQString(prefix), false);
}

int CListBox::FindStringExact(int startAfter, const std::u16string& text) const {
    return ItemList(m_hWnd).Find(startAfter, ToQString(text), true);
}

// --- CListCtrl -------------------------------------------------------------------------

static ReportListWidget* Tree(HWND hwnd) {
    // Null for no window or a widget that is not a ReportListWidget, which makes every CListCtrl
    // call a no-op answer.
    return hwnd ? dynamic_cast<ReportListWidget*>(hwnd->widget) : nullptr;
}

// The list's rows when it keeps them itself (not rows its owner keeps).
static ReportListModel* KeptRows(HWND hwnd) {
    ReportListWidget* tree = Tree(hwnd);
    // Null in owner mode, so item-level edits (InsertItem, SetItemText, SetItemData, DeleteItem,
    // GetItemData, SortItems) refuse, while calls through Tree such as GetItemText, GetItemCount
    // and DeleteAllItems still work.
    return tree && !tree->Rows()->HasOwnerRows() ? tree->Rows() : nullptr;
}

// The owner's answer travels as a notification header followed by the cell.
static_assert(std::is_standard_layout_v<NMLVDISPINFO>);

// The caller must pass a non-null tree.
static bool IsRow(ReportListWidget* tree, int item) { return item >= 0 && item < tree->Rows()->RowCount(); }

DWORD CListCtrl::GetExtendedStyle() const {
    ReportListWidget* tree = Tree(m_hWnd);
    return tree ? tree->extendedStyle : 0;
}

DWORD CListCtrl::SetExtendedStyle(DWORD style) {
    ReportListWidget* tree = Tree(m_hWnd);
    if (!tree)
        return 0;
    // The whole mask is replaced and the old one returned; of its bits only LVS_EX_FULLROWSELECT
    // changes the view here.
    DWORD previous = tree->extendedStyle;
    tree->extendedStyle = style;
    tree->setSelectionBehavior((style & LVS_EX_FULLROWSELECT) ? QAbstractItemView::SelectRows
                                                             : QAbstractItemView::SelectItems);
    return previous;
}

static Qt::Alignment HeadingAlignment(int format) {
    // Any format other than right or centre aligns left; headings are always centred vertically.
    const Qt::Alignment align = format == LVCFMT_RIGHT    ? Qt::AlignRight
                                : format == LVCFMT_CENTER ? Qt::AlignHCenter
                                                          : Qt::AlignLeft;
    return align | Qt::AlignVCenter;
}

// The last parameter is ignored.
int CListCtrl::InsertColumn(int column, const std::u16string& heading, int format, int width, int) {
    ReportListWidget* tree = Tree(m_hWnd);
    if (!tree || column < 0)
        return -1;
    ReportListModel& rows = *tree->Rows();
    // A column past the end is appended: with 2 columns, InsertColumn(5, ...) inserts at 2 and
    // returns 2.
    column = std::min(column, rows.Columns());
    rows.InsertColumn(column, ToQString(heading), HeadingAlignment(format));
    // A negative width gives 60 pixels.
    tree->setColumnWidth(column, width >= 0 ? width : 60);
    tree->header()->setVisible(true);
    return column;
}

BOOL CListCtrl::DeleteColumn(int column) {
    ReportListWidget* tree = Tree(m_hWnd);
    if (!tree || column < 0 || column >= tree->Rows()->Columns())
        return FALSE;
    tree->Rows()->RemoveColumn(column);
    // The header is hidden again once the last column is gone.
    tree->header()->setVisible(tree->Rows()->Columns() > 0);
    return TRUE;
}

BOOL CListCtrl::SetColumn(int column, const LVCOLUMN& value) {
    ReportListWidget* tree = Tree(m_hWnd);
    if (!tree || column < 0 || column >= tree->Rows()->Columns())
        return FALSE;
    if (value.mask & LVCF_TEXT)
        tree->Rows()->SetHeading(column, ToQString(value.text));
    if (value.mask & LVCF_FMT)
        tree->Rows()->SetAlignment(column, HeadingAlignment(value.fmt));
    // A negative cx leaves the width unchanged even when LVCF_WIDTH is set.
    if ((value.mask & LVCF_WIDTH) && value.cx >= 0)
        tree->setColumnWidth(column, value.cx);
    return TRUE;
}

int CListCtrl::GetColumnCount() const {
    ReportListWidget* tree = Tree(m_hWnd);
    return tree ? tree->Rows()->Columns() : 0;
}

int CListCtrl::GetColumnWidth(int column) const {
    ReportListWidget* tree = Tree(m_hWnd);
    return tree && column >= 0 && column < tree->Rows()->Columns() ? tree->columnWidth(column) : 0;
}

BOOL CListCtrl::SetColumnWidth(int column, int width) {
    ReportListWidget* tree = Tree(m_hWnd);
    // Values below LVSCW_AUTOSIZE_USEHEADER are refused; every other negative value autosizes,
    // positive and zero widths are taken as pixels.
    if (!tree || column < 0 || column >= tree->Rows()->Columns() || width < LVSCW_AUTOSIZE_USEHEADER)
        return FALSE;
    if (width < 0) {
        ColumnFit fit(*this, column);
        const ReportListModel& rows = *tree->Rows();
        for (int row = 0; row < rows.RowCount(); ++row) {
            const QString text = rows.Text(row, column);
            // Views the QString's UTF-16 data without copying; the view lives only as long as this
            // loop pass, and Add is done with it by then.
            fit.Add(std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()), std::size_t(text.size())));
        }
        // Only LVSCW_AUTOSIZE_USEHEADER asks Width to include the heading.
        width = fit.Width(width == LVSCW_AUTOSIZE_USEHEADER);
    }
    tree->setColumnWidth(column, width);
    return TRUE;
}

int CListCtrl::InsertItem(int index, const std::u16string& text) {
    ReportListModel* rows = KeptRows(m_hWnd);
    if (!rows)
        return -1;
    const int count = rows->RowCount();
    // A negative index or one past the end appends; the index used is returned.
    if (index < 0 || index > count)
        index = count;
    rows->InsertRow(index, ToQString(text));
    return index;
}

BOOL CListCtrl::SetItemText(int item, int subItem, const std::u16string& text) {
    ReportListModel* rows = KeptRows(m_hWnd);
    // With no columns, sub-item 0 is still accepted, so a list without columns can still take its
    // item texts.
    if (!rows || item < 0 || item >= rows->RowCount() || subItem < 0 || subItem >= std::max(1, rows->Columns()))
        return FALSE;
    rows->SetText(item, subItem, ToQString(text));
    return TRUE;
}

std::u16string CListCtrl::GetItemText(int item, int subItem) const {
    ReportListWidget* tree = Tree(m_hWnd);
    // Goes through Tree rather than KeptRows, so it reads rows in either mode.
    if (!tree || !IsRow(tree, item))
        return {};
    return FromQString(tree->Rows()->Text(item, subItem));
}

BOOL CListCtrl::SetItemData(int item, std::uintptr_t data) {
    ReportListModel* rows = KeptRows(m_hWnd);
    if (!rows || item < 0 || item >= rows->RowCount())
        return FALSE;
    rows->SetItemData(item, data);
    return TRUE;
}

std::uintptr_t CListCtrl::GetItemData(int item) const {
    ReportListModel* rows = KeptRows(m_hWnd);
    // 0 in owner mode or with no list; an out-of-range index is left to ItemData.
    return rows ? rows->ItemData(item) : 0;
}

BOOL CListCtrl::DeleteItem(int item) {
    ReportListModel* rows = KeptRows(m_hWnd);
    if (!rows || item < 0 || item >= rows->RowCount())
        return FALSE;
    rows->RemoveRow(item);
    return TRUE;
}

BOOL CListCtrl::DeleteAllItems() {
    ReportListWidget* tree = Tree(m_hWnd);
    if (!tree)
        return FALSE;
    // Works in either mode, through Tree rather than KeptRows.
    tree->Rows()->Clear();
    return TRUE;
}

int CListCtrl::GetItemCount() const {
    ReportListWidget* tree = Tree(m_hWnd);
    return tree ? tree->Rows()->RowCount() : 0;
}

int CListCtrl::GetNextItem(int start, UINT flags) const {
    ReportListWidget* tree = Tree(m_hWnd);
    if (!tree)
        return -1;
    const int count = tree->Rows()->RowCount();
    if (!(flags & LVNI_SELECTED))
        return start + 1 < count ? std::max(0, start + 1) : -1;
    return tree->NextSelectedRow(start);
}

BOOL CListCtrl::SetItemState(int item, UINT state, UINT mask) {
    ReportListWidget* tree = Tree(m_hWnd);
    if (!tree || (item != -1 && !IsRow(tree, item)))
        return FALSE;
    // Item -1 only ever clears the selection; asking it to select or focus every item does nothing
    // but still answers TRUE.
    if (item == -1) {
        if ((mask & LVIS_SELECTED) && !(state & LVIS_SELECTED))
            tree->selectionModel()->clearSelection();
        return TRUE;
    }
    if (mask & LVIS_SELECTED) {
        if (state & LVIS_SELECTED)
            tree->SelectRow(item, tree->selectionMode() == QAbstractItemView::SingleSelection);
        else
            tree->selectionModel()->select(tree->Rows()->index(item, 0),
                                           QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    }
    // Focus is only ever set, never cleared; NoUpdate moves the current row without touching the
    // selection.
    if ((mask & LVIS_FOCUSED) && (state & LVIS_FOCUSED))
        tree->selectionModel()->setCurrentIndex(tree->Rows()->index(item, 0), QItemSelectionModel::NoUpdate);
    return TRUE;
}

BOOL CListCtrl::SortItems(PFNLVCOMPARE compare, LPARAM sortParameter) {
    ReportListWidget* tree = Tree(m_hWnd);
    ReportListModel* rows = KeptRows(m_hWnd);
    // rows is non-null only when tree is, so the later use of tree is covered by this check.
    if (!rows || !compare)
        return FALSE;
    // Each item's data is read once.
    struct Entry {
        // Each item's data is paired with its row before sorting, so the comparison never sees row
        // numbers.
        LPARAM data;
        int row;
    };
    const std::size_t count = std::size_t(rows->RowCount());
    std::vector<Entry> items(count);
    for (std::size_t i = 0; i < count; ++i)
        items[i] = {LPARAM(rows->ItemData(int(i))), int(i)};
    // A bottom-up merge sort that takes from the right run only when the comparison says
    // its item goes first: stable, and safe with comparisons that are not consistent.
    std::vector<Entry> buffer(count);
    // Runs of width 1, 2, 4... are merged pairwise: with 5 items, width 1 merges [0,1], [2,3] and
    // copies [4]; width 2 merges [0..3] and copies [4]; width 4 merges [0..4].
    for (std::size_t width = 1; width < count; width *= 2) {
        for (std::size_t left = 0; left < count; left += 2 * width) {
            const std::size_t mid = std::min(left + width, count);
            const std::size_t right = std::min(left + 2 * width, count);
            std::size_t i = left, j = mid, k = left;
            while (i < mid && j < right)
                buffer[k++] = compare(items[j].data, items[i].data, sortParameter) < 0 ? items[j++] : items[i++];
            while (i < mid)
                buffer[k++] = items[i++];
            while (j < right)
                buffer[k++] = items[j++];
        }
        // Each pass writes every position of buffer, which then becomes the input of the next
        // pass.
        std::swap(items, buffer);
    }
    // order lists, for each new position, the row that was there before.
    std::vector<int> order(count);
    for (std::size_t i = 0; i < count; ++i)
        order[i] = items[i].row;
    // The selection does not follow its rows through a sort.
    tree->selectionModel()->clear();
    rows->Reorder(order);
    return TRUE;
}

BOOL CListCtrl::SetItemCountEx(int count) {
    ReportListWidget* tree = Tree(m_hWnd);
    if (!tree || count < 0)
        return FALSE;
    // The callback captures the window handle, not this wrapper.
    HWND list = m_hWnd;
    tree->Rows()->SetOwnerRows(count, [list](int row, int column) {
        // A fresh info is built for each cell request, its text empty by default; if the parent
        // writes no text, the cell shows that empty text.
        NMLVDISPINFO info;
        info.hdr.code = LVN_GETDISPINFO;
        info.item.iItem = row;
        info.item.iSubItem = column;
        // Only the header is passed; as hdr is the first member of a standard-layout struct, the
        // receiver can reach the whole NMLVDISPINFO from the header's address, which the
        // static_assert above ensures.
        NotifyParentNm(list, info.hdr);
        return ToQString(info.item.text);
    });
    // Laid out now rather than when the view gets round to it, so that the list's first
    // paint (and a screenshot taken as soon as the program is idle) has its scroll bars.
    tree->doItemsLayout();
    return TRUE;
}

BOOL CListCtrl::RedrawItems(int first, int last) {
    ReportListWidget* tree = Tree(m_hWnd);
    if (!tree)
        return FALSE;
    // The range is passed on unchecked.
    tree->Rows()->RowsChanged(first, last);
    return TRUE;
}

// --- CDateTimeCtrl ---------------------------------------------------------------------

static QDateTimeEdit* Picker(HWND hwnd) { return hwnd ? qobject_cast<QDateTimeEdit*>(hwnd->widget) : nullptr; }

BOOL CDateTimeCtrl::SetTime(const DateTime& value) {
    QDateTimeEdit* picker = Picker(m_hWnd);
    DateTimeParts parts;
    // When the value cannot be split into parts the picker is left unchanged and FALSE returned.
    if (!picker || !value.GetParts(parts))
        return FALSE;
    // The time is set to whole seconds; parts smaller than a second are not carried.
    picker->setDateTime(QDateTime(QDate(parts.year, parts.month, parts.day),
                                  QTime(parts.hour, parts.minute, parts.second)));
    return TRUE;
}

BOOL CDateTimeCtrl::GetTime(DateTime& value) const {
    QDateTimeEdit* picker = Picker(m_hWnd);
    if (!picker)
        return FALSE;
    if (auto* typedInto = dynamic_cast<PickerWidget*>(picker))
        typedInto->CommitTyping();  // a time being typed is taken, as when the field is left
    // Read only after the commit, so a time still being typed is included.
    QDateTime moment = picker->dateTime();
    value = DateTime::FromParts(moment.date().year(), moment.date().month(), moment.date().day(),
                                moment.time().hour(), moment.time().minute(), moment.time().second());
    // `value` is assigned even when the parts build an invalid date; only the status tells the
    // caller.
    return value.status == DateTime::valid;
}

}  // namespace handheld
