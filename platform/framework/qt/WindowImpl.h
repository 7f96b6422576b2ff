#pragma once
// Inside the framework: the window record behind an HWND, and the Qt widgets that deliver
// their events as window messages. Not for device code (includes Qt).

#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/framework/qt/Resources.h"
#include "platform/framework/qt/Wnd.h"

namespace handheld {

enum class WindowKind { Frame, View, Dialog, Static, Button, CheckBox, Edit, ComboBox, ListBox,
                        ListView, DatePicker, Other };

}  // namespace handheld

struct handheld::HWND__ {
    QWidget* widget = nullptr;
    handheld::WindowKind kind = handheld::WindowKind::Other;
    handheld::UINT id = 0;
    std::u16string className;
    handheld::DWORD style = 0;
    handheld::LPARAM userData = 0;
    handheld::WNDPROC proc = nullptr;
    handheld::CWnd* bound = nullptr;                  // the wrapper bound by subclassing
    std::unique_ptr<handheld::CWnd> temporary;        // a wrapper made by FromHandle
    std::function<void()> pendingDefault;             // the widget's own handling of the message
    handheld::UINT pendingMessage = 0;
    handheld::HDC paintDC = nullptr;                  // during WM_PAINT
    bool destroyed = false;
    // Creation order among siblings: the order of the template, which child enumeration
    // follows whatever the widgets' stacking.
    std::uint64_t creation = 0;

    ~HWND__();
    // The record of a widget, or null.
    static HWND__* Of(const QWidget* widget);
    // Creates the record for a widget; the record lives until the widget is destroyed.
    static HWND__* Attach(QWidget* widget, handheld::WindowKind kind, handheld::UINT id,
                          std::u16string className, handheld::DWORD style);
    // Sends a message to the window's procedure; `fallback` is the widget's own handling that
    // DefWindowProc runs for this message.
    handheld::LRESULT Deliver(handheld::UINT message, handheld::WPARAM wParam,
                              handheld::LPARAM lParam, std::function<void()> fallback);
    handheld::CWnd* Wrapper();
};

namespace handheld {

// The window procedure every window starts with: hands the message to the bound wrapper's
// WindowProc, or to DefWindowProc.
LRESULT FrameworkWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// Sends WM_DESTROY to the window and its children (children first) and deletes the widget.
void DestroyWindowTree(HWND hwnd);

// Sends a WM_COMMAND notification from a control to its parent window.
void NotifyParent(HWND control, int code);
void NotifyParentNm(HWND control, NMHDR& header);

// Delivers paint, mouse and enable events of a Qt widget as window messages.
template <class Base>
class Hooked : public Base {
public:
    using Base::Base;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;
    // In a dialog, Enter is the OK command and Escape the Cancel command.
    void keyPressEvent(QKeyEvent* event) override;
};

// Creates the widgets of a template's controls on `parent`, offset by (dx, dy) pixels.
void CreateTemplateControls(QWidget* parent, const DialogTemplate& dialog, int dx, int dy);

// The widget size in pixels of a template.
QSize TemplatePixelSize(const DialogTemplate& dialog);

}  // namespace handheld

namespace handheld {
QString ToQString(const std::u16string& text);
std::u16string FromQString(const QString& text);
}  // namespace handheld
