// Actions on the screen and descriptions of what it shows: shared by the automation channel
// and the tests.
#include "platform/framework/qt/Interaction.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QFile>
#include <QKeyEvent>
#include <QKeySequence>

#include "platform/framework/qt/ControlWidgets.h"
#include "platform/framework/qt/Controls.h"
#include "platform/framework/qt/Dialog.h"
#include "platform/framework/qt/DocView.h"
#include "platform/framework/qt/Screen.h"
#include "platform/framework/qt/WidgetText.h"
#include "platform/framework/qt/WindowImpl.h"

namespace handheld::ui {
namespace {

// Gives the name used in every error text about a control; id 1001 gives "control 1001".
std::string Describe(UINT id) { return "control " + std::to_string(id); }

// Treats the last entry of the screen's layer list as the topmost dialog or message box. Returns
// null when there is no screen or no layer is open.
const Screen::Layer* TopLayer() {
    Screen* screen = Screen::Existing();
    if (!screen || screen->Layers().empty())
        return nullptr;
    return &screen->Layers().back();
}

// A control that a person could use now: it exists, is shown and is enabled.
std::string Usable(UINT id, HWND& hwnd) {
    // The out parameter is filled before any check, so the caller gets the handle even with an
    // error. Callers use it only when the returned text is empty. The checks run in order:
    // existence, visibility, then enabled state.
    hwnd = FindControl(id);
    if (!hwnd)
        return "no " + Describe(id) + " in the active window";
    if (!hwnd->widget->isVisible())
        return Describe(id) + " is hidden";
    if (!hwnd->widget->isEnabled())
        return Describe(id) + " is disabled";
    return {};
}

// Removes every '&', so a menu text with its mnemonic marker, such as "&File", compares equal to
// "File".
QString MenuText(const std::u16string& text) { return ToQString(text).remove(QLatin1Char('&')); }

}  // namespace

// With a layer open, only a dialog layer yields a window. A message box on top gives null, so
// FindControl finds nothing while it is shown. With no layer, the main view is the active window.
HWND ActiveWindow() {
    Screen* screen = Screen::Existing();
    if (!screen)
        return nullptr;
    if (const Screen::Layer* top = TopLayer())
        return top->dialog ? top->window : nullptr;
    return screen->View();
}

// Searches only the active window, so a control of the view under an open dialog is not found.
HWND FindControl(UINT id) { return GetDlgItem(ActiveWindow(), int(id)); }

ControlState DescribeControl(HWND hwnd) {
    ControlState state;
    if (!hwnd)
        return state;
    QWidget* w = hwnd->widget;
    state.id = hwnd->id;
    state.className = hwnd->className;
    state.text = GetWidgetText(hwnd);
    state.visible = w->isVisible();
    state.enabled = w->isEnabled();
    GetWindowRect(hwnd, &state.rect);
    // `checked` stays -1 for anything but a check box, and DumpJson leaves the field out in that
    // case.
    if (auto* box = qobject_cast<QCheckBox*>(w))
        state.checked = box->isChecked() ? 1 : 0;
    if (auto* combo = qobject_cast<QComboBox*>(w)) {
        state.hasItems = true;
        for (int i = 0; i < combo->count(); ++i)
            state.items.push_back(FromQString(combo->itemText(i)));
        state.selection = combo->currentIndex();
    }
    if (auto* list = qobject_cast<QListWidget*>(w)) {
        state.hasItems = true;
        for (int i = 0; i < list->count(); ++i)
            state.items.push_back(FromQString(list->item(i)->text()));
        auto selected = list->selectedItems();
        // A list with nothing selected reports -1; otherwise it reports the row of the first item
        // in the selection.
        state.selection = selected.isEmpty() ? -1 : list->row(selected.front());
    }
    // Report lists add their headings, column widths in pixels, and the text of every cell.
    if (auto* tree = dynamic_cast<ReportListWidget*>(w)) {
        state.isReport = true;
        const ReportListModel& rows = *tree->Rows();
        const int columns = rows.Columns();
        for (int c = 0; c < columns; ++c) {
            state.columns.push_back(FromQString(rows.Heading(c)));
            state.columnWidths.push_back(tree->columnWidth(c));
        }
        state.rows.reserve(std::size_t(rows.RowCount()));
        for (int i = 0; i < rows.RowCount(); ++i) {
            std::vector<std::u16string> row;
            // Every row gets at least one cell even with no columns, matching the model's
            // columnCount of max(1, Columns()). A three-row list with no headings gives three
            // one-cell rows.
            for (int c = 0; c < std::max(1, columns); ++c)
                row.push_back(FromQString(rows.Text(i, c)));
            state.rows.push_back(std::move(row));
        }
        state.selection = tree->NextSelectedRow(-1);
    }
    return state;
}

// A message box has no window handle tree, so its buttons are found as QPushButton children of the
// box. A dialog or the view is described through its child windows instead.
WindowState DescribeActiveWindow() {
    WindowState state;
    Screen* screen = Screen::Existing();
    const Screen::Layer* top = TopLayer();
    if (top && !top->dialog) {
        state.kind = "messagebox";
        state.caption = ApplicationTitle();
        state.text = top->text;
        state.style = top->style;
        for (QPushButton* button : top->box->findChildren<QPushButton*>()) {
            ControlState control;
            // The id is the object name after its first six characters, read as a number. A tail
            // that is not a number gives 0, as QString::toUInt does.
            control.id = button->objectName().mid(6).toUInt();
            control.className = u"button";
            control.text = FromQString(button->text());
            control.visible = button->isVisible();
            control.enabled = button->isEnabled();
            // The rectangle is measured from the button's top-level window. A 60x20 button placed
            // at (10, 290) gives CRect(10, 290, 70, 310).
            QPoint origin = button->mapTo(button->window(), QPoint(0, 0));
            control.rect = CRect(origin.x(), origin.y(), origin.x() + button->width(), origin.y() + button->height());
            state.controls.push_back(control);
        }
        return state;
    }
    HWND window = ActiveWindow();
    if (!window) {
        state.kind = "none";
        return state;
    }
    // Any layer left at this point is a dialog, because the message box case has already returned.
    // A dialog takes its own text as caption, while the view takes the application title.
    state.kind = top ? "dialog" : "view";
    state.id = window->id;
    state.caption = top ? GetWidgetText(window) : (screen ? ApplicationTitle() : std::u16string());
    // Walks only the direct children in sibling order; controls nested deeper are not listed.
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        state.controls.push_back(DescribeControl(child));
    return state;
}

// Both sides are compared without '&'. The menu bar is refused while any layer is open, as a modal
// window would block it.
std::string ChooseMenu(const std::u16string& menu, const std::u16string& item) {
    Screen* screen = Screen::Existing();
    if (!screen || !screen->Menu() || !screen->Frame())
        return "there is no menu bar";
    if (!screen->Layers().empty())
        return "the menu bar cannot be reached while a dialog or message box is open";
    for (const PopupMenuTemplate& popup : screen->Menu()->popups) {
        if (MenuText(popup.text) != MenuText(menu))
            continue;
        for (const MenuItemTemplate& entry : popup.items) {
            if (entry.IsSeparator() || MenuText(entry.text) != MenuText(item))
                continue;
            CFrameWnd* frame = screen->Frame();
            if (!frame->IsCommandEnabled(entry.command))
                return {};  // greyed: a tap on it does nothing
            // Delivered synchronously to the frame, as choosing the item by tap would.
            SendMessage(frame->m_hWnd, WM_COMMAND, entry.command, 0);
            return {};
        }
        // Only the first popup whose title matches is searched. A later popup with the same title
        // is never reached.
        return "menu " + MenuText(menu).toStdString() + " has no item " + MenuText(item).toStdString();
    }
    return "there is no menu " + MenuText(menu).toStdString();
}

std::string SendCommand(UINT id) {
    Screen* screen = Screen::Existing();
    const Screen::Layer* top = TopLayer();
    if (top && !top->dialog)
        return "a message box is open";
    // A dialog layer takes the command; with no layer it goes to the frame, which routes it on.
    HWND target = top ? top->window : (screen && screen->Frame() ? screen->Frame()->m_hWnd : nullptr);
    if (!target)
        return "there is no window to send the command to";
    // The result of SendMessage is the only sign of handling: zero gives the error text.
    if (!SendMessage(target, WM_COMMAND, id, 0))
        return "nothing handles command " + std::to_string(id);
    return {};
}

std::string Click(UINT controlId) {
    HWND hwnd = nullptr;
    if (std::string error = Usable(controlId, hwnd); !error.empty())
        return error;
    auto* button = qobject_cast<QAbstractButton*>(hwnd->widget);
    if (!button)
        return Describe(controlId) + " is not a button";
    // click() performs a full press and release, so the button's clicked signal fires as on a tap.
    button->click();
    return {};
}

std::string Tap(int x, int y) {
    Screen* screen = Screen::Existing();
    if (!screen)
        return "there is no screen";
    if (x < 0 || y < 0 || x >= Screen::kWidth || y >= Screen::kHeight)
        return "the point lies outside the 240x320 screen";
    // childAt gives the deepest child under the point; bare screen area goes to the screen itself.
    // The point is mapped into the target, so (100, 50) over a child placed at (20, 30) becomes
    // local (80, 20).
    QWidget* target = screen->childAt(x, y);
    if (!target)
        target = screen;
    QPointF local = target->mapFrom(screen, QPoint(x, y));
    QPointF global = screen->mapToGlobal(QPoint(x, y));
    // Press then release are delivered synchronously with no move between. The release carries
    // NoButton as the buttons still held after it.
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(target, &release);
    return {};
}

std::string SetText(UINT controlId, const std::u16string& text) {
    HWND hwnd = nullptr;
    if (std::string error = Usable(controlId, hwnd); !error.empty())
        return error;
    QString value = ToQString(text);
    if (auto* line = qobject_cast<QLineEdit*>(hwnd->widget)) {
        if (line->isReadOnly())
            return Describe(controlId) + " is read-only";
        line->setText(value);
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(hwnd->widget)) {
        if (plain->isReadOnly())
            return Describe(controlId) + " is read-only";
        plain->setPlainText(value);
    } else if (auto* combo = qobject_cast<QComboBox*>(hwnd->widget); combo && combo->isEditable()) {
        combo->setEditText(value);
    } else {
        return Describe(controlId) + " does not take text";
    }
    // All three accepted kinds notify the owner with EN_CHANGE, and only after the new value is
    // set.
    NotifyParent(hwnd, EN_CHANGE);
    return {};
}

std::string Select(UINT controlId, int index) {
    HWND hwnd = nullptr;
    if (std::string error = Usable(controlId, hwnd); !error.empty())
        return error;
    if (auto* combo = qobject_cast<QComboBox*>(hwnd->widget)) {
        if (index < 0 || index >= combo->count())
            return Describe(controlId) + " has no entry " + std::to_string(index);
        combo->setCurrentIndex(index);
        NotifyParent(hwnd, CBN_SELCHANGE);
        return {};
    }
    if (auto* list = qobject_cast<QListWidget*>(hwnd->widget)) {
        if (index < 0 || index >= list->count())
            return Describe(controlId) + " has no entry " + std::to_string(index);
        // ClearAndSelect leaves exactly the one row selected. The owner hears LBN_SELCHANGE only
        // when the list has the LBS_NOTIFY style.
        list->setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
        if (hwnd->style & LBS_NOTIFY)
            NotifyParent(hwnd, LBN_SELCHANGE);
        return {};
    }
    if (auto* tree = dynamic_cast<ReportListWidget*>(hwnd->widget)) {
        if (index < 0 || index >= tree->Rows()->RowCount())
            return Describe(controlId) + " has no row " + std::to_string(index);
        // No NotifyParent call is made here for a report list.
        tree->SelectRow(index, true);
        return {};
    }
    return Describe(controlId) + " is not a list";
}

// Matches case-insensitively, first against combo or list items, then against the first cell of
// report rows; the first match wins. Items {"Red", "Green"} with "green" selects index 1.
// Usability is checked later by Select.
std::string SelectText(UINT controlId, const std::u16string& text) {
    HWND hwnd = FindControl(controlId);
    if (!hwnd)
        return "no " + Describe(controlId) + " in the active window";
    ControlState state = DescribeControl(hwnd);
    QString wanted = ToQString(text);
    auto same = [&](const std::u16string& entry) {
        return QString::compare(ToQString(entry), wanted, Qt::CaseInsensitive) == 0;
    };
    for (std::size_t i = 0; i < state.items.size(); ++i)
        if (same(state.items[i]))
            return Select(controlId, int(i));
    for (std::size_t i = 0; i < state.rows.size(); ++i)
        if (!state.rows[i].empty() && same(state.rows[i][0]))
            return Select(controlId, int(i));
    return Describe(controlId) + " has no entry \"" + wanted.toStdString() + "\"";
}

std::string Check(UINT controlId, int checked) {
    HWND hwnd = nullptr;
    if (std::string error = Usable(controlId, hwnd); !error.empty())
        return error;
    auto* box = qobject_cast<QCheckBox*>(hwnd->widget);
    if (!box)
        return Describe(controlId) + " is not a check box";
    // Any nonzero value means checked. A box already in the wanted state is not clicked, so its
    // owner hears nothing.
    if (box->isChecked() != (checked != 0))
        box->click();  // toggles it and tells the owner, as a tap does
    return {};
}

static std::string SetPicker(UINT controlId, const QDate* date, const QTime* time) {
    HWND hwnd = nullptr;
    if (std::string error = Usable(controlId, hwnd); !error.empty())
        return error;
    auto* picker = qobject_cast<QDateTimeEdit*>(hwnd->widget);
    if (!picker)
        return Describe(controlId) + " is not a date or time picker";
    // The part not given keeps the picker's current value: SetDate leaves the time alone, and
    // SetTime leaves the date alone.
    QDateTime moment = picker->dateTime();
    if (date) {
        // An out-of-range part, such as month 13 or hour 25, makes an invalid QDate or QTime and
        // is refused before anything changes.
        if (!date->isValid())
            return "not a valid date";
        moment.setDate(*date);
    }
    if (time) {
        if (!time->isValid())
            return "not a valid time";
        moment.setTime(*time);
    }
    // Unlike SetText and Select, no NotifyParent call follows.
    picker->setDateTime(moment);
    return {};
}

std::string SetDate(UINT controlId, int year, int month, int day) {
    QDate date(year, month, day);
    return SetPicker(controlId, &date, nullptr);
}

std::string SetTime(UINT controlId, int hour, int minute, int second) {
    QTime time(hour, minute, second);
    return SetPicker(controlId, nullptr, &time);
}

std::string PressKeys(const std::u16string& keys) {
    const QKeySequence sequence = QKeySequence::fromString(ToQString(keys), QKeySequence::PortableText);
    // Only the first combination is checked for an unknown key. An empty or unparsable string is
    // rejected.
    if (sequence.isEmpty() || sequence[0].key() == Qt::Key_unknown)
        return "not a key: " + ToQString(keys).toStdString();
    for (int i = 0; i < sequence.count(); ++i) {
        const QKeyCombination combination = sequence[i];
        const Qt::Key key = combination.key();
        const Qt::KeyboardModifiers modifiers = combination.keyboardModifiers();
        QString text;
        // Text is produced only without Ctrl, Alt or Meta. Printable ASCII keys carry their
        // upper-case code, so "A" types "a" while "Shift+A" types "A".
        if (!(modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
            if (key == Qt::Key_Return || key == Qt::Key_Enter)
                text = QStringLiteral("\r");
            else if (key == Qt::Key_Escape)
                text = QString(QChar(27));
            else if (key == Qt::Key_Tab)
                text = QStringLiteral("\t");
            else if (key == Qt::Key_Backspace)
                text = QString(QChar(8));
            else if (key >= Qt::Key_Space && key <= Qt::Key_AsciiTilde)
                text = (modifiers & Qt::ShiftModifier) ? QString(QChar(key)) : QString(QChar(key)).toLower();
        }
        // The target is found again for each combination, since an earlier key may have moved the
        // focus or opened a popup. An open popup wins; otherwise the screen's focus widget, else
        // the screen.
        QWidget* target = QApplication::activePopupWidget();
        if (!target && Screen::Existing())
            target = Screen::Existing()->focusWidget() ? Screen::Existing()->focusWidget() : Screen::Existing();
        if (!target)
            return "there is no screen";
        QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
        QCoreApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
        QCoreApplication::sendEvent(target, &release);
    }
    return {};
}

std::string PressOk() {
    const Screen::Layer* top = TopLayer();
    // The ok control exists only for a dialog layer, so a message box or no layer is refused.
    if (!top || !top->dialog)
        return "no dialog is open: the navigation bar shows no ok";
    Screen::Instance().PressOk();
    return {};
}

std::string AnswerMessageBox(int button) {
    const Screen::Layer* top = TopLayer();
    // Only a message box on top can be answered; a dialog on top is refused.
    if (!top || top->dialog)
        return "no message box is open";
    if (!Screen::Instance().AnswerTopMessageBox(button))
        return "the message box has no such button";
    return {};
}

std::string SaveScreenshot(const std::string& file) {
    Screen* screen = Screen::Existing();
    if (!screen)
        return "there is no screen";
    // grab() renders the screen widget with its children. The file is always written as PNG
    // whatever its extension.
    QPixmap shot = screen->grab();
    if (!shot.save(QString::fromStdString(file), "PNG"))
        return "cannot write " + file;
    return {};
}

static QJsonArray Texts(const std::vector<std::u16string>& texts) {
    QJsonArray array;
    for (const auto& text : texts)
        array.append(ToQString(text));
    return array;
}

std::string DumpJson() {
    WindowState state = DescribeActiveWindow();
    QJsonObject window;
    window[QStringLiteral("kind")] = QString::fromStdString(state.kind);
    window[QStringLiteral("id")] = int(state.id);
    window[QStringLiteral("caption")] = ToQString(state.caption);
    // Text and style are written only for a message box; other window kinds omit them.
    if (state.kind == "messagebox") {
        window[QStringLiteral("text")] = ToQString(state.text);
        window[QStringLiteral("style")] = int(state.style);
    }
    QJsonArray controls;
    for (const ControlState& c : state.controls) {
        QJsonObject control;
        control[QStringLiteral("id")] = int(c.id);
        control[QStringLiteral("class")] = ToQString(c.className);
        control[QStringLiteral("text")] = ToQString(c.text);
        control[QStringLiteral("visible")] = c.visible;
        control[QStringLiteral("enabled")] = c.enabled;
        // The rectangle is written as left, top, width, height, so CRect(10, 290, 70, 310) becomes
        // [10, 290, 60, 20].
        control[QStringLiteral("rect")] = QJsonArray{c.rect.left, c.rect.top, c.rect.right - c.rect.left,
                                                     c.rect.bottom - c.rect.top};
        // `checked` appears only for check boxes, as a boolean.
        if (c.checked >= 0)
            control[QStringLiteral("checked")] = c.checked == 1;
        if (c.hasItems) {
            control[QStringLiteral("items")] = Texts(c.items);
            control[QStringLiteral("selection")] = c.selection;
        }
        if (c.isReport) {
            control[QStringLiteral("columns")] = Texts(c.columns);
            QJsonArray widths;
            for (int width : c.columnWidths)
                widths.append(width);
            control[QStringLiteral("widths")] = widths;
            QJsonArray rows;
            for (const auto& row : c.rows)
                rows.append(Texts(row));
            control[QStringLiteral("rows")] = rows;
            control[QStringLiteral("selection")] = c.selection;
        }
        controls.append(control);
    }
    QJsonObject dump;
    dump[QStringLiteral("window")] = window;
    dump[QStringLiteral("controls")] = controls;
    return QJsonDocument(dump).toJson(QJsonDocument::Indented).toStdString();
}

std::string DumpActiveWindow(const std::string& file) {
    // The file is opened and truncated before the JSON is built. A short write is reported as a
    // failure, as is a failed open.
    QFile out(QString::fromStdString(file));
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return "cannot write " + file;
    std::string json = DumpJson();
    if (out.write(json.data(), qint64(json.size())) != qint64(json.size()))
        return "cannot write " + file;
    return {};
}

// Runs at least one pass, even with ms = 0. Each pass flushes posted events and processes events
// three times, so events posted by handlers in one round are delivered in the next. Passes repeat
// until `ms` milliseconds have elapsed.
void Settle(int ms) {
    QElapsedTimer timer;
    timer.start();
    do {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        }
    } while (timer.elapsed() < ms);
}

}  // namespace handheld::ui
