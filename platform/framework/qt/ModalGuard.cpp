/*
 * Keeps key and pen input inside the topmost modal layer of one screen window, using an
 * application-wide event filter installed for the guard's lifetime. Push records each layer
 * together with the focus it displaced, and Pop gives that focus back only when the removed layer
 * was on top. The filter drops taps outside the top layer except on the pass-through widget. It
 * turns Tab and Backtab into a walk over the layer's own controls, and resends stray keys to the
 * layer's focus widget.
 */
#include "platform/framework/qt/ModalGuard.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace handheld {

ModalGuard::ModalGuard(QWidget* screen, QWidget* passThrough) : screen_(screen), passThrough_(passThrough) {
    if (QCoreApplication* app = QCoreApplication::instance())
        app->installEventFilter(this);
}

ModalGuard::~ModalGuard() {
    if (QCoreApplication* app = QCoreApplication::instance())
        app->removeEventFilter(this);
}

void ModalGuard::Push(QWidget* layer, QWidget* focus) {
    // The screen's current focus is saved before focus moves into the new layer.
    layers_.push_back({layer, screen_->focusWidget()});
    (focus ? focus : layer)->setFocus(Qt::OtherFocusReason);
}

void ModalGuard::Pop(QWidget* layer) {
    for (auto it = layers_.begin(); it != layers_.end(); ++it) {
        if (it->widget != layer)
            continue;
        QPointer<QWidget> previous = it->previousFocus;
        // Removing a layer that is not on top leaves the focus alone. The saved focus comes back
        // only if it still exists, is visible and is enabled.
        const bool wasTop = it + 1 == layers_.end();
        layers_.erase(it);
        if (wasTop && previous && previous->isVisible() && previous->isEnabled())
            previous->setFocus(Qt::OtherFocusReason);
        return;
    }
}

QWidget* ModalGuard::Top() const {
    // Layers whose widgets were destroyed read as null through QPointer and are skipped.
    for (auto it = layers_.rbegin(); it != layers_.rend(); ++it)
        if (it->widget)
            return it->widget;
    return nullptr;
}

bool ModalGuard::Inside(const QWidget* widget) const {
    QWidget* top = Top();
    // Requires a non-null top layer; eventFilter checks for one before any path that reaches here.
    return widget == top || top->isAncestorOf(widget);
}

void ModalGuard::MoveFocus(bool forward) {
    QWidget* top = Top();
    QWidget* from = screen_->focusWidget();
    if (!from || !Inside(from))
        from = top;
    // The window's focus chain is a ring: walk it once, keeping to the layer's controls.
    QWidget* candidate = from;
    do {
        candidate = forward ? candidate->nextInFocusChain() : candidate->previousInFocusChain();
        // The layer itself, widgets outside it, widgets without Tab focus, hidden or disabled
        // ones, and widgets with a focus proxy are passed over. If one full turn finds nothing,
        // the focus stays where it was.
        if (candidate != top && Inside(candidate) && (candidate->focusPolicy() & Qt::TabFocus) == Qt::TabFocus &&
            candidate->isVisible() && candidate->isEnabled() && !candidate->focusProxy()) {
            candidate->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return;
        }
    } while (candidate != from);
}

bool ModalGuard::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    const bool key = type == QEvent::KeyPress || type == QEvent::KeyRelease || type == QEvent::ShortcutOverride;
    const bool pen = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease ||
                     type == QEvent::MouseButtonDblClick;
    // Only widgets of the screen window are filtered, so the layer's popups, being separate
    // windows, pass untouched.
    if ((!key && !pen) || !watched->isWidgetType())
        return false;
    QWidget* top = Top();
    auto* widget = static_cast<QWidget*>(watched);
    if (!top || widget->window() != screen_)
        return false;
    if (pen)
        return !Inside(widget) && !(passThrough_ && (widget == passThrough_ || passThrough_->isAncestorOf(widget)));

    auto* keyEvent = static_cast<QKeyEvent*>(event);
    const int code = keyEvent->key();
    // Press, release and shortcut override of Tab are all consumed, but only the press moves the
    // focus, so one Tab moves once.
    if ((code == Qt::Key_Tab || code == Qt::Key_Backtab) && !(keyEvent->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        if (type == QEvent::KeyPress)
            MoveFocus(code == Qt::Key_Tab && !(keyEvent->modifiers() & Qt::ShiftModifier));
        return true;
    }
    if (Inside(widget))
        return false;
    // A key the layer left unhandled climbs to the windows that hold it (the client area,
    // the screen): it ends there.
    if (widget->isAncestorOf(top))
        return true;
    // A key for a window behind the layer goes to the layer's own focus.
    QWidget* focus = top->focusWidget();
    if (!focus || !Inside(focus))
        focus = top;
    // A copy keeps the key, modifiers, text, repeat flag and count; returning true drops the
    // original.
    QKeyEvent redirected(keyEvent->type(), code, keyEvent->modifiers(), keyEvent->text(), keyEvent->isAutoRepeat(),
                         ushort(keyEvent->count()));
    QCoreApplication::sendEvent(focus, &redirected);
    return true;
}

}  // namespace handheld
