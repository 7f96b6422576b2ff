// The controls of templates: the widgets that stand for them, and how those deliver their
// events as window messages.
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <type_traits>
#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

#include "platform/framework/base/MessageBox.h"
#include "platform/framework/qt/ControlWidgets.h"
#include "platform/framework/qt/Controls.h"
#include "platform/framework/qt/DcImpl.h"
#include "platform/framework/qt/WindowImpl.h"

namespace handheld {

// --- event delivery ---------------------------------------------------------------------

static void DrawOwnerButton(QWidget* widget, HWND hwnd) {
    // Wraps a QPainter on the widget in a device context and hands the bound wrapper's DrawItem a
    // DRAWITEMSTRUCT covering the whole widget. The DC is released before the painter goes out of
    // scope. The caller checks that `bound` is set.
    QPainter painter(widget);
    HDC dc = CreatePainterDC(widget, &painter);
    DRAWITEMSTRUCT item;
    item.CtlType = ODT_BUTTON;
    item.CtlID = hwnd->id;
    item.hwndItem = hwnd;
    item.hDC = dc;
    item.rcItem = CRect(0, 0, widget->width(), widget->height());
    auto* button = qobject_cast<QAbstractButton*>(widget);
    // itemState starts at 0 from the struct's default, so only the flags set here are on. For
    // example, a pressed, focused button gets ODS_SELECTED | ODS_FOCUS = 0x11.
    if (button && button->isDown())
        item.itemState |= ODS_SELECTED;
    if (widget->hasFocus())
        item.itemState |= ODS_FOCUS;
    if (!widget->isEnabled())
        item.itemState |= ODS_DISABLED;
    hwnd->bound->DrawItem(&item);
    DeletePainterDC(dc);
}

// Widgets without a live record paint as Qt does. Others get WM_ERASEBKGND and then WM_PAINT, and
// Qt's own painting runs only as the fallback that DefWindowProc takes.
template <class Base> void Hooked<Base>::paintEvent(QPaintEvent* event) {
    HWND hwnd = HWND__::Of(this);
    if (!hwnd || hwnd->destroyed) {
        Base::paintEvent(event);
        return;
    }
    {
        // The erase painter lives in its own scope, so it has ended before the WM_PAINT handling
        // opens another painter on the same widget. Qt lets one painter at a time work on a
        // device.
        QPainter painter(this);
        HDC dc = CreatePainterDC(this, &painter);
        // Erasing has no Qt handling to fall back on, so its fallback is empty.
        hwnd->Deliver(WM_ERASEBKGND, WPARAM(dc), 0, {});
        DeletePainterDC(dc);
    }
    // For an owner-drawn button with a bound wrapper, the default handling is the wrapper's
    // DrawItem. For every other window it is Qt's painting.
    hwnd->Deliver(WM_PAINT, 0, 0, [this, event, hwnd] {
        if (hwnd->kind == WindowKind::Button && (hwnd->style & BS_TYPEMASK) == BS_OWNERDRAW && hwnd->bound)
            DrawOwnerButton(this, hwnd);
        else
            Base::paintEvent(event);
    });
}

// Packs x into the low 16 bits and y into the high 16 bits of the parameter. For example, (10, 20)
// gives 0x0014000A.
static LPARAM PointParam(QMouseEvent* event) {
    QPoint p = event->position().toPoint();
    return LPARAM((p.x() & 0xFFFF) | ((p.y() & 0xFFFF) << 16));
}

// Every press is delivered as WM_LBUTTONDOWN with MK_LBUTTON. Qt's press handling, and with it a
// button's click, runs only if the procedure passes the message on to DefWindowProc.
template <class Base> void Hooked<Base>::mousePressEvent(QMouseEvent* event) {
    HWND hwnd = HWND__::Of(this);
    if (!hwnd || hwnd->destroyed)
        return Base::mousePressEvent(event);
    hwnd->Deliver(WM_LBUTTONDOWN, MK_LBUTTON, PointParam(event), [this, event] { Base::mousePressEvent(event); });
}

// wParam is 0 because no button is down any longer once it is released.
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

// Only EnabledChange becomes a message (WM_ENABLE, wParam 1 when now enabled). Every other change
// goes straight to Qt.
template <class Base> void Hooked<Base>::changeEvent(QEvent* event) {
    HWND hwnd = HWND__::Of(this);
    if (!hwnd || hwnd->destroyed || event->type() != QEvent::EnabledChange)
        return Base::changeEvent(event);
    hwnd->Deliver(WM_ENABLE, this->isEnabled() ? 1 : 0, 0, [this, event] { Base::changeEvent(event); });
}

template <class Base> void Hooked<Base>::keyPressEvent(QKeyEvent* event) {
    HWND hwnd = HWND__::Of(this);
    const int key = event->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    // The keypad modifier is ignored, so the keypad's Enter counts as a plain Enter.
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    // A dialog turns Enter and Esc, with any modifiers, into IDOK or IDCANCEL. The widget itself
    // never sees them.
    if (hwnd && !hwnd->destroyed && hwnd->kind == WindowKind::Dialog) {
        if (enter || key == Qt::Key_Escape) {
            SendMessage(hwnd, WM_COMMAND, key == Qt::Key_Escape ? IDCANCEL : IDOK, 0);
            return;
        }
    }
    // A view has no OK or Cancel: Esc is its Cancel command, for the view to take or leave.
    if (hwnd && !hwnd->destroyed && hwnd->kind == WindowKind::View && key == Qt::Key_Escape && plain) {
        SendMessage(hwnd, WM_COMMAND, IDCANCEL, 0);
        return;
    }
    // On a view, where no dialog's OK waits for Enter, Enter presses the focused button as
    // Space does.
    if constexpr (std::is_base_of_v<QPushButton, Base>) {
        // The parent is looked up only while the record is live. A missing or destroyed record
        // leaves it null, so the key falls through to Qt.
        HWND parent = hwnd && !hwnd->destroyed ? GetParent(hwnd) : nullptr;
        if (enter && plain && parent && parent->kind == WindowKind::View && this->isEnabled()) {
            this->click();
            return;
        }
    }
    Base::keyPressEvent(event);
}

// The member definitions live only in this file, so these four bases are the only ones Hooked can
// be used with.
template class Hooked<QWidget>;
template class Hooked<QLabel>;
template class Hooked<QPushButton>;
template class Hooked<QCheckBox>;

// --- widgets of template controls -------------------------------------------------------

int DialogUnitsToPixels(int units) { return (units * 7 + 2) / 4; }  // 1.75 px, rounded

// Each side is converted separately. For example, cx 160 gives (160·7 + 2) / 4 = 280 pixels.
QSize TemplatePixelSize(const DialogTemplate& dialog) {
    return {DialogUnitsToPixels(dialog.cx), DialogUnitsToPixels(dialog.cy)};
}

// An '&' followed by any character is dropped and that character is kept, so "&Save" gives "Save"
// and "a&&b" gives "a&b". A trailing '&' is kept.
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

// The closed height of a combo box; the template's height includes the dropped list.
static int ComboHeight(int templateHeight) {
    // The height is capped at 13 units, that is (91 + 2) / 4 = 23 pixels. For example, a template
    // height of 60 (105 pixels) gives 23.
    return std::min(DialogUnitsToPixels(templateHeight), DialogUnitsToPixels(13));
}

static QWidget* CreateControlWidget(QWidget* parent, const ControlTemplate& c, WindowKind& kind,
                                    std::u16string& className) {
    // Sets `kind` and `className` for the record that the caller attaches. Kinds not listed leave
    // them as they were and return null.
    DWORD style = c.style;
    switch (c.kind) {
    case ControlKind::Static: {
        kind = WindowKind::Static;
        className = u"static";
        auto* label = new Hooked<QLabel>(parent);
        if ((style & SS_TYPEMASK) == SS_ICON) {
            // The text holds the icon's resource id in decimal; text that is not a number gives id
            // 0. The label keeps its own pixmap, so the icon is destroyed at once.
            UINT iconId = UINT(ToQString(c.text).toUInt());
            if (HICON icon = LoadIconResource(iconId, 32, 32))
                label->setPixmap(icon->pixmap), DestroyIcon(icon);
        } else {
            label->setText(ToQString(c.text));
            label->setWordWrap(true);
            // Only the type bits choose the alignment. SS_LEFT and any other type align left, and
            // the text always starts at the top.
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
        // Otherwise Qt makes a focused button in a dialog the default and presses it on Enter.
        // Here keyPressEvent alone decides what Enter does.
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
        // A multiline edit is a TextEditWidget in which Tab moves focus instead of inserting a
        // tab. It gets a frame only with WS_BORDER and a vertical scroll bar only with WS_VSCROLL.
        if (style & ES_MULTILINE) {
            auto* edit = new TextEditWidget(parent);
            edit->setReadOnly(style & ES_READONLY);
            edit->setTabChangesFocus(true);
            if (!(style & WS_BORDER))
                edit->setFrameShape(QFrame::NoFrame);
            edit->setVerticalScrollBarPolicy((style & WS_VSCROLL) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
            ShowReadOnly(edit, style & ES_READONLY);
            return edit;
        }
        auto* edit = new LineEditWidget(parent);
        edit->setReadOnly(style & ES_READONLY);
        edit->setFrame(style & WS_BORDER);
        ShowReadOnly(edit, style & ES_READONLY);
        return edit;
    }
    case ControlKind::ComboBox: {
        kind = WindowKind::ComboBox;
        className = u"combobox";
        auto* combo = new QComboBox(parent);
        // The low two bits hold the combo type: CBS_DROPDOWN (2) is editable and CBS_DROPDOWNLIST
        // (3) is not. NoInsert keeps typed text out of the list.
        combo->setEditable((style & 3) == CBS_DROPDOWN);
        combo->setInsertPolicy(QComboBox::NoInsert);
        return combo;
    }
    case ControlKind::ListBox: {
        kind = WindowKind::ListBox;
        className = u"listbox";
        auto* list = new QListWidget(parent);
        list->setAutoFillBackground(true);  // nothing beneath shows at its edges
        if (!(style & WS_BORDER))
            list->setFrameShape(QFrame::NoFrame);
        return list;
    }
    case ControlKind::ListView: {
        kind = WindowKind::ListView;
        className = u"listview";
        auto* tree = new ReportListWidget(parent);
        // Without LVS_SINGLESEL several rows can be selected, and a click always selects a whole
        // row.
        tree->setSelectionMode((style & LVS_SINGLESEL) ? QAbstractItemView::SingleSelection
                                                       : QAbstractItemView::ExtendedSelection);
        tree->setSelectionBehavior(QAbstractItemView::SelectRows);
        return tree;
    }
    case ControlKind::DatePicker: {
        kind = WindowKind::DatePicker;
        className = u"datepicker";
        // DTS_TIMEFORMAT (9) shares its bit with DTS_UPDOWN (1), so all of it must be present.
        // Style 9 gives a time picker, style 1 a date picker.
        return new PickerWidget(parent, (style & DTS_TIMEFORMAT) == DTS_TIMEFORMAT);
    }
    }
    return nullptr;
}

static void ConnectNotifications(QWidget* widget, HWND hwnd) {
    switch (hwnd->kind) {
    case WindowKind::Button:
    case WindowKind::CheckBox:
        // clicked also fires for keyboard presses and for click() from keyPressEvent, so Enter on
        // a view's button notifies BN_CLICKED. The widget is the context object, so each
        // connection ends when the widget is destroyed.
        QObject::connect(static_cast<QAbstractButton*>(widget), &QAbstractButton::clicked, widget,
                         [hwnd] { NotifyParent(hwnd, BN_CLICKED); });
        break;
    case WindowKind::ComboBox:
        // activated fires only on a user's choice, so selecting from code sends no CBN_SELCHANGE.
        QObject::connect(static_cast<QComboBox*>(widget), &QComboBox::activated, widget,
                         [hwnd](int) { NotifyParent(hwnd, CBN_SELCHANGE); });
        break;
    case WindowKind::ListBox:
        QObject::connect(static_cast<QListWidget*>(widget), &QListWidget::itemClicked, widget,
                         [hwnd](QListWidgetItem*) {
                             // The style is read at click time, so LBS_NOTIFY set or cleared after
                             // creation takes effect.
                             if (hwnd->style & LBS_NOTIFY)
                                 NotifyParent(hwnd, LBN_SELCHANGE);
                         });
        break;
    case WindowKind::ListView:
        QObject::connect(static_cast<QTreeView*>(widget)->header(), &QHeaderView::sectionClicked, widget,
                         [hwnd](int column) {
                             // Only the code and the clicked column are set; iItem stays -1
                             // because no item is involved.
                             NMLISTVIEW info;
                             info.hdr.code = LVN_COLUMNCLICK;
                             info.iSubItem = column;
                             NotifyParentNm(hwnd, info.hdr);
                         });
        break;
    case WindowKind::Edit:
        // Only single-line edits notify. textEdited fires only for the user's typing, so
        // SetWidgetText raises no EN_CHANGE.
        if (auto* line = qobject_cast<QLineEdit*>(widget))
            QObject::connect(line, &QLineEdit::textEdited, widget, [hwnd](const QString&) { NotifyParent(hwnd, EN_CHANGE); });
        break;
    default:
        break;
    }
}

// --- names for assistive technology ------------------------------------------------------

// A label's text as a name: without '&' marks, line breaks or a closing colon.
static QString NameFromText(const std::u16string& text) {
    // Trimming again after the colons are chopped drops a space left before them. For example,
    // "&Due\ndate :" gives "Due date".
    QString name = StripAmpersands(text).replace(QLatin1Char('\n'), QLatin1Char(' ')).trimmed();
    while (name.endsWith(QLatin1Char(':')))
        name.chop(1);
    return name.trimmed();
}

static bool IsTextLabel(const ControlTemplate& c) {
    const DWORD type = c.style & SS_TYPEMASK;
    // Icons, bitmaps and statics whose text is blank as a name never count as labels.
    return c.kind == ControlKind::Static && type != SS_ICON && type != SS_BITMAP && !NameFromText(c.text).isEmpty();
}

// The height a control shows (a combo box's template height includes its dropped list).
static int ShownHeight(const ControlTemplate& c) { return c.kind == ControlKind::ComboBox ? std::min(c.cy, 13) : c.cy; }

// The label a person reads for a control: the nearest text on its left within its row, else
// the text just above it (dialog units).
static const ControlTemplate* LabelOf(const DialogTemplate& dialog, const ControlTemplate& control) {
    // The first pass takes text that ends no more than one unit to the right of the control's left
    // edge and overlaps its shown rows. The one whose vertical centre is closest wins. Distances
    // are doubled to stay whole: a control at y 20, cy 12 and a label at y 22, cy 8 give |52 − 52|
    // = 0. On a tie, the earlier one in the template wins.
    const int top = control.y, bottom = control.y + ShownHeight(control);
    const ControlTemplate* best = nullptr;
    int bestDistance = 0;
    for (const ControlTemplate& s : dialog.controls) {
        if (&s == &control || !IsTextLabel(s) || s.x + s.cx > control.x + 1)
            continue;
        if (s.y >= bottom || s.y + s.cy <= top)
            continue;
        const int distance = std::abs((2 * s.y + s.cy) - (top + bottom));
        if (!best || distance < bestDistance) {
            best = &s;
            bestDistance = distance;
        }
    }
    if (best)
        return best;
    // The second pass runs only when no side label was found. It takes text ending 0 to 4 units
    // above the control's top that overlaps it sideways, and the lowest such text wins.
    constexpr int kLargestGapAbove = 4;
    for (const ControlTemplate& s : dialog.controls) {
        if (&s == &control || !IsTextLabel(s))
            continue;
        const int gap = top - (s.y + s.cy);
        const bool overlapsSideways = s.x < control.x + control.cx && s.x + s.cx > control.x;
        if (gap >= 0 && gap <= kLargestGapAbove && overlapsSideways && (!best || s.y > best->y))
            best = &s;
    }
    return best;
}

// Ties each field to its label (the label's buddy) and names every control that has no
// caption of its own, so that a screen reader can say what it is.
static void NameControls(const DialogTemplate& dialog, const std::vector<std::pair<const ControlTemplate*, QWidget*>>& created) {
    // This is a linear search; it gives null when the label made no widget.
    auto widgetOf = [&](const ControlTemplate* c) -> QWidget* {
        for (const auto& [t, w] : created)
            if (t == c)
                return w;
        return nullptr;
    };
    for (const auto& [c, widget] : created) {
        // A name given in the template wins over any caption or label.
        if (!c->accessibleName.empty()) {
            widget->setAccessibleName(ToQString(c->accessibleName));
            continue;
        }
        const bool captioned = c->kind == ControlKind::PushButton || c->kind == ControlKind::CheckBox;
        if (captioned && !NameFromText(c->text).isEmpty()) {
            widget->setAccessibleName(NameFromText(c->text));  // "New Appointment", "Remind me"
            continue;
        }
        if (c->kind == ControlKind::Static)
            continue;  // a text is read as it is (a blank one shows a value later); an icon is a picture
        // Controls are visited in template order, so the first one to find a shared label becomes
        // its buddy. Later ones only take its text as their name.
        if (const ControlTemplate* label = LabelOf(dialog, *c)) {
            widget->setAccessibleName(NameFromText(label->text));
            if (auto* labelWidget = qobject_cast<QLabel*>(widgetOf(label)); labelWidget && !labelWidget->buddy())
                labelWidget->setBuddy(widget);
        }
    }
}

// Dialog units are converted to pixels first and the pixel offset is added after. For example, x
// 10 with dx 4 gives 4 + 18 = 22.
void CreateTemplateControls(QWidget* parent, const DialogTemplate& dialog, int dx, int dy) {
    std::vector<std::pair<const ControlTemplate*, QWidget*>> created;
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
        // The record's style leaves out the visible and disabled bits. Those two are applied to
        // the widget itself once it is set up.
        HWND hwnd = HWND__::Attach(widget, kind, c.id, std::move(className),
                                   c.style & ~DWORD(WS_VISIBLE | WS_DISABLED));
        ConnectNotifications(widget, hwnd);
        // Controls without WS_TABSTOP can still be focused by a click but are skipped by Tab.
        // Statics never take focus.
        if (!(c.style & WS_TABSTOP) && kind != WindowKind::Static)
            widget->setFocusPolicy(Qt::ClickFocus);
        if (kind == WindowKind::Static)
            widget->setFocusPolicy(Qt::NoFocus);
        // The template's initialisation list fills combo boxes before the dialog starts.
        if (kind == WindowKind::ComboBox) {
            // A temporary wrapper borrows the record for the fill and lets go of it before it goes
            // out of scope. SetCurSel(-1) leaves nothing chosen, so a non-editable combo's text
            // reads as empty.
            CComboBox combo;
            combo.m_hWnd = hwnd;
            for (const auto& item : c.initItems)
                combo.AddString(item);
            combo.SetCurSel(-1);
            combo.m_hWnd = nullptr;
        }
        widget->setEnabled(!(c.style & WS_DISABLED));
        widget->setVisible(c.style & WS_VISIBLE);
        created.emplace_back(&c, widget);
    }
    // Naming waits until every widget exists, because a label may come after its field in the
    // template.
    NameControls(dialog, created);
    // The first control of a template lies on top of those after it, where they overlap.
    for (auto it = created.rbegin(); it != created.rend(); ++it)
        it->second->raise();
}

}  // namespace handheld
