// The controls of templates: their widgets, how they deliver events as messages, and the
// wrappers that the program binds to them.
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <algorithm>

#include "platform/framework/qt/Controls.h"
#include "platform/framework/base/MessageBox.h"
#include "platform/framework/qt/DcImpl.h"
#include "platform/framework/qt/WidgetText.h"
#include "platform/framework/qt/WindowImpl.h"
#include "platform/ole/DateTime.h"

namespace handheld {

QString ToQString(const std::u16string& text) {
    return QString::fromUtf16(text.data(), qsizetype(text.size()));
}

std::u16string FromQString(const QString& text) {
    return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()), std::size_t(text.size()));
}

// --- event delivery ---------------------------------------------------------------------

static void DrawOwnerButton(QWidget* widget, HWND hwnd) {
    QPainter painter(widget);
    HDC dc = CreatePainterDC(widget, &painter);
    DRAWITEMSTRUCT item;
    item.CtlType = ODT_BUTTON;
    item.CtlID = hwnd->id;
    item.hwndItem = hwnd;
    item.hDC = dc;
    item.rcItem = CRect(0, 0, widget->width(), widget->height());
    auto* button = qobject_cast<QAbstractButton*>(widget);
    if (button && button->isDown())
        item.itemState |= ODS_SELECTED;
    if (widget->hasFocus())
        item.itemState |= ODS_FOCUS;
    if (!widget->isEnabled())
        item.itemState |= ODS_DISABLED;
    hwnd->bound->DrawItem(&item);
    DeletePainterDC(dc);
}

template <class Base> void Hooked<Base>::paintEvent(QPaintEvent* event) {
    HWND hwnd = HWND__::Of(this);
    if (!hwnd || hwnd->destroyed) {
        Base::paintEvent(event);
        return;
    }
    {
        QPainter painter(this);
        HDC dc = CreatePainterDC(this, &painter);
        hwnd->Deliver(WM_ERASEBKGND, WPARAM(dc), 0, {});
        DeletePainterDC(dc);
    }
    hwnd->Deliver(WM_PAINT, 0, 0, [this, event, hwnd] {
        if (hwnd->kind == WindowKind::Button && (hwnd->style & BS_TYPEMASK) == BS_OWNERDRAW && hwnd->bound)
            DrawOwnerButton(this, hwnd);
        else
            Base::paintEvent(event);
    });
}

static LPARAM PointParam(QMouseEvent* event) {
    QPoint p = event->position().toPoint();
    return LPARAM((p.x() & 0xFFFF) | ((p.y() & 0xFFFF) << 16));
}

template <class Base> void Hooked<Base>::mousePressEvent(QMouseEvent* event) {
    HWND hwnd = HWND__::Of(this);
    if (!hwnd || hwnd->destroyed)
        return Base::mousePressEvent(event);
    hwnd->Deliver(WM_LBUTTONDOWN, MK_LBUTTON, PointParam(event), [this, event] { Base::mousePressEvent(event); });
}

template <class Base> void Hooked<Base>::mouseReleaseEvent(QMouseEvent* event) {
    HWND hwnd = HWND__::Of(this);
    if (!hwnd || hwnd->destroyed)
        return Base::mouseReleaseEvent(event);
    hwnd->Deliver(WM_LBUTTONUP, 0, PointParam(event), [this, event] { Base::mouseReleaseEvent(event); });
}

template <class Base> void Hooked<Base>::mouseDoubleClickEvent(QMouseEvent* event) {
    HWND hwnd = HWND__::Of(this);
    if (!hwnd || hwnd->destroyed)
        return Base::mouseDoubleClickEvent(event);
    hwnd->Deliver(WM_LBUTTONDBLCLK, MK_LBUTTON, PointParam(event),
                  [this, event] { Base::mouseDoubleClickEvent(event); });
}

template <class Base> void Hooked<Base>::changeEvent(QEvent* event) {
    HWND hwnd = HWND__::Of(this);
    if (!hwnd || hwnd->destroyed || event->type() != QEvent::EnabledChange)
        return Base::changeEvent(event);
    hwnd->Deliver(WM_ENABLE, this->isEnabled() ? 1 : 0, 0, [this, event] { Base::changeEvent(event); });
}

template <class Base> void Hooked<Base>::keyPressEvent(QKeyEvent* event) {
    HWND hwnd = HWND__::Of(this);
    if (hwnd && !hwnd->destroyed && hwnd->kind == WindowKind::Dialog) {
        int key = event->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
            SendMessage(hwnd, WM_COMMAND, key == Qt::Key_Escape ? IDCANCEL : IDOK, 0);
            return;
        }
    }
    Base::keyPressEvent(event);
}

template class Hooked<QWidget>;
template class Hooked<QLabel>;
template class Hooked<QPushButton>;
template class Hooked<QCheckBox>;

// --- widgets of template controls -------------------------------------------------------

int DialogUnitsToPixels(int units) { return (units * 7 + 2) / 4; }  // 1.75 px, rounded

QSize TemplatePixelSize(const DialogTemplate& dialog) {
    return {DialogUnitsToPixels(dialog.cx), DialogUnitsToPixels(dialog.cy)};
}

static QString StripAmpersands(const std::u16string& text) {
    QString result;
    QString source = ToQString(text);
    for (qsizetype i = 0; i < source.size(); ++i) {
        if (source[i] == u'&' && i + 1 < source.size()) {
            ++i;
        }
        result += source[i];
    }
    return result;
}

// The pickers follow the same locale as the platform's date-time text.
static QLocale UserLocale() { return QLocale(QString::fromStdString(UserLocaleName())); }

static QString ShortDateFormat() {
    QString format = UserLocale().dateFormat(QLocale::ShortFormat);
    if (!format.contains(QLatin1String("yyyy")))
        format.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    return format;
}

static QString TimeFormat() {
    QString format = UserLocale().timeFormat(QLocale::LongFormat);
    format.remove(QLatin1Char('t'));
    return format.trimmed();
}

// The closed height of a combo box; the template's height includes the dropped list.
static int ComboHeight(int templateHeight) {
    return std::min(DialogUnitsToPixels(templateHeight), DialogUnitsToPixels(13));
}

// Read-only edits show the button face behind their text, as the platform draws them.
static void ShowReadOnly(QWidget* edit, bool readOnly) {
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Base, readOnly ? ToQColor(GetSysColor(COLOR_BTNFACE)) : ToQColor(GetSysColor(COLOR_WINDOW)));
    edit->setPalette(palette);
}

static QWidget* CreateControlWidget(QWidget* parent, const ControlTemplate& c, WindowKind& kind,
                                    std::u16string& className) {
    DWORD style = c.style;
    switch (c.kind) {
    case ControlKind::Static: {
        kind = WindowKind::Static;
        className = u"static";
        auto* label = new Hooked<QLabel>(parent);
        if ((style & SS_TYPEMASK) == SS_ICON) {
            UINT iconId = UINT(ToQString(c.text).toUInt());
            if (HICON icon = LoadIconResource(iconId, 32, 32))
                label->setPixmap(icon->pixmap), DestroyIcon(icon);
        } else {
            label->setText(ToQString(c.text));
            label->setWordWrap(true);
            int align = (style & SS_TYPEMASK) == SS_CENTER ? Qt::AlignHCenter
                        : (style & SS_TYPEMASK) == SS_RIGHT ? Qt::AlignRight : Qt::AlignLeft;
            label->setAlignment(Qt::Alignment(align) | Qt::AlignTop);
        }
        return label;
    }
    case ControlKind::PushButton: {
        kind = WindowKind::Button;
        className = u"button";
        auto* button = new Hooked<QPushButton>(parent);
        button->setText(ToQString(c.text));
        button->setAutoDefault(false);
        return button;
    }
    case ControlKind::CheckBox: {
        kind = WindowKind::CheckBox;
        className = u"button";
        auto* box = new Hooked<QCheckBox>(parent);
        box->setText(StripAmpersands(c.text));
        return box;
    }
    case ControlKind::Edit: {
        kind = WindowKind::Edit;
        className = u"edit";
        if (style & ES_MULTILINE) {
            auto* edit = new QPlainTextEdit(parent);
            edit->setPlainText(ToQString(c.text));
            edit->setReadOnly(style & ES_READONLY);
            edit->setTabChangesFocus(true);
            if (!(style & WS_BORDER))
                edit->setFrameShape(QFrame::NoFrame);
            edit->setVerticalScrollBarPolicy((style & WS_VSCROLL) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
            ShowReadOnly(edit, style & ES_READONLY);
            return edit;
        }
        auto* edit = new QLineEdit(parent);
        edit->setText(ToQString(c.text));
        edit->setReadOnly(style & ES_READONLY);
        edit->setFrame(style & WS_BORDER);
        ShowReadOnly(edit, style & ES_READONLY);
        return edit;
    }
    case ControlKind::ComboBox: {
        kind = WindowKind::ComboBox;
        className = u"combobox";
        auto* combo = new QComboBox(parent);
        combo->setEditable((style & 3) == CBS_DROPDOWN);
        combo->setInsertPolicy(QComboBox::NoInsert);
        return combo;
    }
    case ControlKind::ListBox: {
        kind = WindowKind::ListBox;
        className = u"listbox";
        auto* list = new QListWidget(parent);
        if (!(style & WS_BORDER))
            list->setFrameShape(QFrame::NoFrame);
        return list;
    }
    case ControlKind::ListView: {
        kind = WindowKind::ListView;
        className = u"listview";
        auto* tree = new QTreeWidget(parent);
        tree->setRootIsDecorated(false);
        tree->setUniformRowHeights(true);
        tree->setItemsExpandable(false);
        tree->setSortingEnabled(false);
        tree->setSelectionMode((style & LVS_SINGLESEL) ? QAbstractItemView::SingleSelection
                                                       : QAbstractItemView::ExtendedSelection);
        tree->setSelectionBehavior(QAbstractItemView::SelectRows);
        tree->header()->setSectionsClickable(true);
        tree->header()->setStretchLastSection(false);
        tree->setColumnCount(1);
        tree->setHeaderLabels({QString()});
        tree->setProperty("hhColumns", 0);
        tree->header()->setVisible(false);
        return tree;
    }
    case ControlKind::DatePicker: {
        kind = WindowKind::DatePicker;
        className = u"datepicker";
        auto* edit = new QDateTimeEdit(parent);
        bool timeFormat = (style & DTS_TIMEFORMAT) == DTS_TIMEFORMAT;
        edit->setDisplayFormat(timeFormat ? TimeFormat() : ShortDateFormat());
        edit->setCalendarPopup(!timeFormat);
        edit->setTimeSpec(Qt::LocalTime);
        edit->setProperty("hhTime", timeFormat);
        return edit;
    }
    }
    return nullptr;
}

static void ConnectNotifications(QWidget* widget, HWND hwnd) {
    switch (hwnd->kind) {
    case WindowKind::Button:
    case WindowKind::CheckBox:
        QObject::connect(static_cast<QAbstractButton*>(widget), &QAbstractButton::clicked, widget,
                         [hwnd] { NotifyParent(hwnd, BN_CLICKED); });
        break;
    case WindowKind::ComboBox:
        QObject::connect(static_cast<QComboBox*>(widget), &QComboBox::activated, widget,
                         [hwnd](int) { NotifyParent(hwnd, CBN_SELCHANGE); });
        break;
    case WindowKind::ListBox:
        QObject::connect(static_cast<QListWidget*>(widget), &QListWidget::itemClicked, widget,
                         [hwnd](QListWidgetItem*) {
                             if (hwnd->style & LBS_NOTIFY)
                                 NotifyParent(hwnd, LBN_SELCHANGE);
                         });
        break;
    case WindowKind::ListView:
        QObject::connect(static_cast<QTreeWidget*>(widget)->header(), &QHeaderView::sectionClicked, widget,
                         [hwnd](int column) {
                             NMLISTVIEW info;
                             info.hdr.code = LVN_COLUMNCLICK;
                             info.iSubItem = column;
                             NotifyParentNm(hwnd, info.hdr);
                         });
        break;
    case WindowKind::Edit:
        if (auto* line = qobject_cast<QLineEdit*>(widget))
            QObject::connect(line, &QLineEdit::textEdited, widget, [hwnd](const QString&) { NotifyParent(hwnd, EN_CHANGE); });
        break;
    default:
        break;
    }
}

void CreateTemplateControls(QWidget* parent, const DialogTemplate& dialog, int dx, int dy) {
    std::vector<QWidget*> created;
    for (const ControlTemplate& c : dialog.controls) {
        WindowKind kind = WindowKind::Other;
        std::u16string className;
        QWidget* widget = CreateControlWidget(parent, c, kind, className);
        if (!widget)
            continue;
        widget->setFont(SystemFont());
        int height = c.kind == ControlKind::ComboBox ? ComboHeight(c.cy) : DialogUnitsToPixels(c.cy);
        widget->setGeometry(dx + DialogUnitsToPixels(c.x), dy + DialogUnitsToPixels(c.y),
                            DialogUnitsToPixels(c.cx), height);
        HWND hwnd = HWND__::Attach(widget, kind, c.id, std::move(className),
                                   c.style & ~DWORD(WS_VISIBLE | WS_DISABLED));
        ConnectNotifications(widget, hwnd);
        if (!(c.style & WS_TABSTOP) && kind != WindowKind::Static)
            widget->setFocusPolicy(Qt::ClickFocus);
        if (kind == WindowKind::Static)
            widget->setFocusPolicy(Qt::NoFocus);
        // The template's initialisation list fills combo boxes before the dialog starts.
        if (kind == WindowKind::ComboBox) {
            CComboBox combo;
            combo.m_hWnd = hwnd;
            for (const auto& item : c.initItems)
                combo.AddString(item);
            combo.SetCurSel(-1);
            combo.m_hWnd = nullptr;
        }
        widget->setEnabled(!(c.style & WS_DISABLED));
        widget->setVisible(c.style & WS_VISIBLE);
        created.push_back(widget);
    }
    // The first control of a template lies on top of those after it, where they overlap.
    for (auto it = created.rbegin(); it != created.rend(); ++it)
        (*it)->raise();
}

// --- text of any window ----------------------------------------------------------------

std::u16string GetWidgetText(HWND hwnd) {
    if (!hwnd)
        return {};
    QWidget* w = hwnd->widget;
    if (auto* label = qobject_cast<QLabel*>(w))
        return FromQString(label->text());
    if (auto* button = qobject_cast<QAbstractButton*>(w))
        return FromQString(button->text());
    if (auto* line = qobject_cast<QLineEdit*>(w))
        return FromQString(line->text());
    if (auto* plain = qobject_cast<QPlainTextEdit*>(w))
        return FromQString(plain->toPlainText().replace(QLatin1Char('\n'), QLatin1String("\r\n")));
    if (auto* combo = qobject_cast<QComboBox*>(w))
        return FromQString(combo->isEditable() ? combo->currentText()
                                               : (combo->currentIndex() >= 0 ? combo->currentText() : QString()));
    if (auto* date = qobject_cast<QDateTimeEdit*>(w))
        return FromQString(date->text());
    return FromQString(w->windowTitle());
}

void SetWidgetText(HWND hwnd, const char16_t* text) {
    if (!hwnd)
        return;
    QString value = QString::fromUtf16(text ? text : u"");
    QWidget* w = hwnd->widget;
    if (auto* label = qobject_cast<QLabel*>(w))
        label->setText(value);
    else if (auto* button = qobject_cast<QAbstractButton*>(w))
        button->setText(value);
    else if (auto* line = qobject_cast<QLineEdit*>(w))
        line->setText(value);
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(w))
        plain->setPlainText(QString(value).replace(QLatin1String("\r\n"), QLatin1String("\n")));
    else if (auto* combo = qobject_cast<QComboBox*>(w)) {
        if (combo->isEditable())
            combo->setEditText(value);
    } else {
        w->setWindowTitle(value);
    }
    if (HWND parent = GetParent(hwnd); parent && hwnd->kind == WindowKind::Other)
        w->update();
}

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
        // After every entry that does not sort behind the new one: equal texts keep the
        // order they were added in.
        int index = 0;
        while (index < Count() && QString::compare(Text(index), text, Qt::CaseInsensitive) <= 0)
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

static QTreeWidget* Tree(HWND hwnd) { return hwnd ? qobject_cast<QTreeWidget*>(hwnd->widget) : nullptr; }

static int Columns(QTreeWidget* tree) { return tree->property("hhColumns").toInt(); }

static void SetColumns(QTreeWidget* tree, int count) {
    tree->setProperty("hhColumns", count);
    tree->header()->setVisible(count > 0);
}

DWORD CListCtrl::GetExtendedStyle() const {
    QTreeWidget* tree = Tree(m_hWnd);
    return tree ? DWORD(tree->property("hhExStyle").toUInt()) : 0;
}

DWORD CListCtrl::SetExtendedStyle(DWORD style) {
    QTreeWidget* tree = Tree(m_hWnd);
    if (!tree)
        return 0;
    DWORD previous = GetExtendedStyle();
    tree->setProperty("hhExStyle", uint(style));
    tree->setSelectionBehavior((style & LVS_EX_FULLROWSELECT) ? QAbstractItemView::SelectRows
                                                             : QAbstractItemView::SelectItems);
    return previous;
}

int CListCtrl::InsertColumn(int column, const std::u16string& heading, int format, int width, int) {
    QTreeWidget* tree = Tree(m_hWnd);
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
    QTreeWidget* tree = Tree(m_hWnd);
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
    QTreeWidget* tree = Tree(m_hWnd);
    return tree ? Columns(tree) : 0;
}

int CListCtrl::InsertItem(int index, const std::u16string& text) {
    QTreeWidget* tree = Tree(m_hWnd);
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
    QTreeWidget* tree = Tree(m_hWnd);
    if (!tree || item < 0 || item >= tree->topLevelItemCount() || subItem < 0
        || subItem >= std::max(1, Columns(tree)))
        return FALSE;
    tree->topLevelItem(item)->setText(subItem, ToQString(text));
    return TRUE;
}

std::u16string CListCtrl::GetItemText(int item, int subItem) const {
    QTreeWidget* tree = Tree(m_hWnd);
    if (!tree || item < 0 || item >= tree->topLevelItemCount())
        return {};
    return FromQString(tree->topLevelItem(item)->text(subItem));
}

BOOL CListCtrl::SetItemData(int item, std::uintptr_t data) {
    QTreeWidget* tree = Tree(m_hWnd);
    if (!tree || item < 0 || item >= tree->topLevelItemCount())
        return FALSE;
    tree->topLevelItem(item)->setData(0, Qt::UserRole, QVariant::fromValue<qulonglong>(data));
    return TRUE;
}

std::uintptr_t CListCtrl::GetItemData(int item) const {
    QTreeWidget* tree = Tree(m_hWnd);
    if (!tree || item < 0 || item >= tree->topLevelItemCount())
        return 0;
    return std::uintptr_t(tree->topLevelItem(item)->data(0, Qt::UserRole).toULongLong());
}

BOOL CListCtrl::DeleteItem(int item) {
    QTreeWidget* tree = Tree(m_hWnd);
    if (!tree || item < 0 || item >= tree->topLevelItemCount())
        return FALSE;
    delete tree->takeTopLevelItem(item);
    return TRUE;
}

BOOL CListCtrl::DeleteAllItems() {
    QTreeWidget* tree = Tree(m_hWnd);
    if (!tree)
        return FALSE;
    tree->clear();
    return TRUE;
}

int CListCtrl::GetItemCount() const {
    QTreeWidget* tree = Tree(m_hWnd);
    return tree ? tree->topLevelItemCount() : 0;
}

int CListCtrl::GetNextItem(int start, UINT flags) const {
    QTreeWidget* tree = Tree(m_hWnd);
    if (!tree)
        return -1;
    for (int i = std::max(0, start + 1); i < tree->topLevelItemCount(); ++i)
        if (!(flags & LVNI_SELECTED) || tree->topLevelItem(i)->isSelected())
            return i;
    return -1;
}

BOOL CListCtrl::SetItemState(int item, UINT state, UINT mask) {
    QTreeWidget* tree = Tree(m_hWnd);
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
    QTreeWidget* tree = Tree(m_hWnd);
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
