#pragma once
// A chart panel of the doctor's report: values over the days of the report's period, with
// shaded reference bands, dashed reference lines, a value scale on the left and, if wanted,
// a second scale on the right.

#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <functional>
#include <utility>
#include <vector>

#include "ChartScale.h"
#include "ReportModel.h"

class QPainter;
class LocaleText;

struct ChartBand {
    double from, to;  // in the panel's unit; a band may reach beyond the axis
    QColor colour;
};

struct ChartSeries {
    QColor colour;
    std::vector<QPointF> points;  // x in OLE days, y in the panel's unit, in time order
    std::vector<bool> hollow;     // per point; missing entries are filled
};

struct ChartPanel {
    QRectF plot{};
    ReportPeriod period{};
    ChartAxis axis{};
    QString title{};
    std::vector<ChartBand> bands{};
    std::vector<std::pair<double, QString>> referenceLines{};  // value and label
    std::vector<ChartSeries> series{};
    std::function<QString(double)> rightLabel{};  // the right-hand scale, when set
    bool dayLabels = false;                     // dates under the panel

    double X(double days) const;
    double Y(double value) const;
    void Paint(QPainter& painter, const LocaleText& text) const;

private:
    void PaintDays(QPainter& painter, const LocaleText& text) const;
};

// A legend entry at (x, y): a line with a dot, or a swatch of a band's colour, then its label.
// Returns the width it took.
double DrawLegendEntry(QPainter& painter, double x, double y, const QColor& colour, bool line, const QString& label);
