// Device contexts, bitmaps and icons over QPainter.
#include <algorithm>

#include <QApplication>
#include <QFontMetrics>
#include <QImageReader>
#include <QWidget>

#include "platform/framework/qt/DcImpl.h"
#include "platform/framework/qt/Resources.h"
#include "platform/framework/qt/WindowImpl.h"

namespace handheld {

// A fixed table that follows no desktop theme; any index not listed gives black.
COLORREF GetSysColor(int index) {
    switch (index) {
    case COLOR_BTNFACE: return RGB(192, 192, 192);
    case COLOR_BTNSHADOW: return RGB(128, 128, 128);
    case COLOR_BTNTEXT: return RGB(0, 0, 0);
    case COLOR_BTNHIGHLIGHT: return RGB(255, 255, 255);
    case COLOR_WINDOW: return RGB(255, 255, 255);
    case COLOR_WINDOWTEXT: return RGB(0, 0, 0);
    default: return RGB(0, 0, 0);
    }
}

// Only the red, green and blue parts are carried; the colour is always opaque.
QColor ToQColor(COLORREF color) { return QColor(GetRValue(color), GetGValue(color), GetBValue(color)); }

QFont SystemFont() {
    // The same family and an 11-pixel size are used whatever the screen.
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(11);
    return font;
}

// The painter is borrowed (kept in `painter`, not `ownPainter`), so DeletePainterDC leaves it to
// the caller.
HDC CreatePainterDC(QWidget* widget, QPainter* painter) {
    auto* dc = new HDC__;
    dc->widget = widget;
    dc->painter = painter;
    dc->font = widget ? widget->font() : SystemFont();
    if (painter)
        painter->setFont(dc->font);
    return dc;
}

void DeletePainterDC(HDC hdc) { delete hdc; }

// Without an application object, one device pixel per logical pixel is assumed.
static qreal ScreenRatio() { return qApp ? qApp->devicePixelRatio() : 1.0; }

// --- bitmaps ---------------------------------------------------------------------------

CBitmap::~CBitmap() { DeleteObject(); }

// Planes and bits are not used: every bitmap is a 32-bit RGB image filled with black, and
// bitsPerPixel is only recorded for GetBitmap.
BOOL CBitmap::CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits) {
    DeleteObject();
    // Any earlier bitmap is already gone, so a failed call leaves this one empty.
    if (width <= 0 || height <= 0)
        return FALSE;
    m_hObject = new HBITMAP__;
    m_hObject->image = QImage(width, height, QImage::Format_RGB32);
    m_hObject->image.fill(Qt::black);
    m_hObject->bitsPerPixel = int(bitsPerPixel);
    return TRUE;
}

BOOL CBitmap::CreateCompatibleBitmap(CDC* dc, int width, int height) {
    // The reference context is not consulted.
    return CreateBitmap(width, height, 1, 32, nullptr);
}

BOOL CBitmap::LoadBitmap(UINT resourceId) {
    DeleteObject();
    const ImageResource* resource = FindBitmapResource(resourceId);
    std::string file = resource ? FindImageFile(resource->fileName) : std::string();
    QImage image;
    if (file.empty() || !image.load(QString::fromStdString(file)))
        return FALSE;
    m_hObject = new HBITMAP__;
    // The depth is recorded before the image is converted to 32 bits, so GetBitmap reports the
    // file's depth.
    m_hObject->bitsPerPixel = image.depth();
    m_hObject->image = image.convertToFormat(QImage::Format_RGB32);
    return TRUE;
}

int CBitmap::GetBitmap(BITMAP* info) const {
    if (!m_hObject || !info)
        return 0;
    info->bmWidth = m_hObject->image.width();
    info->bmHeight = m_hObject->image.height();
    info->bmBitsPixel = m_hObject->bitsPerPixel;
    info->bmPlanes = 1;
    // Rows round up to a multiple of 16 bits: 3 pixels at 24 bits are 72 bits, (72 + 15) / 16 * 2
    // gives 10 bytes rather than 9.
    info->bmWidthBytes = (info->bmWidth * info->bmBitsPixel + 15) / 16 * 2;
    return int(sizeof(BITMAP));
}

BOOL CBitmap::DeleteObject() {
    if (!m_hObject)
        return FALSE;
    // A bitmap still selected into a context stops being painted first.
    if (HDC dc = m_hObject->selectedInto) {
        dc->ownPainter.reset();
        dc->painter = nullptr;
        dc->selected = nullptr;
        dc->selectedWrapper = nullptr;
    }
    delete m_hObject;
    m_hObject = nullptr;
    return TRUE;
}

// --- device contexts -------------------------------------------------------------------

CDC::~CDC() {
    // Only contexts this wrapper made with CreateCompatibleDC are owned and deleted here.
    if (owned_)
        DeleteDC();
}

CDC* CDC::FromHandle(HDC hdc) {
    if (!hdc)
        return nullptr;
    // The wrapper is made once and kept in the handle, so every call for the same handle returns
    // the same CDC; it is not owned, so its destructor leaves the handle alone.
    if (!hdc->wrapper) {
        hdc->wrapper = std::make_unique<CDC>();
        hdc->wrapper->m_hDC = hdc;
    }
    return hdc->wrapper.get();
}

BOOL CDC::Attach(HDC hdc) {
    if (m_hDC || !hdc)
        return FALSE;
    // Attaching does not make the wrapper own the handle.
    m_hDC = hdc;
    return TRUE;
}

HDC CDC::Detach() {
    HDC hdc = m_hDC;
    m_hDC = nullptr;
    // The caller takes the handle over, so the destructor no longer deletes it.
    owned_ = false;
    return hdc;
}

BOOL CDC::CreateCompatibleDC(CDC* reference) {
    if (m_hDC)
        return FALSE;
    m_hDC = new HDC__;
    // A memory context has no painter until a bitmap is selected into it, so drawing before
    // SelectObject does nothing.
    m_hDC->memory = true;
    m_hDC->font = reference && reference->m_hDC ? reference->m_hDC->font : SystemFont();
    owned_ = true;
    return TRUE;
}

BOOL CDC::DeleteDC() {
    if (!m_hDC || !owned_)
        return FALSE;
    m_hDC->ownPainter.reset();
    if (m_hDC->selected)
        m_hDC->selected->selectedInto = nullptr;
    HDC hdc = m_hDC;
    m_hDC = nullptr;
    owned_ = false;
    // Deleting the handle would also destroy its cached wrapper, which is this object, so in that
    // case it is left.
    if (hdc->wrapper.get() != this)
        delete hdc;
    return TRUE;
}

CBitmap* CDC::SelectObject(CBitmap* bitmap) {
    // Only memory contexts take bitmaps; the previous wrapper is returned, null the first time.
    if (!m_hDC || !m_hDC->memory || !bitmap || !bitmap->m_hObject)
        return nullptr;
    CBitmap* previous = m_hDC->selectedWrapper;
    // The old painter ends before a new one opens on another image.
    m_hDC->ownPainter.reset();
    if (m_hDC->selected)
        m_hDC->selected->selectedInto = nullptr;
    if (HDC other = bitmap->m_hObject->selectedInto; other && other != m_hDC) {
        other->ownPainter.reset();  // a bitmap is selected into one context at a time
        other->painter = nullptr;
        other->selected = nullptr;
        other->selectedWrapper = nullptr;
    }
    bitmap->m_hObject->selectedInto = m_hDC;
    m_hDC->selected = bitmap->m_hObject;
    m_hDC->selectedWrapper = bitmap;
    // Drawing through this context now paints into the bitmap's image, in the context's font.
    m_hDC->ownPainter = std::make_unique<QPainter>(&bitmap->m_hObject->image);
    m_hDC->ownPainter->setFont(m_hDC->font);
    m_hDC->painter = m_hDC->ownPainter.get();
    return previous;
}

int CDC::SetBkMode(int mode) {
    if (!m_hDC)
        return 0;
    // Each setter returns the previous value, or 0 with no context.
    int previous = m_hDC->bkMode;
    m_hDC->bkMode = mode;
    return previous;
}

COLORREF CDC::SetTextColor(COLORREF color) {
    if (!m_hDC)
        return 0;
    COLORREF previous = m_hDC->textColor;
    m_hDC->textColor = color;
    return previous;
}

COLORREF CDC::SetBkColor(COLORREF color) {
    if (!m_hDC)
        return 0;
    COLORREF previous = m_hDC->bkColor;
    m_hDC->bkColor = color;
    return previous;
}

COLORREF CDC::GetTextColor() const { return m_hDC ? m_hDC->textColor : 0; }

static QRect ToQRect(const RECT& r) { return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top); }

void CDC::FillSolidRect(const RECT* rect, COLORREF color) {
    // Needs a painter: a context from GetDC, or a memory context with no bitmap, draws nothing.
    if (m_hDC && m_hDC->painter && rect)
        m_hDC->painter->fillRect(ToQRect(*rect), ToQColor(color));
}

void CDC::FillSolidRect(int x, int y, int width, int height, COLORREF color) {
    CRect r(x, y, x + width, y + height);
    FillSolidRect(&r, color);
}

void CDC::FillRect(const RECT* rect, CBrush* brush) {
    if (brush)
        FillSolidRect(rect, brush->Color());
}

void CDC::FrameRect(const RECT* rect, CBrush* brush) {
    if (!rect || !brush)
        return;
    CRect r(*rect);
    // Four one-pixel lines, all drawn inside the rectangle.
    FillSolidRect(r.left, r.top, r.Width(), 1, brush->Color());
    FillSolidRect(r.left, r.bottom - 1, r.Width(), 1, brush->Color());
    FillSolidRect(r.left, r.top, 1, r.Height(), brush->Color());
    FillSolidRect(r.right - 1, r.top, 1, r.Height(), brush->Color());
}

void CDC::Draw3dRect(const RECT* rect, COLORREF topLeft, COLORREF bottomRight) {
    if (!rect)
        return;
    CRect r(*rect);
    // The top and left lines stop one pixel short so the corners at top-right and bottom-left
    // belong to bottomRight: for (0,0)-(10,10) the top line covers x 0 to 8 and the right column x
    // 9 covers the full height.
    FillSolidRect(r.left, r.top, r.Width() - 1, 1, topLeft);
    FillSolidRect(r.left, r.top, 1, r.Height() - 1, topLeft);
    FillSolidRect(r.right - 1, r.top, 1, r.Height(), bottomRight);
    FillSolidRect(r.left, r.bottom - 1, r.Width(), 1, bottomRight);
}

void CDC::DrawFocusRect(const RECT* rect) {
    if (!m_hDC || !m_hDC->painter || !rect)
        return;
    QPainter* p = m_hDC->painter;
    p->save();
    p->setPen(QPen(Qt::black, 1, Qt::DotLine));
    p->setBrush(Qt::NoBrush);
    CRect r(*rect);
    // One is taken off each side because a one-pixel pen outlines one pixel beyond the given size.
    p->drawRect(r.left, r.top, r.Width() - 1, r.Height() - 1);
    p->restore();
}

static int TextFlags(UINT format) {
    // DT_CENTER wins over DT_RIGHT.
    int flags = (format & DT_CENTER) ? Qt::AlignHCenter : (format & DT_RIGHT) ? Qt::AlignRight : Qt::AlignLeft;
    if (format & DT_SINGLELINE) {
        flags |= Qt::TextSingleLine;
        // Vertical placement only applies to single lines; multi-line text is always placed at the
        // top.
        flags |= (format & DT_VCENTER) ? Qt::AlignVCenter : (format & DT_BOTTOM) ? Qt::AlignBottom : Qt::AlignTop;
    } else {
        flags |= Qt::AlignTop;
    }
    if (format & DT_WORDBREAK)
        flags |= Qt::TextWordWrap;
    // Mnemonics are shown unless DT_NOPREFIX.
    if (!(format & DT_NOPREFIX))
        flags |= Qt::TextShowMnemonic;
    return flags;
}

int CDC::DrawText(const std::u16string& text, RECT* rect, UINT format) {
    if (!m_hDC || !rect)
        return 0;
    QString value = ToQString(text);
    int flags = TextFlags(format);
    QFontMetrics metrics(m_hDC->font);
    CRect r(*rect);
    // The box is made very tall so the bound is never clipped by height; the width is at least 1.
    QRect bounds = metrics.boundingRect(QRect(r.left, r.top, std::max(1, r.Width()), 100000), flags, value);
    if (format & DT_CALCRECT) {
        // A single line is measured by its advance, not bounded by the rectangle's width.
        if (format & DT_SINGLELINE)
            bounds.setWidth(metrics.horizontalAdvance(value));
        rect->right = rect->left + bounds.width();
        rect->bottom = rect->top + bounds.height();
        // DT_CALCRECT only measures and never paints.
        return bounds.height();
    }
    if (QPainter* p = m_hDC->painter) {
        QRect target = ToQRect(*rect);
        if (m_hDC->bkMode == OPAQUE)
            p->fillRect(metrics.boundingRect(target, flags, value), ToQColor(m_hDC->bkColor));
        p->save();
        p->setFont(m_hDC->font);
        p->setPen(ToQColor(m_hDC->textColor));
        p->drawText(target, flags, value);
        p->restore();
    }
    // Without a painter the text is measured but not drawn, and its height still returned.
    return bounds.height();
}

CSize CDC::GetTextExtent(const std::u16string& text) const {
    QFontMetrics metrics(m_hDC ? m_hDC->font : SystemFont());
    return CSize(metrics.horizontalAdvance(ToQString(text)), metrics.height());
}

BOOL CDC::DrawIcon(int x, int y, HICON icon) {
    if (!icon)
        return FALSE;
    // The pixmap carries the screen ratio, so this is the size in logical pixels that was asked
    // for when loading.
    QSizeF size = icon->pixmap.deviceIndependentSize();
    return DrawIcon(x, y, icon, int(size.width()), int(size.height()));
}

BOOL CDC::DrawIcon(int x, int y, HICON icon, int width, int height) {
    if (!m_hDC || !m_hDC->painter || !icon)
        return FALSE;
    m_hDC->painter->drawPixmap(QRect(x, y, width, height), icon->pixmap);
    return TRUE;
}

static const QImage* SourceImage(CDC* source) {
    // Only a memory context with a bitmap selected can be a source.
    return source && source->m_hDC && source->m_hDC->selected ? &source->m_hDC->selected->image : nullptr;
}

BOOL CDC::BitBlt(int x, int y, int width, int height, CDC* source, int sx, int sy, DWORD rop) {
    // A same-size stretch.
    return StretchBlt(x, y, width, height, source, sx, sy, width, height, rop);
}

BOOL CDC::StretchBlt(int x, int y, int width, int height, CDC* source, int sx, int sy, int sourceWidth,
                     int sourceHeight, DWORD rop) {
    const QImage* image = SourceImage(source);
    if (!m_hDC || !m_hDC->painter || !image)
        return FALSE;
    // A plain copy: stretching picks the nearest source pixel, as the platform's default
    // stretch mode does.
    m_hDC->painter->save();
    m_hDC->painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
    m_hDC->painter->drawImage(QRect(x, y, width, height), *image, QRect(sx, sy, sourceWidth, sourceHeight));
    m_hDC->painter->restore();
    return TRUE;
}

COLORREF CDC::GetPixel(int x, int y) const {
    // All bits set is returned with no selected bitmap or for a point outside it.
    if (!m_hDC || !m_hDC->selected || !m_hDC->selected->image.valid(x, y))
        return 0xFFFFFFFF;
    QRgb pixel = m_hDC->selected->image.pixel(x, y);
    return RGB(qRed(pixel), qGreen(pixel), qBlue(pixel));
}

// --- window contexts -------------------------------------------------------------------

HDC BeginPaint(HWND hwnd, PAINTSTRUCT* paint) {
    if (!hwnd || !paint)
        return nullptr;
    auto* dc = new HDC__;
    dc->widget = hwnd->widget;
    // Without WM_PAINT pending, the context keeps no painter and drawing through it does nothing.
    dc->font = hwnd->widget->font();
    // Only inside the window's paint message can the painter draw on it.
    if (hwnd->pendingMessage == WM_PAINT) {
        dc->ownPainter = std::make_unique<QPainter>(hwnd->widget);
        dc->ownPainter->setFont(dc->font);
        dc->painter = dc->ownPainter.get();
    }
    paint->hdc = dc;
    paint->fErase = FALSE;
    // The whole client area is reported, not only the part that needs painting.
    paint->rcPaint = CRect(0, 0, hwnd->widget->width(), hwnd->widget->height());
    return dc;
}

BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* paint) {
    if (!paint || !paint->hdc)
        return FALSE;
    // Deleting the handle also deletes its own painter, which ends painting.
    delete paint->hdc;
    return TRUE;
}

HDC GetDC(HWND hwnd) {
    // No painter is made, so this context can measure text but not draw.
    auto* dc = new HDC__;
    dc->widget = hwnd ? hwnd->widget : nullptr;
    dc->font = hwnd ? hwnd->widget->font() : SystemFont();
    return dc;
}

int ReleaseDC(HWND hwnd, HDC hdc) {
    // Always reports success.
    delete hdc;
    return 1;
}

CPaintDC::CPaintDC(CWnd* window) : hwnd_(window ? window->m_hWnd : nullptr) {
    m_hDC = BeginPaint(hwnd_, &m_ps);
}

CPaintDC::~CPaintDC() {
    EndPaint(hwnd_, &m_ps);
    // Cleared so the base destructor finds no context.
    m_hDC = nullptr;
}

CClientDC::CClientDC(CWnd* window) { m_hDC = GetDC(window ? window->m_hWnd : nullptr); }

CClientDC::~CClientDC() {
    ReleaseDC(nullptr, m_hDC);
    m_hDC = nullptr;
}

// --- icons -----------------------------------------------------------------------------

HICON LoadIconResource(UINT id, int width, int height) {
    const ImageResource* resource = FindIconResource(id);
    std::string file = resource ? FindImageFile(resource->fileName) : std::string();
    if (file.empty() || width <= 0 || height <= 0)
        return nullptr;
    qreal ratio = ScreenRatio();
    // Asked in logical pixels: 16 x 16 at a ratio of 2 looks for 32 x 32 device pixels.
    QSize pixels(qRound(width * ratio), qRound(height * ratio));
    // An icon file holds the picture at several sizes: take the smallest one that is at least
    // as large as asked for (else the largest), so that scaling only ever shrinks it.
    QImageReader reader(QString::fromStdString(file));
    int best = -1;
    QSize bestSize;
    // A reader that counts no images still gets one pass.
    for (int i = 0; i < std::max(1, reader.imageCount()); ++i) {
        if (i > 0 && !reader.jumpToImage(i))
            break;
        const QSize size = reader.size();
        const bool bigEnough = size.width() >= pixels.width() && size.height() >= pixels.height();
        const bool bestBigEnough = bestSize.width() >= pixels.width() && bestSize.height() >= pixels.height();
        // With sizes 16, 32 and 48 and 24 asked for, 32 is taken; with 64 asked for, none is large
        // enough and 48, the largest, is taken.
        if (best < 0 || (bigEnough && (!bestBigEnough || size.width() < bestSize.width())) ||
            (!bigEnough && !bestBigEnough && size.width() > bestSize.width())) {
            best = i;
            bestSize = size;
        }
    }
    // A new reader starts again at the first image; the first pass always takes image 0, so best
    // is never -1.
    QImageReader chosen(QString::fromStdString(file));
    if (best > 0)
        chosen.jumpToImage(best);
    QImage image = chosen.read();
    if (image.isNull())
        return nullptr;
    if (image.size() != pixels)
        image = image.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    auto* icon = new HICON__;
    icon->pixmap = QPixmap::fromImage(image);
    // With the ratio set, the icon draws at the asked logical size.
    icon->pixmap.setDevicePixelRatio(ratio);
    return icon;
}

BOOL DestroyIcon(HICON icon) {
    delete icon;
    // FALSE for a null icon.
    return icon ? TRUE : FALSE;
}

}  // namespace handheld
