/*
 * Gives device code the handheld platform's handle types, integer aliases, colour packing,
 * rectangle helpers and numeric constants without pulling in Qt. Handles are pointers to records
 * that only the framework defines. CPoint, CSize and CRect add constructors and arithmetic to the
 * plain POINT, SIZE and RECT records they derive from. The style, message, notification and id
 * constants are plain enums and constexpr values, so they mix freely with DWORD, UINT and int.
 */
#pragma once
// The handheld platform's basic types, constants and geometry, as its code spells them.
// No Qt here: device code includes this header.

#include <cstdint>

namespace handheld {

struct HWND__;  // a window of the emulated handheld (defined inside the framework)
using HWND = HWND__*;
struct HDC__;   // a device context (defined inside the framework)
using HDC = HDC__*;
struct HICON__;
using HICON = HICON__*;

using UINT = unsigned int;
using BOOL = int;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using DWORD = std::uint32_t;
using COLORREF = std::uint32_t;
inline constexpr BOOL TRUE = 1;
inline constexpr BOOL FALSE = 0;

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);

// Red goes in the low byte, then green, then blue, each masked to 8 bits. For example, RGB(1, 2,
// 3) is 0x030201, and 256 wraps to 0.
constexpr COLORREF RGB(int r, int g, int b) {
    return COLORREF(r & 0xFF) | (COLORREF(g & 0xFF) << 8) | (COLORREF(b & 0xFF) << 16);
}
// These undo RGB's packing: GetGValue(0x030201) is 2.
constexpr int GetRValue(COLORREF c) { return c & 0xFF; }
constexpr int GetGValue(COLORREF c) { return (c >> 8) & 0xFF; }
constexpr int GetBValue(COLORREF c) { return (c >> 16) & 0xFF; }

struct POINT { int x = 0, y = 0; };
struct SIZE { int cx = 0, cy = 0; };
struct RECT { int left = 0, top = 0, right = 0, bottom = 0; };

class CPoint : public POINT {
public:
    CPoint() = default;
    CPoint(int px, int py) { x = px; y = py; }
};

class CSize : public SIZE {
public:
    CSize() = default;
    CSize(int w, int h) { cx = w; cy = h; }
};

class CRect : public RECT {
public:
    CRect() = default;
    // Edges are stored as given, with no ordering of left and right or of top and bottom.
    CRect(int l, int t, int r, int b) { left = l; top = t; right = r; bottom = b; }
    // This constructor is implicit, so a RECT can be used where a CRect is expected.
    CRect(const RECT& r) : RECT(r) {}
    // Width and height are negative when right or bottom lies before left or top.
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    CPoint TopLeft() const { return {left, top}; }
    CPoint BottomRight() const { return {right, bottom}; }
    // A rectangle with zero or negative width or height counts as empty.
    bool IsRectEmpty() const { return right <= left || bottom <= top; }
    // The left and top edges are inside and the right and bottom edges outside: CRect(0,0,10,10)
    // holds (0,0) but not (10,5).
    bool PtInRect(POINT p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
    // Each edge moves inward, so the width shrinks by 2·dx. For example, (0,0,10,10) deflated by
    // (2,1) is (2,1,8,9); InflateRect does the opposite.
    void DeflateRect(int dx, int dy) { left += dx; top += dy; right -= dx; bottom -= dy; }
    void InflateRect(int dx, int dy) { DeflateRect(-dx, -dy); }
    void OffsetRect(int dx, int dy) { left += dx; right += dx; top += dy; bottom += dy; }
    // Comparison is edge by edge, so two empty rectangles at different places are unequal.
    friend bool operator==(const CRect& a, const CRect& b) {
        return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
    }
};

// Window styles.
inline constexpr DWORD WS_CHILD = 0x40000000;
inline constexpr DWORD WS_VISIBLE = 0x10000000;
inline constexpr DWORD WS_DISABLED = 0x08000000;
inline constexpr DWORD WS_BORDER = 0x00800000;
// WS_CAPTION contains WS_BORDER's bit, so a test of `style & WS_BORDER` is true for any captioned
// style.
inline constexpr DWORD WS_CAPTION = 0x00C00000;
inline constexpr DWORD WS_VSCROLL = 0x00200000;
inline constexpr DWORD WS_HSCROLL = 0x00100000;
inline constexpr DWORD WS_TABSTOP = 0x00010000;
inline constexpr DWORD WS_GROUP = 0x00020000;
inline constexpr DWORD WS_POPUP = 0x80000000;
inline constexpr DWORD WS_SYSMENU = 0x00080000;
inline constexpr DWORD DS_MODALFRAME = 0x80;
inline constexpr DWORD DS_SETFONT = 0x40;
inline constexpr DWORD DS_CENTER = 0x0800;
// Static styles.
inline constexpr DWORD SS_LEFT = 0;
inline constexpr DWORD SS_CENTER = 1;
inline constexpr DWORD SS_RIGHT = 2;
inline constexpr DWORD SS_ICON = 3;
inline constexpr DWORD SS_BITMAP = 14;
// The type is a value in the low five bits, not a set of flags: SS_ICON (3) contains SS_RIGHT's
// bit (2). It must be masked and then compared whole.
inline constexpr DWORD SS_TYPEMASK = 0x1F;
inline constexpr DWORD SS_NOTIFY = 0x100;
// Button styles.
inline constexpr DWORD BS_PUSHBUTTON = 0;
inline constexpr DWORD BS_DEFPUSHBUTTON = 1;
inline constexpr DWORD BS_CHECKBOX = 2;
inline constexpr DWORD BS_AUTOCHECKBOX = 3;
inline constexpr DWORD BS_OWNERDRAW = 11;
// BS_OWNERDRAW (11) is likewise a value under this mask and is compared after masking.
inline constexpr DWORD BS_TYPEMASK = 0x0F;
inline constexpr DWORD BS_MULTILINE = 0x2000;
// Edit styles.
inline constexpr DWORD ES_LEFT = 0;
inline constexpr DWORD ES_MULTILINE = 4;
inline constexpr DWORD ES_AUTOHSCROLL = 0x80;
inline constexpr DWORD ES_AUTOVSCROLL = 0x40;
inline constexpr DWORD ES_READONLY = 0x800;
inline constexpr DWORD ES_WANTRETURN = 0x1000;
// Combo box styles.
inline constexpr DWORD CBS_DROPDOWN = 2;
inline constexpr DWORD CBS_DROPDOWNLIST = 3;
inline constexpr DWORD CBS_SORT = 0x100;
// List box styles.
inline constexpr DWORD LBS_NOTIFY = 1;
inline constexpr DWORD LBS_SORT = 2;
inline constexpr DWORD LBS_NOINTEGRALHEIGHT = 0x100;
// List view styles.
inline constexpr DWORD LVS_REPORT = 1;
inline constexpr DWORD LVS_SINGLESEL = 4;
inline constexpr DWORD LVS_SHOWSELALWAYS = 8;
inline constexpr DWORD LVS_EX_FULLROWSELECT = 0x20;
enum : int { LVCFMT_LEFT = 0, LVCFMT_RIGHT = 1, LVCFMT_CENTER = 2 };
enum : UINT { LVNI_ALL = 0, LVNI_SELECTED = 2 };
enum : int { LVSCW_AUTOSIZE = -1, LVSCW_AUTOSIZE_USEHEADER = -2 };
// Date picker styles.
inline constexpr DWORD DTS_SHORTDATEFORMAT = 0;
inline constexpr DWORD DTS_UPDOWN = 1;
// DTS_TIMEFORMAT (9) contains DTS_UPDOWN's bit, so it is tested as a whole value.
inline constexpr DWORD DTS_TIMEFORMAT = 9;

// Window messages the program and its controls use.
enum : UINT {
    WM_CREATE = 0x0001, WM_DESTROY = 0x0002, WM_MOVE = 0x0003, WM_SIZE = 0x0005,
    WM_SETFOCUS = 0x0007, WM_KILLFOCUS = 0x0008, WM_ENABLE = 0x000A, WM_SETTEXT = 0x000C,
    WM_GETTEXT = 0x000D, WM_PAINT = 0x000F, WM_CLOSE = 0x0010, WM_ERASEBKGND = 0x0014,
    WM_SHOWWINDOW = 0x0018, WM_NOTIFY = 0x004E, WM_GETDLGCODE = 0x0087,
    WM_INITDIALOG = 0x0110, WM_COMMAND = 0x0111,
    WM_LBUTTONDOWN = 0x0201, WM_LBUTTONUP = 0x0202, WM_LBUTTONDBLCLK = 0x0203,
    BM_GETCHECK = 0x00F0, BM_SETCHECK = 0x00F1, BM_GETSTATE = 0x00F2, BM_SETSTATE = 0x00F3,
    BM_SETSTYLE = 0x00F4, BM_CLICK = 0x00F5,
};
// MK_LBUTTON goes in wParam for the button-down and double-click messages.
enum : UINT { MK_LBUTTON = 1 };
// Dialog codes answered to WM_GETDLGCODE.
enum : LRESULT { DLGC_DEFPUSHBUTTON = 0x10, DLGC_UNDEFPUSHBUTTON = 0x20, DLGC_BUTTON = 0x2000 };

// Notification codes.
enum : int {
    // CBN_SELCHANGE and LBN_SELCHANGE share code 1, so a parent tells them apart by the control's
    // id. List view codes are negative and come through WM_NOTIFY.
    BN_CLICKED = 0, CBN_SELCHANGE = 1, LBN_SELCHANGE = 1, EN_CHANGE = 0x300,
    LVN_COLUMNCLICK = -108, LVN_ITEMCHANGED = -101, LVN_GETDISPINFO = -177, NM_CLICK = -2, NM_DBLCLK = -3,
};
// The generic notification header and the list view's column-click record.
struct NMHDR {
    HWND hwndFrom = nullptr;
    UINT idFrom = 0;
    int code = 0;
};
struct NMLISTVIEW {
    NMHDR hdr;
    // An iItem of -1 means no item, as with a column click.
    int iItem = -1;
    int iSubItem = 0;
};

// Owner drawing.
enum : UINT { ODT_BUTTON = 4 };
enum : UINT { ODA_DRAWENTIRE = 1, ODA_SELECT = 2, ODA_FOCUS = 4 };
// The ODS flags combine bitwise in DRAWITEMSTRUCT::itemState.
enum : UINT { ODS_SELECTED = 1, ODS_GRAYED = 2, ODS_DISABLED = 4, ODS_FOCUS = 0x10 };
// The defaults describe a whole-item draw of a button with no state set, so a filler only sets the
// id, handles, rectangle and flags.
struct DRAWITEMSTRUCT {
    UINT CtlType = ODT_BUTTON;
    UINT CtlID = 0;
    UINT itemID = 0;
    UINT itemAction = ODA_DRAWENTIRE;
    UINT itemState = 0;
    HWND hwndItem = nullptr;
    HDC hDC = nullptr;
    RECT rcItem;
    std::uintptr_t itemData = 0;
};
using LPDRAWITEMSTRUCT = DRAWITEMSTRUCT*;

// Window long indices.
enum : int { GWL_WNDPROC = -4, GWL_ID = -12, GWL_STYLE = -16, GWL_USERDATA = -21 };
// GetWindow relations.
enum : UINT { GW_HWNDNEXT = 2, GW_CHILD = 5 };
// ShowWindow commands.
enum : int { SW_HIDE = 0, SW_SHOWNORMAL = 1, SW_SHOW = 5 };

// Control ids of the dialog manager and the framework's command ids.
enum : UINT {
    IDC_STATIC = 0xFFFF,
    ID_FILE_NEW = 57600, ID_FILE_OPEN = 57601, ID_APP_ABOUT = 57664, ID_APP_EXIT = 57665,
    ID_EDIT_COPY = 57634, ID_EDIT_CUT = 57635, ID_EDIT_PASTE = 57637, ID_EDIT_UNDO = 57643,
    AFX_IDW_COMMANDBAR = 0xE800,
};

// System colour indices.
enum : int { COLOR_BTNFACE = 15, COLOR_BTNSHADOW = 16, COLOR_BTNTEXT = 18, COLOR_BTNHIGHLIGHT = 20,
             COLOR_WINDOW = 5, COLOR_WINDOWTEXT = 8 };
COLORREF GetSysColor(int index);

}  // namespace handheld
