#pragma once
// The look of the doctor's report: its colours, its font, and one line of text in a box.

#include <QColor>
#include <QFont>
#include <QString>

#include <string>

class QPainter;
class QRectF;

inline const QColor kInk(0x22, 0x22, 0x22);
inline const QColor kMuted(0x6b, 0x6b, 0x6b);
inline const QColor kRule(0xbb, 0xbb, 0xbb);
inline const QColor kGrid(0xe2, 0xe2, 0xe2);
inline const QColor kAccent(0x1f, 0x4e, 0x79);
inline const QColor kSystolicColour(0xc0, 0x39, 0x2b);
inline const QColor kDiastolicColour(0x24, 0x71, 0xa3);
inline const QColor kPulseColour(0x5d, 0x6d, 0x7e);
inline const QColor kTemperatureColour(0xd3, 0x54, 0x00);
inline const QColor kNormalBand(0xe3, 0xf4, 0xe4);
inline const QColor kHighBand(0xfb, 0xe4, 0xe1);
inline const QColor kStripe(0xf4, 0xf6, 0xf8);

// DejaVu Sans (the project installs it) at a size in points.
QFont ReportFont(double points, bool bold = false);

QString Q(const std::u16string& text);

// One line of text in a box, cut short with an ellipsis when it does not fit.
void DrawText(QPainter& painter, const QRectF& box, const QString& text, const QFont& font, const QColor& colour,
              int flags = Qt::AlignLeft | Qt::AlignVCenter);
