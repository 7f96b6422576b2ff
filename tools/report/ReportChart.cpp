/*
 * Paints one chart panel in layers: bands clipped to the plot, grid lines with value labels, day
 * lines with dates, dashed reference lines, then the series as lines and dots, and last the frame
 * and title. X maps an OLE day across the period onto the plot's width. Y maps a value across the
 * axis onto its height. Every layer uses these two mappings, and each layer paints over the ones
 * before it. DrawLegendEntry paints one legend sample with its label and returns how far along the
 * next entry starts.
 */
#include "ReportChart.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include <algorithm>
#include <cmath>

#include "LocaleText.h"
#include "ReportStyle.h"

namespace {
constexpr double kDotRadius = 1.9;
}

// period.Begin() falls on plot.left() and period.End() on plot.right(); a day halfway between them
// lands at the middle.
double ChartPanel::X(double days) const {
    return plot.left() + (days - period.Begin()) / (period.End() - period.Begin()) * plot.width();
}

// The scale is flipped, with axis.low at plot.bottom(). With low 60 and high 180, a value of 120
// lands at half height.
double ChartPanel::Y(double value) const {
    return plot.bottom() - (value - axis.low) / (axis.high - axis.low) * plot.height();
}

void ChartPanel::Paint(QPainter& p, const LocaleText& text) const {
    p.save();
    p.setClipRect(plot);
    for (const ChartBand& b : bands) {
        // Each band is first cut to the axis range; a band that lies wholly outside it gives
        // bottom <= top and is skipped.
        const double top = Y(std::min(b.to, axis.high)), bottom = Y(std::max(b.from, axis.low));
        if (bottom > top)
            p.fillRect(QRectF(plot.left(), top, plot.width(), bottom - top), b.colour);
    }
    p.restore();

    const QFont small = ReportFont(6.5);
    for (double v : GridValues(axis)) {
        p.setPen(QPen(kGrid, 0.5));
        p.drawLine(QPointF(plot.left(), Y(v)), QPointF(plot.right(), Y(v)));
        DrawText(p, QRectF(plot.left() - 34, Y(v) - 5, 31, 10), text.Number(v, axis.decimals), small, kMuted,
                 Qt::AlignRight | Qt::AlignVCenter);
        if (rightLabel)
            DrawText(p, QRectF(plot.right() + 3, Y(v) - 5, 34, 10), rightLabel(v), small, kMuted,
                     Qt::AlignLeft | Qt::AlignVCenter);
    }
    PaintDays(p, text);

    for (const auto& [value, label] : referenceLines) {
        if (value < axis.low || value > axis.high)
            continue;
        p.setPen(QPen(kMuted, 0.7, Qt::DashLine));
        p.drawLine(QPointF(plot.left(), Y(value)), QPointF(plot.right(), Y(value)));
        DrawText(p, QRectF(plot.right() - 150, Y(value) - 9, 147, 8), label, small, kMuted,
                 Qt::AlignRight | Qt::AlignVCenter);
    }

    p.save();
    p.setClipRect(plot.adjusted(-3, -3, 3, 3));
    p.setRenderHint(QPainter::Antialiasing);
    for (const ChartSeries& s : series) {
        // Over a long period the points crowd: then they stand alone, smaller, and a line
        // through them would only scribble.
        const bool crowded = static_cast<double>(s.points.size()) * 4 > plot.width();
        // With a plot 400 wide, 101 points give 404 > 400, so they count as crowded.
        const double radius = crowded ? 1.2 : kDotRadius;
        if (s.points.size() > 1 && !crowded) {
            QPainterPath path;
            for (std::size_t i = 0; i < s.points.size(); ++i) {
                const QPointF at(X(s.points[i].x()), Y(s.points[i].y()));
                i == 0 ? path.moveTo(at) : path.lineTo(at);
            }
            p.setPen(QPen(s.colour, 0.9));
            p.setBrush(Qt::NoBrush);
            p.drawPath(path);
        }
        for (std::size_t i = 0; i < s.points.size(); ++i) {
            // When hollow is shorter than points, the points it does not cover are drawn filled.
            const bool hollow = i < s.hollow.size() && s.hollow[i];
            p.setPen(QPen(s.colour, 0.8));
            p.setBrush(hollow ? QBrush(Qt::white) : QBrush(s.colour));
            p.drawEllipse(QPointF(X(s.points[i].x()), Y(s.points[i].y())), radius, radius);
        }
    }
    p.restore();

    p.setPen(QPen(kRule, 0.7));
    p.setBrush(Qt::NoBrush);
    p.drawRect(plot);
    DrawText(p, QRectF(plot.left() + 4, plot.top() + 2, plot.width() / 2, 10), title, ReportFont(7, true), kInk);
}

// A faint line at each midnight, and a date under every few days so that the dates never crowd.
void ChartPanel::PaintDays(QPainter& p, const LocaleText& text) const {
    const int days = period.lastDay - period.firstDay + 1;
    int step = 1;
    // Takes the first step whose eight labels cover the period. For 30 days, 8 and 16 fall short
    // and 7 times 8 is 56, so the step is 7. When no candidate suffices, the loop leaves the last
    // one, 364.
    for (int candidate : {1, 2, 7, 14, 28, 56, 91, 182, 364})
        if ((step = candidate) * 8 >= days)
            break;
    // Past 364 times 8 days, the step grows with the period so that there are about eight labels:
    // for 3000 days, (3000 + 7) / 8 gives 375.
    if (days > 364 * 8)
        step = (days + 7) / 8;
    const QFont small = ReportFont(6.5);
    // Over more than three months only the labelled days have a line: the loop visits those alone.
    const int advance = days <= 92 ? 1 : step;
    // The loop runs to lastDay + 1, so a closing line falls at the end of the last day; that line
    // gets no date.
    for (int day = period.firstDay; day <= period.lastDay + 1; day += advance) {
        const bool labelled = (day - period.firstDay) % step == 0;
        if (days <= 92 || labelled) {
            p.setPen(QPen(labelled ? kRule : kGrid, 0.4));
            p.drawLine(QPointF(X(day), plot.top()), QPointF(X(day), plot.bottom()));
        }
        if (dayLabels && labelled && day <= period.lastDay)
            DrawText(p, QRectF(X(day) - 30, plot.bottom() + 5, 60, 9), text.Day(day), small, kMuted,
                     Qt::AlignHCenter | Qt::AlignTop);
    }
}

double DrawLegendEntry(QPainter& p, double x, double y, const QColor& colour, bool line, const QString& label) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    if (line) {
        p.setPen(QPen(colour, 0.9));
        p.drawLine(QPointF(x, y), QPointF(x + 12, y));
        p.setBrush(colour);
        p.drawEllipse(QPointF(x + 6, y), kDotRadius, kDotRadius);
    } else {
        p.setPen(QPen(kRule, 0.4));
        p.setBrush(colour);
        p.drawRect(QRectF(x, y - 4, 12, 8));
    }
    p.restore();
    const QFont font = ReportFont(7);
    const double width = QFontMetricsF(font, p.device()).horizontalAdvance(label);
    DrawText(p, QRectF(x + 15, y - 5, width + 2, 10), label, font, kInk);
    // The returned advance is 15 for the sample and its gap, the label's width, and 12 of space
    // before the next entry.
    return 15 + width + 12;
}
