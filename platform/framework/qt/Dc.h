#pragma once
// Drawing: device contexts over the platform's painter, bitmaps, brushes and icons, with the
// operations the program's own drawing uses. No Qt here.

#include <string>

#include "platform/framework/qt/Types.h"

namespace handheld {

class CWnd;
struct HBITMAP__;
using HBITMAP = HBITMAP__*;

enum : UINT {
    DT_LEFT = 0, DT_CENTER = 1, DT_RIGHT = 2, DT_VCENTER = 4, DT_BOTTOM = 8,
    DT_WORDBREAK = 0x10, DT_SINGLELINE = 0x20, DT_CALCRECT = 0x400, DT_NOPREFIX = 0x800,
};
enum : int { TRANSPARENT = 1, OPAQUE = 2 };
enum : DWORD { SRCCOPY = 0x00CC0020 };
enum : UINT { IMAGE_BITMAP = 0, IMAGE_ICON = 1 };

struct BITMAP {
    int bmType = 0, bmWidth = 0, bmHeight = 0, bmWidthBytes = 0;
    int bmPlanes = 1, bmBitsPixel = 0;
};

struct PAINTSTRUCT {
    HDC hdc = nullptr;
    BOOL fErase = FALSE;
    RECT rcPaint;
};

class CBitmap {
public:
    CBitmap() = default;
    ~CBitmap();
    CBitmap(const CBitmap&) = delete;
    CBitmap& operator=(const CBitmap&) = delete;

    HBITMAP m_hObject = nullptr;
    BOOL CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits);
    BOOL CreateCompatibleBitmap(class CDC* dc, int width, int height);
    // A picture from the program's resources; false when it cannot be loaded.
    BOOL LoadBitmap(UINT resourceId);
    int GetBitmap(BITMAP* info) const;
    BOOL DeleteObject();
    operator HBITMAP() const { return m_hObject; }
};

class CBrush {
public:
    explicit CBrush(COLORREF color) : color_(color) {}
    COLORREF Color() const { return color_; }

private:
    COLORREF color_;
};

class CDC {
public:
    CDC() = default;
    virtual ~CDC();
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;

    HDC m_hDC = nullptr;
    HDC GetSafeHdc() const { return m_hDC; }
    // A wrapper for a context the caller does not own; valid while the context is.
    static CDC* FromHandle(HDC hdc);
    BOOL Attach(HDC hdc);
    HDC Detach();

    // A memory context; draws into the bitmap selected into it.
    BOOL CreateCompatibleDC(CDC* reference);
    BOOL DeleteDC();
    CBitmap* SelectObject(CBitmap* bitmap);

    int SetBkMode(int mode);
    COLORREF SetTextColor(COLORREF color);
    COLORREF SetBkColor(COLORREF color);
    COLORREF GetTextColor() const;

    void FillSolidRect(const RECT* rect, COLORREF color);
    void FillSolidRect(int x, int y, int width, int height, COLORREF color);
    void FillRect(const RECT* rect, CBrush* brush);
    // A one-pixel frame inside the rectangle.
    void FrameRect(const RECT* rect, CBrush* brush);
    // Top and left edges in one colour, bottom and right in the other.
    void Draw3dRect(const RECT* rect, COLORREF topLeft, COLORREF bottomRight);
    void DrawFocusRect(const RECT* rect);
    // DT_LEFT / DT_CENTER / DT_RIGHT, DT_WORDBREAK, DT_SINGLELINE, DT_VCENTER; with
    // DT_CALCRECT only measures, setting the rectangle's right and bottom. Returns the height.
    int DrawText(const std::u16string& text, RECT* rect, UINT format);
    CSize GetTextExtent(const std::u16string& text) const;
    BOOL DrawIcon(int x, int y, HICON icon);
    BOOL DrawIcon(int x, int y, HICON icon, int width, int height);
    BOOL BitBlt(int x, int y, int width, int height, CDC* source, int sx, int sy, DWORD rop);
    BOOL StretchBlt(int x, int y, int width, int height, CDC* source, int sx, int sy,
                    int sourceWidth, int sourceHeight, DWORD rop);
    COLORREF GetPixel(int x, int y) const;

protected:
    bool owned_ = false;
};

// The context of a window during its paint message.
class CPaintDC : public CDC {
public:
    explicit CPaintDC(CWnd* window);
    ~CPaintDC() override;
    PAINTSTRUCT m_ps;

private:
    HWND hwnd_;
};

// A context for a window outside painting: measuring and creating compatible contexts.
class CClientDC : public CDC {
public:
    explicit CClientDC(CWnd* window);
    ~CClientDC() override;
};

HDC BeginPaint(HWND hwnd, PAINTSTRUCT* paint);
BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* paint);
HDC GetDC(HWND hwnd);
int ReleaseDC(HWND hwnd, HDC hdc);

// An icon of the program's resources drawn at exactly the given size; null when it cannot
// be loaded.
HICON LoadIconResource(UINT id, int width, int height);
BOOL DestroyIcon(HICON icon);

}  // namespace handheld
