#pragma once
// Command targets and windows. A CWnd wraps one window of the emulated handheld (an HWND);
// the window itself lives in the framework and survives wrappers that come and go.
//
// Message maps are lists built in the constructor of each class, in the order of the map:
//     MapCommand(ID_APP_ABOUT, &CMyApp::OnAppAbout);
//     MapUpdateCommandUI(32772, &CMainFrame::OnUpdateCheckBloodPressure);
//     MapControl(BN_CLICKED, 1014, &CVestaView::OnClose);
//     MapNotify(LVN_COLUMNCLICK, 1011, &CVestaView::OnColumnClick);

#include <functional>
#include <string>
#include <vector>

#include "platform/framework/qt/Types.h"

namespace handheld {

class CDataExchange;
class CDC;

// Availability of a command, asked before its menu item shows.
class CCmdUI {
public:
    explicit CCmdUI(UINT id) : m_nID(id) {}
    void Enable(BOOL on = TRUE) { enabled_ = on != FALSE; }
    UINT m_nID;
    bool IsEnabled() const { return enabled_; }

private:
    bool enabled_ = true;
};

// The routing codes of OnCmdMsg: a command, an availability query, or a control notification
// (WM_COMMAND codes are 0 and up, WM_NOTIFY codes are negative).
enum class CmdKind { command, update, notify };

struct CmdMsg {
    CmdKind kind = CmdKind::command;
    UINT id = 0;
    int code = 0;            // notification code for WM_COMMAND and WM_NOTIFY
    CCmdUI* cmdUI = nullptr;  // update
    NMHDR* header = nullptr;  // notify
    LRESULT* result = nullptr;
};

class CCmdTarget {
public:
    CCmdTarget() = default;
    virtual ~CCmdTarget() = default;
    CCmdTarget(const CCmdTarget&) = delete;
    CCmdTarget& operator=(const CCmdTarget&) = delete;

    // Looks the message up in this target's map; true when a handler ran. Routing classes
    // override it to pass the message on to other targets.
    virtual bool OnCmdMsg(CmdMsg& msg);
    // True when this target alone has a handler for the command or the query.
    bool HasHandler(CmdKind kind, UINT id, int code = 0) const;

protected:
    template <class T> void MapCommand(UINT id, void (T::*handler)()) {
        T* self = static_cast<T*>(this);
        AddEntry({CmdKind::command, id, 0, [self, handler](CmdMsg&) { (self->*handler)(); }});
    }
    template <class T> void MapUpdateCommandUI(UINT id, void (T::*handler)(CCmdUI*)) {
        T* self = static_cast<T*>(this);
        AddEntry({CmdKind::update, id, 0, [self, handler](CmdMsg& m) { (self->*handler)(m.cmdUI); }});
    }
    // A control's WM_COMMAND notification: BN_CLICKED, CBN_SELCHANGE, LBN_SELCHANGE, EN_CHANGE.
    template <class T> void MapControl(int code, UINT id, void (T::*handler)()) {
        T* self = static_cast<T*>(this);
        AddEntry({CmdKind::command, id, code, [self, handler](CmdMsg&) { (self->*handler)(); }});
    }
    template <class T> void MapNotify(int code, UINT id, void (T::*handler)(NMHDR*, LRESULT*)) {
        T* self = static_cast<T*>(this);
        AddEntry({CmdKind::notify, id, code,
                  [self, handler](CmdMsg& m) { (self->*handler)(m.header, m.result); }});
    }

private:
    struct Entry {
        CmdKind kind;
        UINT id;
        int code;
        std::function<void(CmdMsg&)> handler;
    };
    void AddEntry(Entry entry) { entries_.push_back(std::move(entry)); }
    std::vector<Entry> entries_;
};

class CWnd : public CCmdTarget {
public:
    CWnd();
    ~CWnd() override;

    HWND m_hWnd = nullptr;
    HWND GetSafeHwnd() const { return m_hWnd; }
    // The wrapper bound to the window, or a temporary one the window owns.
    static CWnd* FromHandle(HWND hwnd);

    CWnd* GetDlgItem(int id) const;
    int GetDlgCtrlID() const;
    CWnd* GetParent() const;
    CWnd* GetWindow(UINT relation) const;
    CWnd* GetNextDlgTabItem(CWnd* control, BOOL previous = FALSE) const;

    void SetWindowText(const std::u16string& text);
    std::u16string GetWindowText() const;
    void SetDlgItemText(int id, const std::u16string& text);
    std::u16string GetDlgItemText(int id) const;

    BOOL ShowWindow(int command);
    BOOL IsWindowVisible() const;
    BOOL EnableWindow(BOOL enable = TRUE);
    BOOL IsWindowEnabled() const;
    void MoveWindow(int x, int y, int width, int height, BOOL repaint = TRUE);
    void MoveWindow(const RECT& rect, BOOL repaint = TRUE);
    void GetClientRect(RECT* rect) const;
    // In screen coordinates.
    void GetWindowRect(RECT* rect) const;
    void ScreenToClient(RECT* rect) const;
    void ClientToScreen(RECT* rect) const;

    DWORD GetStyle() const;
    BOOL ModifyStyle(DWORD remove, DWORD add, UINT flags = 0);
    CWnd* SetFocus();
    static CWnd* GetFocus();
    void Invalidate(BOOL erase = TRUE);
    void UpdateWindow();
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

    // Binds this wrapper to an existing control; calls PreSubclassWindow.
    BOOL SubclassDlgItem(UINT id, CWnd* parent);
    BOOL SubclassWindow(HWND hwnd);
    HWND UnsubclassWindow();
    virtual void PreSubclassWindow() {}
    // The platform's own "done" control of a window's title; the emulated handheld shows its
    // "ok" for every dialog, so this changes nothing.
    void ShowDoneButton(BOOL show) {}
    virtual BOOL DestroyWindow();

    // Data exchange between members and controls; false when a transfer from the controls
    // failed (the prompt has been shown and the focus moved to the control).
    BOOL UpdateData(BOOL saveAndValidate = TRUE);
    virtual void DoDataExchange(CDataExchange* dx) {}

    // Messages of the window reach the bound wrapper here first; Default() or
    // DefWindowProc runs the platform's own handling.
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // Owner drawing, reflected to the control's wrapper.
    virtual void DrawItem(LPDRAWITEMSTRUCT drawItem) {}

    // WM_COMMAND from a child control or a menu; WM_NOTIFY from a child control.
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result);

    // Handlers of the window messages, called by WindowProc; each default runs the
    // platform's own handling (Default()).
    virtual BOOL OnEraseBkgnd(CDC* dc);
    virtual void OnPaint();
    virtual void OnDestroy();
    virtual void OnEnable(BOOL enable);
    virtual void OnLButtonDown(UINT flags, CPoint point);
    virtual void OnLButtonUp(UINT flags, CPoint point);
    virtual void OnLButtonDblClk(UINT flags, CPoint point);
    virtual UINT OnGetDlgCode();

protected:
    // The message being handled by WindowProc, for Default().
    LRESULT Default();

private:
    friend LRESULT FrameworkWindowProc(HWND, UINT, WPARAM, LPARAM);
    UINT currentMessage_ = 0;
    WPARAM currentWParam_ = 0;
    LPARAM currentLParam_ = 0;
};

// Platform-level window functions over HWND (Win32 style) for code that works on handles.
LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LPARAM GetWindowLong(HWND hwnd, int index);
LPARAM SetWindowLong(HWND hwnd, int index, LPARAM value);
int GetClassName(HWND hwnd, char16_t* buffer, int maxCount);
int GetWindowText(HWND hwnd, char16_t* buffer, int maxCount);
HWND GetWindow(HWND hwnd, UINT relation);
HWND GetParent(HWND hwnd);
HWND GetDlgItem(HWND dialog, int id);
BOOL GetClientRect(HWND hwnd, RECT* rect);
BOOL GetWindowRect(HWND hwnd, RECT* rect);
BOOL ScreenToClient(HWND hwnd, POINT* point);
BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase);
BOOL IsWindow(HWND hwnd);

}  // namespace handheld
