// Window records, message delivery and the CWnd wrapper.
#include "platform/framework/qt/WindowImpl.h"

#include <QAbstractButton>
#include <QApplication>
#include <QWidget>
#include <algorithm>
#include <unordered_map>

#include "platform/core/Text.h"
#include "platform/framework/qt/Dc.h"
#include "platform/framework/qt/Dialog.h"
#include "platform/framework/qt/WidgetText.h"

using namespace handheld;

namespace {

// Every live window record, keyed by its widget. A function-local static exists before the first
// Attach. Of, GetParent, ChildWindows and IsWindow all find records only through this map.
std::unordered_map<const QWidget*, HWND>& Records() {
    static std::unordered_map<const QWidget*, HWND> records;
    return records;
}

// Owns the record; deleted with the widget (a child object dies with its parent).
class RecordOwner : public QObject {
public:
    // Giving the widget as QObject parent makes Qt delete this owner when the widget is deleted.
    // That deletes the record, and the record's destructor then removes the map entry and unbinds
    // the wrapper.
    RecordOwner(QWidget* widget, HWND record) : QObject(widget), record_(record) {}
    ~RecordOwner() override { delete record_; }

private:
    HWND record_;
};

// The wrapper last given the focus by CWnd::SetFocus. GetFocus returns it when Qt reports no focus
// widget. The CWnd destructor clears it, so it never names a deleted wrapper.
CWnd* g_focusFallback = nullptr;

}  // namespace

// Runs when RecordOwner deletes the record together with its widget. Of then returns null for that
// widget, and the bound wrapper's m_hWnd is cleared so it does not keep the freed record.
HWND__::~HWND__() {
    Records().erase(widget);
    if (bound)
        bound->m_hWnd = nullptr;
}

// Null for any widget that was never attached, such as a plain Qt child inside a control.
HWND__* HWND__::Of(const QWidget* widget) {
    auto it = Records().find(widget);
    return it == Records().end() ? nullptr : it->second;
}

HWND__* HWND__::Attach(QWidget* widget, WindowKind kind, UINT id, std::u16string className,
                       DWORD style) {
    // Rises by one for each record ever attached. ChildWindows sorts by it for z order: controls
    // attached as 5, 6 and 7 come back in that order whatever order Qt keeps its children in.
    static std::uint64_t created = 0;
    auto* record = new HWND__;
    record->creation = ++created;
    record->widget = widget;
    record->kind = kind;
    record->id = id;
    record->className = std::move(className);
    record->style = style;
    record->proc = &FrameworkWindowProc;
    Records()[widget] = record;
    new RecordOwner(widget, record);
    return record;
}

LRESULT HWND__::Deliver(UINT message, WPARAM wParam, LPARAM lParam, std::function<void()> fallback) {
    // The outer delivery's fallback and message are saved here and restored afterwards. A handler
    // that sends another message to the same window gets its own fallback, and the outer
    // DefWindowProc still finds the outer one.
    auto savedDefault = std::move(pendingDefault);
    UINT savedMessage = pendingMessage;
    pendingDefault = std::move(fallback);
    pendingMessage = message;
    // A proc set to null through SetWindowLong(GWL_WNDPROC) makes every delivery return 0.
    LRESULT result = proc ? proc(this, message, wParam, lParam) : 0;
    pendingDefault = std::move(savedDefault);
    pendingMessage = savedMessage;
    return result;
}

// The bound wrapper wins. Otherwise a temporary wrapper, created once and owned by the record, is
// returned, so FromHandle pointers stay valid while the record lives. A temporary is never bound,
// so its messages take the unbound path of FrameworkWindowProc.
CWnd* HWND__::Wrapper() {
    if (bound)
        return bound;
    if (!temporary) {
        temporary = std::make_unique<CWnd>();
        temporary->m_hWnd = this;
    }
    return temporary.get();
}

namespace handheld {

LRESULT FrameworkWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (hwnd->bound) {
        CWnd* wnd = hwnd->bound;
        // The wrapper's current-message fields are saved and restored around the call. A
        // re-entrant message to the same wrapper therefore does not leave Default() pointing at
        // the inner message once the outer handler resumes.
        UINT savedMessage = wnd->currentMessage_;
        WPARAM savedW = wnd->currentWParam_;
        LPARAM savedL = wnd->currentLParam_;
        wnd->currentMessage_ = message;
        wnd->currentWParam_ = wParam;
        wnd->currentLParam_ = lParam;
        LRESULT result = wnd->WindowProc(message, wParam, lParam);
        wnd->currentMessage_ = savedMessage;
        wnd->currentWParam_ = savedW;
        wnd->currentLParam_ = savedL;
        return result;
    }
    // Without a bound wrapper, commands and notifications are dropped with 0. Every other message
    // goes to DefWindowProc, which runs the widget's pending fallback.
    if (message == WM_COMMAND || message == WM_NOTIFY) {
        // An unbound container (a temporary wrapper) has no map of its own.
        return 0;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

void NotifyParent(HWND control, int code) {
    HWND parent = GetParent(control);
    if (!parent)
        return;
    // The control id goes in the low word and the code in the high word. For example, id 1014 with
    // code 0 gives wParam 1014. A negative code keeps only its low 16 bits, and OnCommand
    // sign-extends it back.
    WPARAM wParam = (WPARAM(control->id) & 0xFFFF) | (WPARAM(code & 0xFFFF) << 16);
    SendMessage(parent, WM_COMMAND, wParam, LPARAM(control));
}

void NotifyParentNm(HWND control, NMHDR& header) {
    HWND parent = GetParent(control);
    if (!parent)
        return;
    header.hwndFrom = control;
    header.idFrom = control->id;
    // The caller's header is filled in before sending, so the parent's map can match idFrom. For
    // WM_NOTIFY, wParam carries the id as well.
    SendMessage(parent, WM_NOTIFY, control->id, LPARAM(&header));
}

void DestroyWindowTree(HWND hwnd) {
    // The destroyed flag makes a repeated call, or a child already torn down, a no-op.
    if (!hwnd || hwnd->destroyed)
        return;
    // Children are handled first and depth-first. Each descendant is marked destroyed and gets
    // WM_DESTROY before this window does.
    for (QObject* child : hwnd->widget->children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (HWND record = widget ? HWND__::Of(widget) : nullptr)
            DestroyWindowTree(record);
    }
    hwnd->destroyed = true;
    // The empty fallback means DefWindowProc has no widget default to run for WM_DESTROY.
    hwnd->Deliver(WM_DESTROY, 0, 0, {});
    // From now on the window has no wrapper; its widget goes when the event loop next runs.
    if (hwnd->bound) {
        hwnd->bound->m_hWnd = nullptr;
        hwnd->bound = nullptr;
    }
}

// --- Win32-style functions -------------------------------------------------------------

LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!hwnd)
        return 0;
    return hwnd->Deliver(message, wParam, lParam, {});
}

// Calls proc directly, without setting a pending default. A DefWindowProc inside it still sees
// whatever fallback the enclosing Deliver set.
LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return proc ? proc(hwnd, message, wParam, lParam) : 0;
}

LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!hwnd)
        return 0;
    // The widget's own handling of the event being delivered, once.
    if (hwnd->pendingDefault && hwnd->pendingMessage == message) {
        // The fallback is moved out and cleared before it runs. A second DefWindowProc for the
        // same message, or one reached from inside the fallback, then falls through to the switch
        // instead of running it twice.
        auto fallback = std::move(hwnd->pendingDefault);
        hwnd->pendingDefault = nullptr;
        fallback();
        return 0;
    }
    switch (message) {
    case WM_PAINT:
        return 0;
    case WM_ERASEBKGND:
        return 0;
    case BM_SETSTYLE: {
        // Only the low word of the style is replaced, and the high-word window flags are kept. For
        // example, style 0x00010001 with wParam 0 becomes 0x00010000.
        hwnd->style = (hwnd->style & ~DWORD(0xFFFF)) | DWORD(wParam & 0xFFFF);
        if (hwnd->widget)
            hwnd->widget->update();
        return 0;
    }
    case BM_SETSTATE:
        if (auto* button = qobject_cast<QAbstractButton*>(hwnd->widget))
            button->setDown(wParam != 0);
        return 0;
    case WM_LBUTTONDOWN:
        // A tap sent as a message (not from the pen): a button goes down and takes the
        // focus, so that the pen's release clicks it.
        if (auto* button = qobject_cast<QAbstractButton*>(hwnd->widget); button && button->isEnabled()) {
            button->setDown(true);
            button->setFocus(Qt::MouseFocusReason);
        }
        return 0;
    case WM_GETDLGCODE:
        // Buttons report DLGC_BUTTON plus the default or non-default push flag, chosen by their
        // style type. Every other kind answers 0.
        if (hwnd->kind == WindowKind::Button)
            return DLGC_BUTTON | (((hwnd->style & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
                                      ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON);
        return 0;
    case WM_SETTEXT:
        // lParam must point at null-terminated UTF-16 text.
        SetWidgetText(hwnd, reinterpret_cast<const char16_t*>(lParam));
        return TRUE;
    default:
        return 0;
    }
}

LPARAM GetWindowLong(HWND hwnd, int index) {
    if (!hwnd)
        return 0;
    switch (index) {
    case GWL_WNDPROC: return reinterpret_cast<LPARAM>(hwnd->proc);
    case GWL_ID: return hwnd->id;
    // The visible and disabled bits are derived from the widget's state, not from the stored
    // style. SetWindowLong strips them before storing.
    case GWL_STYLE: return LPARAM(hwnd->style | (hwnd->widget->isVisible() ? DWORD(WS_VISIBLE) : 0u)
                                  | (hwnd->widget->isEnabled() ? 0u : DWORD(WS_DISABLED)));
    case GWL_USERDATA: return hwnd->userData;
    default: return 0;
    }
}

LPARAM SetWindowLong(HWND hwnd, int index, LPARAM value) {
    if (!hwnd)
        return 0;
    // The old value is read first, so the caller gets the previous style, including the derived
    // visibility bits.
    LPARAM previous = GetWindowLong(hwnd, index);
    switch (index) {
    case GWL_WNDPROC: hwnd->proc = reinterpret_cast<WNDPROC>(value); break;
    case GWL_ID: hwnd->id = UINT(value); break;
    case GWL_STYLE:
        hwnd->style = DWORD(value) & ~DWORD(WS_VISIBLE | WS_DISABLED);
        hwnd->widget->setVisible(value & WS_VISIBLE);
        hwnd->widget->setEnabled(!(value & WS_DISABLED));
        hwnd->widget->update();
        break;
    case GWL_USERDATA: hwnd->userData = value; break;
    default: break;
    }
    return previous;
}

int GetClassName(HWND hwnd, char16_t* buffer, int maxCount) {
    if (!hwnd || !buffer || maxCount <= 0)
        return 0;
    // At most maxCount-1 characters are copied, then a terminator is written, and the count
    // without the terminator is returned. For example, "Button" with maxCount 4 gives "But" and 3.
    int n = std::min<int>(int(hwnd->className.size()), maxCount - 1);
    std::copy_n(hwnd->className.data(), n, buffer);
    buffer[n] = 0;
    return n;
}

int GetWindowText(HWND hwnd, char16_t* buffer, int maxCount) {
    if (!hwnd || !buffer || maxCount <= 0)
        return 0;
    std::u16string text = GetWidgetText(hwnd);
    int n = std::min<int>(int(text.size()), maxCount - 1);
    std::copy_n(text.data(), n, buffer);
    buffer[n] = 0;
    return n;
}

HWND GetParent(HWND hwnd) {
    if (!hwnd || !hwnd->widget)
        return nullptr;
    // Widgets without records are skipped. The nearest recorded ancestor is the parent, even
    // across plain container widgets.
    for (QWidget* p = hwnd->widget->parentWidget(); p; p = p->parentWidget())
        if (HWND record = HWND__::Of(p))
            return record;
    return nullptr;
}

// Direct child windows in z order, which for controls is the order they were created in
// (the first control of a template is on top).
static std::vector<HWND> ChildWindows(HWND hwnd) {
    std::vector<HWND> children;
    if (!hwnd)
        return children;
    for (QObject* child : hwnd->widget->children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        // Destroyed records are left out even though their widgets live on until deleteLater runs.
        if (HWND record = widget ? HWND__::Of(widget) : nullptr)
            if (!record->destroyed)
                children.push_back(record);
    }
    std::stable_sort(children.begin(), children.end(),
                     [](HWND a, HWND b) { return a->creation < b->creation; });
    return children;
}

HWND GetWindow(HWND hwnd, UINT relation) {
    if (relation == GW_CHILD) {
        auto children = ChildWindows(hwnd);
        return children.empty() ? nullptr : children.front();
    }
    if (relation == GW_HWNDNEXT) {
        auto siblings = ChildWindows(GetParent(hwnd));
        // Returns null for the last sibling, for a window not among its parent's children, and for
        // any relation other than these two.
        for (std::size_t i = 0; i + 1 < siblings.size(); ++i)
            if (siblings[i] == hwnd)
                return siblings[i + 1];
    }
    return nullptr;
}

HWND GetDlgItem(HWND dialog, int id) {
    // Only direct children are searched. When ids repeat, the earliest-created control wins.
    for (HWND child : ChildWindows(dialog))
        if (child->id == UINT(id))
            return child;
    return nullptr;
}

BOOL GetClientRect(HWND hwnd, RECT* rect) {
    if (!hwnd || !rect)
        return FALSE;
    *rect = CRect(0, 0, hwnd->widget->width(), hwnd->widget->height());
    return TRUE;
}

BOOL GetWindowRect(HWND hwnd, RECT* rect) {
    if (!hwnd || !rect)
        return FALSE;
    // The origin is measured from the top-level widget, not from the desktop.
    QPoint origin = hwnd->widget->mapTo(hwnd->widget->window(), QPoint(0, 0));
    *rect = CRect(origin.x(), origin.y(), origin.x() + hwnd->widget->width(),
                  origin.y() + hwnd->widget->height());
    return TRUE;
}

BOOL ScreenToClient(HWND hwnd, POINT* point) {
    if (!hwnd || !point)
        return FALSE;
    QPoint origin = hwnd->widget->mapTo(hwnd->widget->window(), QPoint(0, 0));
    point->x -= origin.x();
    point->y -= origin.y();
    return TRUE;
}

BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase) {
    if (!hwnd)
        return FALSE;
    // Right and bottom are exclusive, so the width is right-left. The erase flag is ignored.
    if (rect)
        hwnd->widget->update(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top);
    else
        hwnd->widget->update();
    return TRUE;
}

BOOL IsWindow(HWND hwnd) {
    if (!hwnd)
        return FALSE;
    // Handles are compared as plain pointers, and a handle is dereferenced only after it is found
    // among live records. A record already deleted is never read here.
    for (auto& [widget, record] : Records())
        if (record == hwnd)
            return !hwnd->destroyed;
    return FALSE;
}

// --- CCmdTarget ------------------------------------------------------------------------

bool CCmdTarget::OnCmdMsg(CmdMsg& msg) {
    for (auto& entry : entries_) {
        // Entries are tried in map order, and the first match wins. Update queries match on kind
        // and id alone; commands and notifications also need the code. A MapCommand entry has code
        // 0, so it also takes a control's WM_COMMAND with code 0.
        if (entry.kind == msg.kind && entry.id == msg.id && (msg.kind == CmdKind::update || entry.code == msg.code)) {
            entry.handler(msg);
            return true;
        }
    }
    return false;
}

bool CCmdTarget::HasHandler(CmdKind kind, UINT id, int code) const {
    // Requires an exact code match for every kind, so an update query must be asked with code 0.
    for (auto& entry : entries_)
        if (entry.kind == kind && entry.id == id && entry.code == code)
            return true;
    return false;
}

// --- CWnd ------------------------------------------------------------------------------

CWnd::CWnd() = default;

CWnd::~CWnd() {
    // Unbinds only if the record still names this wrapper, since another wrapper may have bound
    // the window after this one unsubclassed.
    if (m_hWnd && m_hWnd->bound == this)
        m_hWnd->bound = nullptr;
    if (g_focusFallback == this)
        g_focusFallback = nullptr;
}

CWnd* CWnd::FromHandle(HWND hwnd) { return hwnd ? hwnd->Wrapper() : nullptr; }

CWnd* CWnd::GetDlgItem(int id) const { return FromHandle(handheld::GetDlgItem(m_hWnd, id)); }
int CWnd::GetDlgCtrlID() const { return m_hWnd ? int(m_hWnd->id) : 0; }
CWnd* CWnd::GetParent() const { return FromHandle(handheld::GetParent(m_hWnd)); }
CWnd* CWnd::GetWindow(UINT relation) const { return FromHandle(handheld::GetWindow(m_hWnd, relation)); }

CWnd* CWnd::GetNextDlgTabItem(CWnd* control, BOOL previous) const {
    auto children = ChildWindows(m_hWnd);
    std::vector<HWND> stops;
    for (HWND child : children)
        if (child->widget->isVisible() && child->widget->isEnabled() && (child->style & WS_TABSTOP))
            stops.push_back(child);
    if (stops.empty())
        return nullptr;
    HWND from = control ? control->m_hWnd : nullptr;
    // With no control, or one that is not a child here, the first or last stop is returned.
    auto it = std::find(children.begin(), children.end(), from);
    if (it == children.end())
        return FromHandle(previous ? stops.back() : stops.front());
    // The next tab stop after the control in z-order, wrapping.
    std::size_t start = std::size_t(it - children.begin());
    // Walks the children circularly from the control and skips non-stops and the control itself.
    // With children A, B and C where A and C are stops, forward from B gives C, and forward from C
    // wraps to A. A control that is the only stop yields null.
    for (std::size_t step = 1; step <= children.size(); ++step) {
        std::size_t i = previous ? (start + children.size() - step) % children.size()
                                 : (start + step) % children.size();
        HWND candidate = children[i];
        if (candidate != from && std::find(stops.begin(), stops.end(), candidate) != stops.end())
            return FromHandle(candidate);
    }
    return nullptr;
}

void CWnd::SetWindowText(const std::u16string& text) { SetWidgetText(m_hWnd, text.c_str()); }
std::u16string CWnd::GetWindowText() const { return GetWidgetText(m_hWnd); }
void CWnd::SetDlgItemText(int id, const std::u16string& text) {
    SetWidgetText(handheld::GetDlgItem(m_hWnd, id), text.c_str());
}
std::u16string CWnd::GetDlgItemText(int id) const { return GetWidgetText(handheld::GetDlgItem(m_hWnd, id)); }

BOOL CWnd::ShowWindow(int command) {
    if (!m_hWnd)
        return FALSE;
    BOOL wasVisible = m_hWnd->widget->isVisible();
    // Any command other than SW_HIDE shows the widget. The previous visibility is returned.
    m_hWnd->widget->setVisible(command != SW_HIDE);
    return wasVisible;
}

BOOL CWnd::IsWindowVisible() const { return m_hWnd && m_hWnd->widget->isVisible(); }

BOOL CWnd::EnableWindow(BOOL enable) {
    if (!m_hWnd)
        return FALSE;
    BOOL wasDisabled = !m_hWnd->widget->isEnabled();
    m_hWnd->widget->setEnabled(enable != FALSE);
    // Returns nonzero when the window was disabled before the call.
    return wasDisabled;
}

BOOL CWnd::IsWindowEnabled() const { return m_hWnd && m_hWnd->widget->isEnabled(); }

void CWnd::MoveWindow(int x, int y, int width, int height, BOOL repaint) {
    // Negative sizes are clamped to 0. The repaint flag is unused, and Qt schedules its own
    // update.
    if (m_hWnd)
        m_hWnd->widget->setGeometry(x, y, std::max(0, width), std::max(0, height));
}

void CWnd::MoveWindow(const RECT& r, BOOL repaint) {
    MoveWindow(r.left, r.top, r.right - r.left, r.bottom - r.top, repaint);
}

void CWnd::GetClientRect(RECT* rect) const { handheld::GetClientRect(m_hWnd, rect); }
void CWnd::GetWindowRect(RECT* rect) const { handheld::GetWindowRect(m_hWnd, rect); }

void CWnd::ScreenToClient(RECT* rect) const {
    POINT origin;
    handheld::ScreenToClient(m_hWnd, &origin);
    CRect r(*rect);
    r.OffsetRect(origin.x, origin.y);
    *rect = r;
}

void CWnd::ClientToScreen(RECT* rect) const {
    POINT origin;
    handheld::ScreenToClient(m_hWnd, &origin);
    CRect r(*rect);
    r.OffsetRect(-origin.x, -origin.y);
    *rect = r;
}

DWORD CWnd::GetStyle() const { return DWORD(GetWindowLong(m_hWnd, GWL_STYLE)); }

BOOL CWnd::ModifyStyle(DWORD remove, DWORD add, UINT flags) {
    if (!m_hWnd)
        return FALSE;
    // The style includes the derived visibility bits, so ModifyStyle(0, WS_VISIBLE) shows the
    // widget through SetWindowLong. A change that alters nothing returns FALSE and leaves the
    // widget untouched.
    DWORD style = GetStyle();
    DWORD changed = (style & ~remove) | add;
    if (changed == style)
        return FALSE;
    SetWindowLong(m_hWnd, GWL_STYLE, changed);
    return TRUE;
}

CWnd* CWnd::SetFocus() {
    // The previous focus is taken before the change. This wrapper becomes the fallback even when
    // Qt activates no window.
    CWnd* previous = GetFocus();
    if (m_hWnd) {
        m_hWnd->widget->setFocus(Qt::OtherFocusReason);
        g_focusFallback = this;
    }
    return previous;
}

CWnd* CWnd::GetFocus() {
    // The platform's focus while a window is active, else the window last given the focus
    // (the offscreen platform activates no window).
    if (QWidget* focus = QApplication::focusWidget()) {
        // Walks up from Qt's focus widget to the nearest recorded window. Focus inside a composite
        // control therefore reports the control itself.
        for (QWidget* w = focus; w; w = w->parentWidget())
            if (HWND record = HWND__::Of(w))
                return FromHandle(record);
    }
    return g_focusFallback && g_focusFallback->m_hWnd ? g_focusFallback : nullptr;
}

void CWnd::Invalidate(BOOL erase) {
    if (m_hWnd)
        m_hWnd->widget->update();
}

void CWnd::UpdateWindow() {
    // Paints at once, whereas Invalidate only queues an update.
    if (m_hWnd)
        m_hWnd->widget->repaint();
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return handheld::SendMessage(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::SubclassDlgItem(UINT id, CWnd* parent) {
    HWND control = parent ? handheld::GetDlgItem(parent->m_hWnd, int(id)) : nullptr;
    return control ? SubclassWindow(control) : FALSE;
}

BOOL CWnd::SubclassWindow(HWND hwnd) {
    // Fails when this wrapper already holds a window or another wrapper is bound to it. Once
    // bound, the window's messages reach this wrapper's WindowProc through FrameworkWindowProc.
    if (!hwnd || m_hWnd || (hwnd->bound && hwnd->bound != this))
        return FALSE;
    m_hWnd = hwnd;
    hwnd->bound = this;
    // A temporary wrapper handed out earlier stays valid until the window goes.
    PreSubclassWindow();
    return TRUE;
}

HWND CWnd::UnsubclassWindow() {
    HWND hwnd = m_hWnd;
    if (hwnd && hwnd->bound == this)
        hwnd->bound = nullptr;
    // m_hWnd is cleared in every case. The record's binding is dropped only if it names this
    // wrapper.
    m_hWnd = nullptr;
    return hwnd;
}

BOOL CWnd::DestroyWindow() {
    if (!m_hWnd)
        return FALSE;
    // The handle is kept in a local because DestroyWindowTree clears the bound wrapper's m_hWnd
    // after WM_DESTROY. The OnDestroy handlers run while the wrapper is still bound.
    HWND hwnd = m_hWnd;
    DestroyWindowTree(hwnd);
    UnsubclassWindow();
    // The widget (and with it the records of the window and its children) is deleted later:
    // the window may be destroyed from inside one of its own messages.
    hwnd->widget->hide();
    hwnd->widget->deleteLater();
    return TRUE;
}

BOOL CWnd::UpdateData(BOOL saveAndValidate) {
    CDataExchange dx(this, saveAndValidate);
    DoDataExchange(&dx);
    return dx.Failed() ? FALSE : TRUE;
}

static CPoint PointOf(LPARAM lParam) {
    // Each 16-bit half is sign-extended, so negative coordinates survive. For example, a low word
    // of 0xFFFF gives x = -1.
    return CPoint(int(std::int16_t(lParam & 0xFFFF)), int(std::int16_t((lParam >> 16) & 0xFFFF)));
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_COMMAND:
        return OnCommand(wParam, lParam);
    case WM_NOTIFY: {
        LRESULT result = 0;
        OnNotify(wParam, lParam, &result);
        return result;
    }
    case WM_ERASEBKGND:
        return OnEraseBkgnd(CDC::FromHandle(reinterpret_cast<HDC>(wParam)));
    case WM_PAINT:
        OnPaint();
        return 0;
    case WM_DESTROY:
        OnDestroy();
        return 0;
    case WM_ENABLE:
        OnEnable(BOOL(wParam));
        return 0;
    case WM_LBUTTONDOWN:
        OnLButtonDown(UINT(wParam), PointOf(lParam));
        return 0;
    case WM_LBUTTONUP:
        OnLButtonUp(UINT(wParam), PointOf(lParam));
        return 0;
    case WM_LBUTTONDBLCLK:
        OnLButtonDblClk(UINT(wParam), PointOf(lParam));
        return 0;
    case WM_GETDLGCODE:
        return LRESULT(OnGetDlgCode());
    // Messages with no handler here go to DefWindowProc, which still runs the widget's pending
    // default.
    default:
        return DefWindowProc(message, wParam, lParam);
    }
}

// Each of these returns the pending widget fallback's 0, or the result of DefWindowProc's switch
// for messages without a fallback.
BOOL CWnd::OnEraseBkgnd(CDC*) { return BOOL(Default()); }
void CWnd::OnPaint() { Default(); }
void CWnd::OnDestroy() { Default(); }
void CWnd::OnEnable(BOOL) { Default(); }
void CWnd::OnLButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnLButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnLButtonDblClk(UINT, CPoint) { Default(); }
UINT CWnd::OnGetDlgCode() { return UINT(Default()); }

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    return handheld::DefWindowProc(m_hWnd, message, wParam, lParam);
}

// Uses the fields FrameworkWindowProc set for the message now being handled. Outside any
// WindowProc call they hold the restored outer values, or 0.
LRESULT CWnd::Default() { return DefWindowProc(currentMessage_, currentWParam_, currentLParam_); }

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
    CmdMsg msg;
    msg.kind = CmdKind::command;
    msg.id = UINT(wParam & 0xFFFF);
    // The high word is sign-extended so that negative codes packed by NotifyParent compare equal
    // to the codes in the map.
    msg.code = int(std::int16_t((wParam >> 16) & 0xFFFF));
    return OnCmdMsg(msg) ? TRUE : FALSE;
}

BOOL CWnd::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
    auto* header = reinterpret_cast<NMHDR*>(lParam);
    // A null header returns FALSE and leaves *result untouched, and no handler runs.
    if (!header)
        return FALSE;
    CmdMsg msg;
    msg.kind = CmdKind::notify;
    msg.id = header->idFrom;
    msg.code = header->code;
    msg.header = header;
    msg.result = result;
    return OnCmdMsg(msg) ? TRUE : FALSE;
}

}  // namespace handheld
