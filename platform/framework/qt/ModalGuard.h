#pragma once
// Inside the framework: keeps the keyboard and the pen inside the top modal layer of the
// screen (a dialog or a message box), as the device's modal windows own them. Keys meant
// for a window behind the layer go to the layer's focus instead, Tab and Shift+Tab move
// round the layer's own controls, and taps on windows behind it are dropped. Popups of the
// layer's controls (a combo's list, a calendar) are windows of their own and pass.

#include <QObject>
#include <QPointer>
#include <vector>

class QWidget;

namespace handheld {

class ModalGuard : public QObject {
public:
    // `screen` is the window the layers live in; `passThrough` (the navigation bar) keeps
    // its taps while a layer is up.
    ModalGuard(QWidget* screen, QWidget* passThrough);
    ~ModalGuard() override;

    // A new top layer: the focus moves to `focus` (or the layer itself); the focus it had
    // before comes back when the layer is closed.
    void Push(QWidget* layer, QWidget* focus);
    void Pop(QWidget* layer);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Layer {
        QPointer<QWidget> widget;
        QPointer<QWidget> previousFocus;
    };
    QWidget* Top() const;
    bool Inside(const QWidget* widget) const;
    void MoveFocus(bool forward);

    QWidget* screen_;
    QWidget* passThrough_;
    std::vector<Layer> layers_;
};

}  // namespace handheld
