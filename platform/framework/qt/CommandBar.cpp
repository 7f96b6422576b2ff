/*
 * Builds a menu bar from a menu template, one QMenu per popup, each item's command id kept as its
 * action data. Choosing an item calls choose_, and opening a menu first asks available_ about each
 * of its items. An application-wide event filter moves each of these menus above its title as it
 * shows. The same filter opens the first menu on F10, or on Alt pressed and released with nothing
 * in between.
 */
#include "platform/framework/qt/CommandBar.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <algorithm>

#include "platform/framework/qt/DcImpl.h"
#include "platform/framework/qt/WindowImpl.h"

namespace handheld {

CommandBar::CommandBar(QWidget* parent, std::function<bool(UINT)> available, std::function<void(UINT)> choose)
    : QMenuBar(parent), available_(std::move(available)), choose_(std::move(choose)) {
    setNativeMenuBar(false);  // the bar belongs to the handheld's screen, not to the desktop
    setFont(SystemFont());
    setAccessibleName(QStringLiteral("Command bar"));
    // Flat titles on the bar's own colour, as the device draws them; the open one highlighted.
    setStyleSheet(QStringLiteral("QMenuBar { background: #D6D3CE; border: none; }"
                                 "QMenuBar::item { background: transparent; padding: 3px 5px; }"
                                 "QMenuBar::item:selected, QMenuBar::item:pressed { background: #103C8C; color: white; }"));
    // Installed on the whole application so keys reaching any widget of this window are seen; the
    // destructor removes it.
    QApplication::instance()->installEventFilter(this);
}

CommandBar::~CommandBar() {
    if (QCoreApplication* app = QCoreApplication::instance())
        app->removeEventFilter(this);
}

void CommandBar::SetMenu(const MenuTemplate* menu) {
    clear();
    // The old menus are deleted later rather than at once; clearing menus_ stops the filter from
    // treating them as the bar's menus.
    for (QMenu* old : menus_)
        old->deleteLater();
    menus_.clear();
    if (!menu)
        return;
    for (const PopupMenuTemplate& popup : menu->popups) {
        auto* items = new QMenu(ToQString(popup.text), this);
        items->setFont(SystemFont());
        for (const MenuItemTemplate& item : popup.items) {
            if (item.IsSeparator()) {
                items->addSeparator();
                continue;
            }
            QAction* action = items->addAction(ToQString(item.text));
            action->setData(item.command);
            const UINT command = item.command;
            connect(action, &QAction::triggered, this, [this, command] { choose_(command); });
        }
        connect(items, &QMenu::aboutToShow, this, [this, items] { Refresh(items); });
        addMenu(items);
        menus_.push_back(items);
    }
}

void CommandBar::Refresh(QMenu* menu) {
    // Availability is asked right before the menu shows; greyed items cannot be chosen.
    for (QAction* action : menu->actions())
        if (!action->isSeparator())
            action->setEnabled(available_(action->data().toUInt()));
}

bool CommandBar::OpenMenu(int index) {
    if (index < 0 || index >= int(menus_.size()) || !isEnabled() || !isVisible())
        return false;
    // Setting the active action opens that menu as a tap on its title would.
    setActiveAction(menus_[std::size_t(index)]->menuAction());
    return true;
}

void CommandBar::PlaceAbove(QMenu* menu) {
    const QRect title = actionGeometry(menu->menuAction());
    const QPoint corner = mapToGlobal(QPoint(title.left(), 0));
    // The menu's bottom edge meets the bar's top at the title's left edge: with the bar's top at
    // global y 300 and a menu 120 high, the menu's top goes to 180.
    menu->move(corner.x(), corner.y() - menu->height());
}

bool CommandBar::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type == QEvent::Show) {
        auto* menu = qobject_cast<QMenu*>(watched);
        if (menu && std::find(menus_.begin(), menus_.end(), menu) != menus_.end())
            PlaceAbove(menu);
        return false;
    }
    if (type == QEvent::MouseButtonPress) {
        // A mouse press between Alt's press and release keeps the release from opening a menu.
        altAlone_ = false;
        return false;
    }
    // Only keys for widgets in this bar's window count, and none while a popup is open, since an
    // open menu handles its own keys.
    if ((type != QEvent::KeyPress && type != QEvent::KeyRelease) || !watched->isWidgetType() ||
        static_cast<QWidget*>(watched)->window() != window() || QApplication::activePopupWidget())
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (type == QEvent::KeyPress) {
        // Any other key pressed after Alt clears the flag, so Alt+X never opens a menu;
        // auto-repeat does not set it.
        altAlone_ = key->key() == Qt::Key_Alt && !key->isAutoRepeat();
        if (key->key() == Qt::Key_F10 && !(key->modifiers() & ~Qt::KeypadModifier))
            return OpenMenu(0);
        return false;
    }
    // Returning true from OpenMenu consumes the release.
    if (key->key() == Qt::Key_Alt && altAlone_) {
        altAlone_ = false;
        return OpenMenu(0);
    }
    return false;
}

}  // namespace handheld
