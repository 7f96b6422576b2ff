#pragma once
// Inside the framework: the handheld's 240x320 screen. Navigation bar (26 px) with the active
// window's title and, while a dialog is up, the "ok" control; client area 240x268 where the
// view and the modal dialogs live; command bar (26 px) with the menus at the bottom.

#include <QWidget>
#include <string>
#include <vector>

#include "platform/framework/qt/Resources.h"
#include "platform/framework/qt/Types.h"

class QLabel;
class QToolButton;
class QHBoxLayout;
class QEventLoop;

namespace handheld {

class CDialog;
class CFrameWnd;
class CommandBar;
class ModalGuard;
class WindowZoom;

class Screen : public QWidget {
public:
    static constexpr int kWidth = 240, kHeight = 320, kBarHeight = 26;
    static constexpr int kClientHeight = kHeight - 2 * kBarHeight;

    // The one screen, created on first use.
    static Screen& Instance();
    static Screen* Existing();
    ~Screen() override;

    QWidget* ClientArea() const { return client_; }
    // The window's zoom on the desktop (Ctrl+plus, Ctrl+minus, Ctrl+0, resizing).
    WindowZoom& Zoom() const { return *zoom_; }

    // The main window (the frame) and its view.
    void AttachFrame(CFrameWnd* frame, HWND frameWindow);
    void DetachFrame();
    CFrameWnd* Frame() const { return frame_; }
    void SetView(HWND view) { view_ = view; RefreshBars(); }
    HWND View() const { return view_; }
    void SetMenu(const MenuTemplate* menu);
    const MenuTemplate* Menu() const { return menu_; }

    // Modal layers over the client area, innermost last.
    struct Layer {
        CDialog* dialog = nullptr;  // null for a message box
        HWND window = nullptr;
        QWidget* box = nullptr;     // message boxes
        std::u16string text;
        unsigned style = 0;
        int answer = 0;
        QEventLoop* loop = nullptr;
    };
    void PushDialog(CDialog* dialog, HWND window);
    void PopDialog(CDialog* dialog);
    const std::vector<Layer>& Layers() const { return layers_; }
    // Runs a message box until it is answered; returns the button.
    int RunMessageBox(const std::u16string& text, unsigned style);
    // Answers the message box on top; false when there is none.
    bool AnswerTopMessageBox(int button);

    // The "ok" of the navigation bar: the top dialog's OK command.
    void PressOk();
    void RefreshBars();
    // Opens a menu of the command bar as a tap on its title would.
    void OpenMenu(int index);
    // The window title shown while no dialog is up.
    void SetTitle(const std::u16string& title) { title_ = title; RefreshBars(); }

protected:
    // Closing the desktop window is File, Exit; while a dialog or message box is open the
    // window stays, as the device's main window cannot be closed under a modal dialog.
    void closeEvent(QCloseEvent* event) override;
    // Resizing the window zooms the whole screen, which keeps its 240x320 aspect.
    void resizeEvent(QResizeEvent* event) override;
    // The zoom keys, for any control of the window.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Screen();

    QWidget* navBar_ = nullptr;
    QLabel* titleLabel_ = nullptr;
    QToolButton* okButton_ = nullptr;
    QWidget* client_ = nullptr;
    CommandBar* commandBar_ = nullptr;
    ModalGuard* guard_ = nullptr;
    WindowZoom* zoom_ = nullptr;
    CFrameWnd* frame_ = nullptr;
    HWND frameWindow_ = nullptr;
    HWND view_ = nullptr;
    const MenuTemplate* menu_ = nullptr;
    std::u16string title_;
    std::vector<Layer> layers_;
};

// The title of message boxes and of the main window.
std::u16string ApplicationTitle();

}  // namespace handheld
