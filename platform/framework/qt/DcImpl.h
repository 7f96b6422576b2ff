#pragma once
// Inside the framework: device contexts, bitmaps and icons over Qt's painting.
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <memory>

#include "platform/framework/qt/Dc.h"

struct handheld::HBITMAP__ {
    QImage image;
    int bitsPerPixel = 32;
    handheld::HDC selectedInto = nullptr;  // the memory context painting into it
};

struct handheld::HICON__ {
    QPixmap pixmap;
};

struct handheld::HDC__ {
    QPainter* painter = nullptr;           // where drawing goes; null: measuring only
    std::unique_ptr<QPainter> ownPainter;  // memory contexts paint into their bitmap
    QWidget* widget = nullptr;             // window contexts
    handheld::HBITMAP selected = nullptr;  // memory contexts
    handheld::CBitmap* selectedWrapper = nullptr;
    bool memory = false;
    int bkMode = handheld::OPAQUE;
    handheld::COLORREF textColor = 0;
    handheld::COLORREF bkColor = 0xFFFFFF;
    QFont font;
    std::unique_ptr<handheld::CDC> wrapper;  // made by CDC::FromHandle
};

namespace handheld {
// A context that paints with `painter` on `widget` (during a paint event).
HDC CreatePainterDC(QWidget* widget, QPainter* painter);
void DeletePainterDC(HDC hdc);
QColor ToQColor(COLORREF color);
// The framework's font: the handheld's 8-point system font.
QFont SystemFont();
}  // namespace handheld
