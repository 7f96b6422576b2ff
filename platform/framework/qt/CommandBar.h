#pragma once
// Inside the framework: the command bar at the foot of the handheld's screen, a menu bar whose
// menus open upwards. Each item's availability is asked as its menu opens. From the keyboard,
// F10, or Alt pressed and let go on its own, opens the first menu; the arrow keys move through
// the items and from menu to menu, Enter chooses and Esc closes. Assistive technology sees a
// menu bar with menus and menu items.

#include <QMenuBar>
#include <functional>
#include <vector>

#include "platform/framework/qt/Resources.h"

namespace handheld {

class CommandBar : public QMenuBar {
public:
    // `available` answers whether a command can be chosen now; `choose` sends it.
    CommandBar(QWidget* parent, std::function<bool(UINT)> available, std::function<void(UINT)> choose);
    ~CommandBar() override;

    void SetMenu(const MenuTemplate* menu);
    // Opens a menu as a tap on its title would; false when there is no such menu or the bar
    // is switched off (while a dialog is up).
    bool OpenMenu(int index);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Refresh(QMenu* menu);
    void PlaceAbove(QMenu* menu);

    std::function<bool(UINT)> available_;
    std::function<void(UINT)> choose_;
    std::vector<QMenu*> menus_;
    bool altAlone_ = false;
};

}  // namespace handheld
