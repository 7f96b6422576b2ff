// The wrappers that the program binds to the controls of its templates.
#include <QAbstractButton>
#include <QComboBox>
#include <QHeaderView>
#include <QListWidget>
#include <algorithm>

#include "platform/framework/qt/Controls.h"
#include "platform/framework/qt/ControlWidgets.h"
#include "platform/framework/qt/WindowImpl.h"
#include "platform/ole/Collation.h"
#include "platform/ole/DateTime.h"

namespace handheld {

// --- CButton ---------------------------------------------------------------------------

int CButton::GetCheck() const {
    auto* box = m_hWnd ? qobject_cast<QAbstractButton*>(m_hWnd->widget) : nullptr;
    return box && box->isCheckable() && box->isChecked() ? BST_CHECKED : BST_UNCHECKED;
}

void CButton::SetCheck(int check) {
    if (auto* box = m_hWnd ? qobject_cast<QAbstractButton*>(m_hWnd->widget) : nullptr)
        if (box->isCheckable())
            box->setChecked(check == BST_CHECKED);
}

UINT CButton::GetButtonStyle() const { return m_hWnd ? (m_hWnd->style & 0xFFFF) : 0; }

void CButton::SetButtonStyle(UINT style, BOOL redraw) {
    handheld::SendMessage(m_hWnd, BM_SETSTYLE, style, redraw);
}

UINT CButton::GetState() const {
    auto* button = m_hWnd ? qobject_cast<QAbstractButton*>(m_hWnd->widget) : nullptr;
    return button && button->isDown() ? 4 : 0;
}

void CButton::SetState(BOOL pushed) { handheld::SendMessage(m_hWnd, BM_SETSTATE, pushed ? 1 : 0); }

// --- CEdit -----------------------------------------------------------------------------

void CEdit::SetReadOnly(BOOL readOnly) {
    if (!m_hWnd)
        return;
    if (auto* line = qobject_cast<QLineEdit*>(m_hWnd->widget))
        line->setReadOnly(readOnly);
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(m_hWnd->widget))
        plain->setReadOnly(readOnly);
    ShowReadOnly(m_hWnd->widget, readOnly);
}

void CEdit::SetSel(int start, int end) {
    if (auto* line = m_hWnd ? qobject_cast<QLineEdit*>(m_hWnd->widget) : nullptr) {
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
    QComboBox* combo = nullptr;
    QListWidget* list = nullptr;
    bool sorted = false;

    explicit ItemList(HWND hwnd) {
        if (!hwnd)
            return;
        combo = qobject_cast<QComboBox*>(hwnd->widget);
        list = qobject_cast<QListWidget*>(hwnd->widget);
        sorted = combo ? (hwnd->style & CBS_SORT) != 0 : (hwnd->style & LBS_SORT) != 0;
    }
    bool Valid() const { return combo || list; }
    int Count() const { return combo ? combo->count() : list ? list->count() : 0; }
    QString Text(int i) const { return combo ? combo->itemText(i) : list->item(i)->text(); }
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
    int Add(const QString& text) {
        if (!sorted)
            return Insert(-1, text);
        // After every entry that does not sort behind the new one in the person's
        // alphabetical order (case ignored): equal texts keep the order they were added in.
        int index = 0;
        const std::u16string added = FromQString(text);
        while (index < Count() && CompareForUser(FromQString(Text(index)), added) <= 0)
            ++index;
        return Insert(index, text);
    }
    int Find(int startAfter, const QString& text, bool exact) const {
        int count = Count();
        if (count == 0)
            return -1;
        int first = (startAfter < 0 || startAfter >= count) ? 0 : startAfter + 1;
        for (int step = 0; step < count; ++step) {
            int i = (first + step) % count;
            QString entry = Text(i);
            bool match = exact ? QString::compare(entry, text, Qt::CaseInsensitive) == 0
                               : entry.startsWith(text, Qt::CaseInsensitive);
            if (match)
                return i;
        }
        return -1;
    }
    bool SetData(int i, std::uintptr_t data) {
        if (i < 0 || i >= Count())
            return false;
        if (combo)
            combo->setItemData(i, QVariant::fromValue<qulonglong>(data));
        else
            list->item(i)->setData(Qt::UserRole, QVariant::fromValue<qulonglong>(data));
        return true;
    }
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
    return items.Valid() ? items.Add(ToQString(text)) : CB_ERR;
}

int CComboBox::InsertString(int index, const std::u16string& text) {
    ItemList items(m_hWnd);
    if (!items.Valid() || index > items.Count())
        return CB_ERR;
    return items.Insert(index, ToQString(text));
}

int CComboBox::DeleteString(int index) {
    ItemList items(m_hWnd);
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
    items.combo->setCurrentIndex(index);
    return index;
}

void CComboBox::GetLBText(int index, std::u16string& text) const { text = GetLBText(index); }

std::u16string CComboBox::GetLBText(int index) const {
    ItemList items(m_hWnd);
    if (!items.Valid() || index < 0 || index >= items.Count())
        return {};
    return FromQString(items.Text(index));
}

int CComboBox::SetItemData(int index, std::uintptr_t data) {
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
    if (!items.list || index > items.Count())
        return LB_ERR;
    return items.Insert(index, ToQString(text));
}

int CListBox::DeleteString(int index) {
    ItemList items(m_hWnd);
    if (!items.list || index < 0 || index >= items.Count())
        return LB_ERR;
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
    auto selected = items.list->selectedItems();
    return selected.isEmpty() ? LB_ERR : items.list->row(selected.front());
}

int CListBox::SetCurSel(int index) {
    ItemList items(m_hWnd);
    if (!items.list)
        return LB_ERR;
    if (index < 0 || index >= items.Count()) {
        items.list->clearSelection();
        items.list->setCurrentRow(-1);
        return LB_ERR;
    }
    items.list->setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
    return index;
}

int CListBox::GetText(int index, std::u16string& text) const {
    ItemList items(m_hWnd);
    if (!items.list || index < 0 || index >= items.Count())
        return LB_ERR;
    text = FromQString(items.Text(index));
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
    return hwnd ? dynamic_cast<ReportListWidget*>(hwnd->widget) : nullptr;
}

static int Columns(ReportListWidget* tree) { return tree->columns; }

static void SetColumns(ReportListWidget* tree, int count) {
    tree->columns = count;
    tree->header()->setVisible(count > 0);
}

DWORD CListCtrl::GetExtendedStyle() const {
    ReportListWidget* tree = Tree(m_hWnd);
    return tree ? tree->extendedStyle : 0;
}

DWORD CListCtrl::SetExtendedStyle(DWORD style) {
    ReportListWidget* tree = Tree(m_hWnd);
    if (!tree)
        return 0;
    DWORD previous = tree->extendedStyle;
    tree->extendedStyle = style;
    tree->setSelectionBehavior((style & LVS_EX_FULLROWSELECT) ? QAbstractItemView::SelectRows
                                                             : QAbstractItemView::SelectItems);
    return previous;
}

int CListCtrl::InsertColumn(int column, const std::u16string& heading, int format, int width, int) {
    ReportListWidget* tree = Tree(m_hWnd);
    if (!tree || column < 0)
        return -1;
    int count = Columns(tree);
    column = std::min(column, count);
    tree->setColumnCount(std::max(1, count + 1));
    QTreeWidgetItem* header = tree->headerItem();
    // Move the headings, widths and cells behind the new column one place to the right.
    for (int c = count; c > column; --c) {
        header->setText(c, header->text(c - 1));
        header->setTextAlignment(c, Qt::Alignment(header->textAlignment(c - 1)));
        tree->setColumnWidth(c, tree->columnWidth(c - 1));
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            tree->topLevelItem(i)->setText(c, tree->topLevelItem(i)->text(c - 1));
    }
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        tree->topLevelItem(i)->setText(column, QString());
    header->setText(column, ToQString(heading));
    int align = format == LVCFMT_RIGHT ? Qt::AlignRight : format == LVCFMT_CENTER ? Qt::AlignHCenter : Qt::AlignLeft;
    header->setTextAlignment(column, Qt::Alignment(align) | Qt::AlignVCenter);
    tree->setColumnWidth(column, width >= 0 ? width : 60);
    SetColumns(tree, count + 1);
    return column;
}

BOOL CListCtrl::DeleteColumn(int column) {
    ReportListWidget* tree = Tree(m_hWnd);
    if (!tree)
        return FALSE;
    int count = Columns(tree);
    if (column < 0 || column >= count)
        return FALSE;
    QTreeWidgetItem* header = tree->headerItem();
    for (int c = column; c + 1 < count; ++c) {
        header->setText(c, header->text(c + 1));
        header->setTextAlignment(c, Qt::Alignment(header->textAlignment(c + 1)));
        tree->setColumnWidth(c, tree->columnWidth(c + 1));
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            tree->topLevelItem(i)->setText(c, tree->topLevelItem(i)->text(c + 1));
    }
    if (count - 1 > 0)
        tree->setColumnCount(count - 1);
    else
        header->setText(0, QString());
    SetColumns(tree, count - 1);
    return TRUE;
}

int CListCtrl::GetColumnCount() const {
    ReportListWidget* tree = Tree(m_hWnd);
    return tree ? Columns(tree) : 0;
}

int CListCtrl::GetColumnWidth(int column) const {
    ReportListWidget* tree = Tree(m_hWnd);
    return tree && column >= 0 && column < Columns(tree) ? tree->columnWidth(column) : 0;
}

BOOL CListCtrl::SetColumnWidth(int column, int width) {
    ReportListWidget* tree = Tree(m_hWnd);
    if (!tree || column < 0 || column >= Columns(tree) || width < LVSCW_AUTOSIZE_USEHEADER)
        return FALSE;
    if (width < 0)
        width = tree->FittingColumnWidth(column, width == LVSCW_AUTOSIZE_USEHEADER);
    tree->setColumnWidth(column, width);
    return TRUE;
}

int CListCtrl::InsertItem(int index, const std::u16string& text) {
    ReportListWidget* tree = Tree(m_hWnd);
    if (!tree)
        return -1;
    int count = tree->topLevelItemCount();
    if (index < 0 || index > count)
        index = count;
    auto* item = new QTreeWidgetItem;
    item->setText(0, ToQString(text));
    item->setData(0, Qt::UserRole, QVariant::fromValue<qulonglong>(0));
    tree->insertTopLevelItem(index, item);
    return index;
}

BOOL CListCtrl::SetItemText(int item, int subItem, const std::u16string& text) {
    ReportListWidget* tree = Tree(m_hWnd);
    if (!tree || item < 0 || item >= tree->topLevelItemCount() || subItem < 0
        || subItem >= std::max(1, Columns(tree)))
        return FALSE;
    tree->topLevelItem(item)->setText(subItem, ToQString(text));
    return TRUE;
}

std::u16string CListCtrl::GetItemText(int item, int subItem) const {
    ReportListWidget* tree = Tree(m_hWnd);
    if (!tree || item < 0 || item >= tree->topLevelItemCount())
        return {};
    return FromQString(tree->topLevelItem(item)->text(subItem));
}

BOOL CListCtrl::SetItemData(int item, std::uintptr_t data) {
    ReportListWidget* tree = Tree(m_hWnd);
    if (!tree || item < 0 || item >= tree->topLevelItemCount())
        return FALSE;
    tree->topLevelItem(item)->setData(0, Qt::UserRole, QVariant::fromValue<qulonglong>(data));
    return TRUE;
}

std::uintptr_t CListCtrl::GetItemData(int item) const {
    ReportListWidget* tree = Tree(m_hWnd);
    if (!tree || item < 0 || item >= tree->topLevelItemCount())
        return 0;
    return std::uintptr_t(tree->topLevelItem(item)->data(0, Qt::UserRole).toULongLong());
}

BOOL CListCtrl::DeleteItem(int item) {
    ReportListWidget* tree = Tree(m_hWnd);
    if (!tree || item < 0 || item >= tree->topLevelItemCount())
        return FALSE;
    delete tree->takeTopLevelItem(item);
    return TRUE;
}

BOOL CListCtrl::DeleteAllItems() {
    ReportListWidget* tree = Tree(m_hWnd);
    if (!tree)
        return FALSE;
    tree->clear();
    return TRUE;
}

int CListCtrl::GetItemCount() const {
    ReportListWidget* tree = Tree(m_hWnd);
    return tree ? tree->topLevelItemCount() : 0;
}

int CListCtrl::GetNextItem(int start, UINT flags) const {
    ReportListWidget* tree = Tree(m_hWnd);
    if (!tree)
        return -1;
    for (int i = std::max(0, start + 1); i < tree->topLevelItemCount(); ++i)
        if (!(flags & LVNI_SELECTED) || tree->topLevelItem(i)->isSelected())
            return i;
    return -1;
}

BOOL CListCtrl::SetItemState(int item, UINT state, UINT mask) {
    ReportListWidget* tree = Tree(m_hWnd);
    if (!tree || item < 0 || item >= tree->topLevelItemCount())
        return FALSE;
    QTreeWidgetItem* row = tree->topLevelItem(item);
    if (mask & LVIS_SELECTED) {
        if ((state & LVIS_SELECTED) && tree->selectionMode() == QAbstractItemView::SingleSelection)
            tree->clearSelection();
        row->setSelected(state & LVIS_SELECTED);
    }
    if ((mask & LVIS_FOCUSED) && (state & LVIS_FOCUSED))
        tree->setCurrentItem(row, 0, QItemSelectionModel::NoUpdate);
    return TRUE;
}

BOOL CListCtrl::SortItems(PFNLVCOMPARE compare, LPARAM sortParameter) {
    ReportListWidget* tree = Tree(m_hWnd);
    if (!tree || !compare)
        return FALSE;
    // All items leave the list at once, each with its item data read once.
    struct Entry {
        LPARAM data;
        QTreeWidgetItem* item;
    };
    std::vector<Entry> items;
    for (QTreeWidgetItem* item : tree->invisibleRootItem()->takeChildren())
        items.push_back({LPARAM(item->data(0, Qt::UserRole).toULongLong()), item});
    // A bottom-up merge sort that takes from the right run only when the comparison says
    // its item goes first: stable, and safe with comparisons that are not consistent.
    const std::size_t count = items.size();
    std::vector<Entry> buffer(count);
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
        std::swap(items, buffer);
    }
    QList<QTreeWidgetItem*> sorted;
    sorted.reserve(qsizetype(count));
    for (const Entry& entry : items)
        sorted.append(entry.item);
    tree->addTopLevelItems(sorted);
    return TRUE;
}

// --- CDateTimeCtrl ---------------------------------------------------------------------

static QDateTimeEdit* Picker(HWND hwnd) { return hwnd ? qobject_cast<QDateTimeEdit*>(hwnd->widget) : nullptr; }

BOOL CDateTimeCtrl::SetTime(const DateTime& value) {
    QDateTimeEdit* picker = Picker(m_hWnd);
    DateTimeParts parts;
    if (!picker || !value.GetParts(parts))
        return FALSE;
    picker->setDateTime(QDateTime(QDate(parts.year, parts.month, parts.day),
                                  QTime(parts.hour, parts.minute, parts.second)));
    return TRUE;
}

BOOL CDateTimeCtrl::GetTime(DateTime& value) const {
    QDateTimeEdit* picker = Picker(m_hWnd);
    if (!picker)
        return FALSE;
    QDateTime moment = picker->dateTime();
    value = DateTime::FromParts(moment.date().year(), moment.date().month(), moment.date().day(),
                                moment.time().hour(), moment.time().minute(), moment.time().second());
    return value.status == DateTime::valid;
}

}  // namespace handheld
