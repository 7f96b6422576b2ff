// The dialog base: picture behind the controls, transparent static texts.
#include "device/shell/base/BackgroundDlg.h"

#include <string_view>

using namespace handheld;

namespace {

// One per subclassed static text, owned by the static (freed when it is destroyed); its
// address lives in the static's user-data slot.
struct StaticTextRecord {
    HWND window = nullptr;
    WNDPROC previousProcedure = nullptr;
};

StaticTextRecord* RecordOf(HWND hwnd) {
    return reinterpret_cast<StaticTextRecord*>(GetWindowLong(hwnd, GWL_USERDATA));
}

// Icon statics have both lowest style bits set, bitmap statics all bits of SS_BITMAP; both
// draw a picture of their own and keep the platform's drawing.
bool IsPictureStatic(DWORD style) {
    return (style & SS_ICON) == SS_ICON || (style & SS_BITMAP) == SS_BITMAP;
}

// Class names compare without regard to case, as the platform compares them.
bool IsStaticClass(HWND hwnd) {
    char16_t name[260] = {};
    int length = GetClassName(hwnd, name, 260);
    constexpr std::u16string_view kStatic = u"static";
    if (length != int(kStatic.size()))
        return false;
    for (int i = 0; i < length; ++i) {
        char16_t c = name[i] >= u'A' && name[i] <= u'Z' ? char16_t(name[i] - u'A' + u'a') : name[i];
        if (c != kStatic[std::size_t(i)])
            return false;
    }
    return true;
}

// The dialog a static belongs to, when that dialog was set up by CBackgroundDlg.
CBackgroundDlg* MarkedParent(HWND hwnd) {
    HWND parent = GetParent(hwnd);
    if (!parent || GetWindowLong(parent, GWL_USERDATA) != CBackgroundDlg::kMarker)
        return nullptr;
    return dynamic_cast<CBackgroundDlg*>(CWnd::FromHandle(parent));
}

// Erases the static with what lies beneath it: the part of the parent's picture at the
// static's own position, or the button face.
LRESULT EraseStaticText(HWND hwnd, HDC hdc, CBackgroundDlg* dialog) {
    CDC* dc = CDC::FromHandle(hdc);
    CRect client;
    GetClientRect(hwnd, &client);
    CDC* picture = dialog->BackgroundDC();
    if (!picture) {
        dc->FillSolidRect(&client, GetSysColor(COLOR_BTNFACE));
        return 1;
    }
    CRect where;
    GetWindowRect(hwnd, &where);
    dialog->ScreenToClient(&where);
    dc->BitBlt(0, 0, client.Width(), client.Height(), picture, where.left, where.top, SRCCOPY);
    return 1;
}

// Draws the text without a background, aligned as the static's style says, word-wrapped.
void PaintStaticText(HWND hwnd) {
    PAINTSTRUCT paint;
    HDC hdc = BeginPaint(hwnd, &paint);
    char16_t text[256] = {};
    GetWindowText(hwnd, text, 256);
    CRect client;
    GetClientRect(hwnd, &client);
    CDC* dc = CDC::FromHandle(hdc);
    dc->SetBkMode(TRANSPARENT);
    DWORD alignment = DWORD(GetWindowLong(hwnd, GWL_STYLE)) & 3;
    UINT format = alignment == SS_CENTER ? DT_CENTER : alignment == SS_RIGHT ? DT_RIGHT : DT_LEFT;
    dc->DrawText(text, &client, format | DT_WORDBREAK);
    EndPaint(hwnd, &paint);
}

LRESULT StaticTextProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    StaticTextRecord* record = RecordOf(hwnd);
    if (!record)
        return 0;
    switch (message) {
    case WM_ERASEBKGND:
        if (CBackgroundDlg* dialog = MarkedParent(hwnd))
            return EraseStaticText(hwnd, reinterpret_cast<HDC>(wParam), dialog);
        break;
    case WM_PAINT:
        PaintStaticText(hwnd);
        return 0;
    case WM_DESTROY: {
        WNDPROC previous = record->previousProcedure;
        SetWindowLong(hwnd, GWL_WNDPROC, reinterpret_cast<LPARAM>(previous));
        SetWindowLong(hwnd, GWL_USERDATA, 0);
        delete record;
        return CallWindowProc(previous, hwnd, message, wParam, lParam);
    }
    default:
        break;
    }
    return CallWindowProc(record->previousProcedure, hwnd, message, wParam, lParam);
}

void SubclassStaticText(HWND hwnd) {
    // Already ours (a second initialisation): chaining the procedure to itself would loop.
    if (reinterpret_cast<WNDPROC>(GetWindowLong(hwnd, GWL_WNDPROC)) == &StaticTextProc)
        return;
    auto* record = new StaticTextRecord;
    record->window = hwnd;
    record->previousProcedure = reinterpret_cast<WNDPROC>(GetWindowLong(hwnd, GWL_WNDPROC));
    SetWindowLong(hwnd, GWL_WNDPROC, reinterpret_cast<LPARAM>(&StaticTextProc));
    SetWindowLong(hwnd, GWL_USERDATA, reinterpret_cast<LPARAM>(record));
}

}  // namespace

CBackgroundDlg::CBackgroundDlg(UINT templateId, CWnd* parent) : CDialog(templateId, parent) {}

UINT CBackgroundDlg::GetBackgroundBitmapId() { return 0; }

CDC* CBackgroundDlg::BackgroundDC() { return backgroundDC.m_hDC ? &backgroundDC : nullptr; }

BOOL CBackgroundDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    if (UINT bitmapId = GetBackgroundBitmapId())
        PrepareBackground(bitmapId);
    handheld::SetWindowLong(m_hWnd, GWL_USERDATA, kMarker);
    MakeStaticTextsTransparent();
    return TRUE;  // the framework sets the initial focus
}

// Stretches the picture once to the client size, so that every erase is a plain copy.
void CBackgroundDlg::PrepareBackground(UINT bitmapId) {
    CClientDC windowDC(this);
    CRect client;
    GetClientRect(&client);
    backgroundDC.CreateCompatibleDC(&windowDC);
    if (!backgroundBitmap.CreateBitmap(client.Width(), client.Height(), 1, 8, nullptr)) {
        backgroundDC.DeleteDC();  // an empty dialog has nothing to show
        return;
    }
    backgroundDC.SelectObject(&backgroundBitmap);

    CDC pictureDC;
    pictureDC.CreateCompatibleDC(&windowDC);
    CBitmap picture;
    if (!picture.LoadBitmap(bitmapId)) {
        // A missing picture leaves the plain button face, as a dialog without one shows.
        backgroundDC.FillSolidRect(&client, GetSysColor(COLOR_BTNFACE));
        return;
    }
    pictureDC.SelectObject(&picture);
    BITMAP size;
    picture.GetBitmap(&size);
    backgroundDC.StretchBlt(0, 0, client.Width(), client.Height(), &pictureDC, 0, 0, size.bmWidth,
                            size.bmHeight, SRCCOPY);
}

void CBackgroundDlg::MakeStaticTextsTransparent() {
    for (HWND child = handheld::GetWindow(m_hWnd, GW_CHILD); child;
         child = handheld::GetWindow(child, GW_HWNDNEXT)) {
        if (IsStaticClass(child) && !IsPictureStatic(DWORD(GetWindowLong(child, GWL_STYLE))))
            SubclassStaticText(child);
    }
}

BOOL CBackgroundDlg::OnEraseBkgnd(CDC* dc) {
    CRect client;
    GetClientRect(&client);
    if (CDC* picture = BackgroundDC())
        dc->BitBlt(0, 0, client.Width(), client.Height(), picture, 0, 0, SRCCOPY);
    else
        dc->FillSolidRect(&client, GetSysColor(COLOR_BTNFACE));
    return TRUE;
}

void CBackgroundDlg::OnDestroy() {
    if (backgroundBitmap.m_hObject)
        backgroundBitmap.DeleteObject();
    if (backgroundDC.m_hDC)
        backgroundDC.DeleteDC();
    CDialog::OnDestroy();
}
