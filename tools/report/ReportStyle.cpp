/*
 * Supplies the report's font and draws one line of text, cutting it to the box width as measured
 * on the painter's own device.
 */
#include "ReportStyle.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QRectF>

QFont ReportFont(double points, bool bold) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

QString Q(const std::u16string& text) {
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

void DrawText(QPainter& p, const QRectF& r, const QString& text, const QFont& font, const QColor& colour, int flags) {
    p.setFont(font);
    p.setPen(colour);
    // The PNG images are set to 72 dots per inch while painting, so these widths come out in
    // points on both kinds of device.
    const QFontMetricsF fm(font, p.device());
    p.drawText(r, flags, fm.elidedText(text, Qt::ElideRight, r.width()));
}
