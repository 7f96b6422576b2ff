#include "ReportPages.h"

#include <QColor>
#include <QDate>
#include <QFont>
#include <QFontMetricsF>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QRectF>
#include <QString>

#include <algorithm>
#include <cmath>

#include "platform/core/Text.h"

namespace {

// Page geometry, in points.
constexpr double kMargin = 42;
constexpr double kContentTop = 78;
constexpr double kContentBottom = kPageHeight - 48;
constexpr double kContentWidth = kPageWidth - 2 * kMargin;
constexpr double kRowHeight = 13.5;

const QColor kInk(0x22, 0x22, 0x22);
const QColor kMuted(0x6b, 0x6b, 0x6b);
const QColor kRule(0xbb, 0xbb, 0xbb);
const QColor kGrid(0xe2, 0xe2, 0xe2);
const QColor kAccent(0x1f, 0x4e, 0x79);
const QColor kSystolic(0xc0, 0x39, 0x2b);
const QColor kDiastolic(0x24, 0x71, 0xa3);
const QColor kPulse(0x5d, 0x6d, 0x7e);
const QColor kTemperature(0xd3, 0x54, 0x00);
const QColor kNormalBand(0xe3, 0xf4, 0xe4);
const QColor kHighBand(0xfb, 0xe4, 0xe1);
const QColor kStripe(0xf4, 0xf6, 0xf8);

QFont Font(double points, bool bold = false) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

QString Q(const std::u16string& text) {
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

// Dates and times as the person's locale writes them (the year in full, as the diary does).
class LocaleText {
public:
    LocaleText() : locale_(QString::fromStdString(handheld::UserLocaleName())) {
        if (locale_.language() == QLocale::C)
            locale_ = QLocale(QLocale::English, QLocale::UnitedStates);
        dateFormat_ = locale_.dateFormat(QLocale::ShortFormat);
        if (!dateFormat_.contains(QStringLiteral("yyyy")))
            dateFormat_.replace(QStringLiteral("yy"), QStringLiteral("yyyy"));
        timeFormat_ = locale_.timeFormat(QLocale::ShortFormat);
    }

    static QDate DateOf(double days) {
        return QDate(1899, 12, 30).addDays(static_cast<qint64>(std::floor(days)));
    }
    QString Day(double days) const { return locale_.toString(DateOf(days), dateFormat_); }
    QString Time(const DateTime& moment) const {
        handheld::DateTimeParts p;
        moment.GetParts(p);
        return locale_.toString(QTime(p.hour, p.minute, p.second), timeFormat_);
    }
    QString Moment(const DateTime& moment) const { return Day(moment.days) + QLatin1Char(' ') + Time(moment); }
    QString Number(double value, int decimals) const { return locale_.toString(value, 'f', decimals); }
    QString Whole(double value) const { return locale_.toString(static_cast<int>(std::lround(value))); }

private:
    QLocale locale_;
    QString dateFormat_, timeFormat_;
};

void Text(QPainter& p, const QRectF& r, const QString& text, const QFont& font, const QColor& color,
          int flags = Qt::AlignLeft | Qt::AlignVCenter) {
    p.setFont(font);
    p.setPen(color);
    const QFontMetricsF fm(font, p.device());
    p.drawText(r, flags, fm.elidedText(text, Qt::ElideRight, r.width()));
}

// ---- charts ---------------------------------------------------------------------------

struct Band {
    double from, to;
    QColor color;
};

struct Series {
    QColor color;
    std::vector<QPointF> points;  // x in OLE days, y in the panel's unit
    std::vector<bool> hollow;     // per point; empty: all filled
};

struct Axis {
    double low, high, step;
    int decimals = 0;
};

// A value axis wide enough for the data and the given reference values, in whole steps.
Axis AxisFor(std::vector<double> values, double step, int decimals = 0) {
    const auto [lo, hi] = std::minmax_element(values.begin(), values.end());
    return {std::floor((*lo - step / 2) / step) * step, std::ceil((*hi + step / 2) / step) * step, step, decimals};
}

// One chart panel over the report's period: bands, grid, the series, and the value labels
// on the left (and, when given, a second scale on the right).
struct Panel {
    QRectF plot;
    ReportPeriod period;
    Axis axis;
    QString title;
    std::vector<Band> bands;
    std::vector<std::pair<double, QString>> referenceLines;  // value and its label
    std::vector<Series> series;
    std::function<QString(double)> rightLabel;
    bool dayLabels = false;

    double X(double days) const {
        return plot.left() + (days - period.Begin()) / (period.End() - period.Begin()) * plot.width();
    }
    double Y(double value) const {
        return plot.bottom() - (value - axis.low) / (axis.high - axis.low) * plot.height();
    }

    void Paint(QPainter& p, const LocaleText& text) const {
        p.save();
        p.setClipRect(plot);
        for (const Band& b : bands) {
            const double top = Y(std::min(b.to, axis.high)), bottom = Y(std::max(b.from, axis.low));
            if (bottom > top)
                p.fillRect(QRectF(plot.left(), top, plot.width(), bottom - top), b.color);
        }
        p.restore();

        const QFont small = Font(6.5);
        p.setPen(QPen(kGrid, 0.5));
        for (double v = axis.low; v <= axis.high + 1e-9; v += axis.step) {
            p.setPen(QPen(kGrid, 0.5));
            p.drawLine(QPointF(plot.left(), Y(v)), QPointF(plot.right(), Y(v)));
            Text(p, QRectF(plot.left() - 34, Y(v) - 5, 31, 10), text.Number(v, axis.decimals), small, kMuted,
                 Qt::AlignRight | Qt::AlignVCenter);
            if (rightLabel)
                Text(p, QRectF(plot.right() + 3, Y(v) - 5, 34, 10), rightLabel(v), small, kMuted,
                     Qt::AlignLeft | Qt::AlignVCenter);
        }
        PaintDays(p, text, small);

        for (const auto& [value, label] : referenceLines) {
            if (value < axis.low || value > axis.high)
                continue;
            p.setPen(QPen(kMuted, 0.7, Qt::DashLine));
            p.drawLine(QPointF(plot.left(), Y(value)), QPointF(plot.right(), Y(value)));
            Text(p, QRectF(plot.right() - 150, Y(value) - 9, 147, 8), label, small, kMuted,
                 Qt::AlignRight | Qt::AlignVCenter);
        }

        p.save();
        p.setClipRect(plot.adjusted(-3, -3, 3, 3));
        p.setRenderHint(QPainter::Antialiasing);
        for (const Series& s : series) {
            if (s.points.size() > 1) {
                QPainterPath path;
                for (std::size_t i = 0; i < s.points.size(); ++i) {
                    const QPointF at(X(s.points[i].x()), Y(s.points[i].y()));
                    i == 0 ? path.moveTo(at) : path.lineTo(at);
                }
                p.setPen(QPen(s.color, 0.9));
                p.setBrush(Qt::NoBrush);
                p.drawPath(path);
            }
            for (std::size_t i = 0; i < s.points.size(); ++i) {
                const bool hollow = i < s.hollow.size() && s.hollow[i];
                p.setPen(QPen(s.color, 0.8));
                p.setBrush(hollow ? QBrush(Qt::white) : QBrush(s.color));
                p.drawEllipse(QPointF(X(s.points[i].x()), Y(s.points[i].y())), 1.9, 1.9);
            }
        }
        p.restore();

        p.setPen(QPen(kRule, 0.7));
        p.setBrush(Qt::NoBrush);
        p.drawRect(plot);
        Text(p, QRectF(plot.left() + 4, plot.top() + 2, plot.width() / 2, 10), title, Font(7, true), kInk);
    }

    // A faint line at each midnight, and a date below every few days so that the labels
    // never crowd.
    void PaintDays(QPainter& p, const LocaleText& text, const QFont& font) const {
        const int days = period.lastDay - period.firstDay + 1;
        int step = 1;
        for (int candidate : {1, 2, 7, 14, 28, 56, 91, 182, 364})
            if ((step = candidate) * 8 >= days)
                break;
        if (days > 364 * 8)
            step = (days + 7) / 8;
        for (int day = period.firstDay; day <= period.lastDay + 1; ++day) {
            const bool labelled = (day - period.firstDay) % step == 0;
            if (days <= 92 || labelled) {
                p.setPen(QPen(labelled ? kRule : kGrid, 0.4));
                p.drawLine(QPointF(X(day), plot.top()), QPointF(X(day), plot.bottom()));
            }
            if (dayLabels && labelled && day <= period.lastDay)
                Text(p, QRectF(X(day) - 30, plot.bottom() + 2, 60, 9), text.Day(day), font, kMuted,
                     Qt::AlignHCenter | Qt::AlignTop);
        }
    }
};

void Swatch(QPainter& p, double x, double y, const QColor& color, bool dot, const QString& label, double& advance) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    if (dot) {
        p.setPen(QPen(color, 0.9));
        p.drawLine(QPointF(x, y), QPointF(x + 12, y));
        p.setBrush(color);
        p.drawEllipse(QPointF(x + 6, y), 1.9, 1.9);
    } else {
        p.setPen(QPen(kRule, 0.4));
        p.setBrush(color);
        p.drawRect(QRectF(x, y - 4, 12, 8));
    }
    p.restore();
    const QFont font = Font(7);
    const double width = QFontMetricsF(font, p.device()).horizontalAdvance(label);
    Text(p, QRectF(x + 15, y - 5, width + 2, 10), label, font, kInk);
    advance = 15 + width + 12;
}

}  // namespace

// ---- layout -----------------------------------------------------------------------------

struct ReportPages::Block {
    double height = 0;
    std::function<void(QPainter&, const QRectF&)> paint;
    bool keepWithNext = false;            // a heading stays on the page of what it heads
    std::shared_ptr<Block> repeatHeader;  // a table row starting a page brings its header along
};

struct ReportPages::Placed {
    std::shared_ptr<Block> block;
    QRectF rect;
};

namespace {

using BlockPtr = std::shared_ptr<ReportPages::Block>;

}  // namespace

ReportPages::~ReportPages() = default;
int ReportPages::PageCount() const { return static_cast<int>(pages_.size()); }

ReportPages::ReportPages(const ReportContent& c, QPaintDevice& device) : content_(c) {
    const LocaleText text;
    std::vector<Block> blocks;
    auto block = [&](double height, std::function<void(QPainter&, const QRectF&)> paint, bool keepWithNext = false) {
        Block b;
        b.height = height;
        b.paint = std::move(paint);
        b.keepWithNext = keepWithNext;
        blocks.push_back(std::move(b));
    };
    auto heading = [&](const QString& title) {
        block(24, [title](QPainter& p, const QRectF& r) {
            Text(p, QRectF(r.left(), r.top() + 6, r.width(), 14), title, Font(11, true), kAccent);
            p.setPen(QPen(kAccent, 0.8));
            p.drawLine(QPointF(r.left(), r.bottom() - 2), QPointF(r.right(), r.bottom() - 2));
        }, true);
    };
    auto note = [&](const QString& line, bool keepWithNext = false) {
        block(kRowHeight + 1, [line](QPainter& p, const QRectF& r) { Text(p, r, line, Font(8), kInk); }, keepWithNext);
    };
    auto gap = [&](double height) { block(height, [](QPainter&, const QRectF&) {}); };

    // A table: column titles and relative widths, then rows of cells. Rows that go onto a
    // new page bring the column titles with them.
    auto table = [&](const QString& title, const std::vector<std::pair<QString, double>>& columns,
                     const std::vector<std::vector<QString>>& rows) {
        auto widths = std::make_shared<std::vector<double>>();
        double total = 0;
        for (const auto& column : columns)
            total += column.second;
        for (const auto& column : columns)
            widths->push_back(column.second / total * kContentWidth);
        auto paintRow = [widths](QPainter& p, const QRectF& r, const std::vector<QString>& cells, bool head, bool stripe) {
            if (stripe)
                p.fillRect(r, kStripe);
            double x = r.left();
            for (std::size_t i = 0; i < cells.size() && i < widths->size(); ++i) {
                Text(p, QRectF(x + 3, r.top(), (*widths)[i] - 6, r.height()), cells[i], Font(head ? 7.5 : 8, head),
                     head ? kMuted : kInk);
                x += (*widths)[i];
            }
            if (head) {
                p.setPen(QPen(kRule, 0.6));
                p.drawLine(QPointF(r.left(), r.bottom()), QPointF(r.right(), r.bottom()));
            }
        };
        std::vector<QString> titles;
        for (const auto& column : columns)
            titles.push_back(column.first);
        Block header;
        header.height = kRowHeight + 2;
        header.paint = [paintRow, titles](QPainter& p, const QRectF& r) { paintRow(p, r, titles, true, false); };
        header.keepWithNext = true;
        blocks.push_back(header);
        // On a new page the rows go on under the section's name and the column titles.
        auto continued = std::make_shared<Block>();
        continued->height = 16 + header.height;
        continued->paint = [paintRow, titles, title](QPainter& p, const QRectF& r) {
            Text(p, QRectF(r.left(), r.top(), r.width(), 14), title + QStringLiteral(" (continued)"), Font(9, true), kAccent);
            paintRow(p, QRectF(r.left(), r.top() + 16, r.width(), r.height() - 16), titles, true, false);
        };
        for (std::size_t i = 0; i < rows.size(); ++i) {
            Block row;
            row.height = kRowHeight;
            row.paint = [paintRow, cells = rows[i], stripe = i % 2 == 1](QPainter& p, const QRectF& r) {
                paintRow(p, r, cells, false, stripe);
            };
            row.repeatHeader = continued;
            blocks.push_back(std::move(row));
        }
    };

    // -- summary
    heading(QStringLiteral("Summary"));
    {
        std::vector<std::vector<QString>> rows;
        auto figures = [&](const QString& what, const Figures& f, int decimals, std::function<QString(double)> extra) {
            if (f.count == 0)
                return;
            auto cell = [&](double v) { return text.Number(v, decimals) + (extra ? extra(v) : QString()); };
            rows.push_back({what, cell(f.average), cell(f.minimum), cell(f.maximum), QString::number(f.count)});
        };
        figures(QStringLiteral("Systolic pressure (mmHg)"), c.systolic, 0, nullptr);
        figures(QStringLiteral("Diastolic pressure (mmHg)"), c.diastolic, 0, nullptr);
        figures(QStringLiteral("Pulse (beats per minute)"), c.pulse, 0, nullptr);
        figures(QStringLiteral("Body temperature (\u00b0C)"), c.celsius, 1, [&](double v) {
            return QStringLiteral("  (") + text.Number(v * 9 / 5 + 32, 1) + QStringLiteral(" \u00b0F)");
        });
        if (!rows.empty())
            table(QStringLiteral("Summary"), {{QString(), 3.2}, {QStringLiteral("Average"), 2}, {QStringLiteral("Lowest"), 2},
                   {QStringLiteral("Highest"), 2}, {QStringLiteral("Count"), 1.4}},
                  rows);
        gap(5);
        if (c.systolic.count > 0)
            note(QStringLiteral("%1 of %2 blood-pressure readings are at or above the high band (%3/%4 mmHg), %5 %.")
                     .arg(c.readingsHigh)
                     .arg(c.systolic.count)
                     .arg(kHighSystolic)
                     .arg(kHighDiastolic)
                     .arg(text.Whole(100.0 * c.readingsHigh / c.systolic.count)));
        else
            note(QStringLiteral("No blood-pressure readings in this period."));
        if (c.celsius.count == 0)
            note(QStringLiteral("No temperature checks in this period."));
        note(QStringLiteral("%1 medication intakes and %2 doctor visits in this period.")
                 .arg(c.intakes.size())
                 .arg(c.visits.size()));
        if (!c.nextVisits.empty())
            note(QStringLiteral("Next planned visit: %1, %2.")
                     .arg(text.Moment(c.nextVisits.front().moment), Q(c.nextVisits.front().doctor)));
        if (c.unreadableMoments > 0)
            note(QStringLiteral("%1 readings or checks are left out: their dates do not read in this locale (%2).")
                     .arg(c.unreadableMoments)
                     .arg(QString::fromStdString(handheld::UserLocaleName())));
        gap(8);
    }

    // -- blood pressure
    heading(QStringLiteral("Blood pressure and pulse"));
    if (c.readings.empty()) {
        note(QStringLiteral("No blood-pressure readings in this period."));
    } else {
        block(16, [](QPainter& p, const QRectF& r) {
            double x = r.left() + 36, advance = 0;
            const double y = r.center().y();
            Swatch(p, x, y, kSystolic, true, QStringLiteral("systolic"), advance), x += advance;
            Swatch(p, x, y, kDiastolic, true, QStringLiteral("diastolic"), advance), x += advance;
            Swatch(p, x, y, kPulse, true, QStringLiteral("pulse"), advance), x += advance;
            Swatch(p, x, y, kNormalBand, false, QStringLiteral("normal: below 120/80"), advance), x += advance;
            Swatch(p, x, y, kHighBand, false, QStringLiteral("high: 140/90 and above"), advance);
        }, true);
        Series systolic{kSystolic, {}, {}}, diastolic{kDiastolic, {}, {}}, pulse{kPulse, {}, {}};
        std::vector<double> sys{kNormalSystolic - 20.0, kHighSystolic + 20.0}, dia{kNormalDiastolic - 20.0, kHighDiastolic + 10.0},
            pul{50.0, 100.0};
        for (const DiaryReading& r : c.readings) {
            systolic.points.emplace_back(r.moment.days, r.systolic), sys.push_back(r.systolic);
            diastolic.points.emplace_back(r.moment.days, r.diastolic), dia.push_back(r.diastolic);
            pulse.points.emplace_back(r.moment.days, r.pulse), pul.push_back(r.pulse);
        }
        const ReportPeriod period = c.period;
        const Axis sysAxis = AxisFor(sys, 20), diaAxis = AxisFor(dia, 10), pulAxis = AxisFor(pul, 20);
        block(350, [=](QPainter& p, const QRectF& r) {
            const QRectF inner = r.adjusted(36, 2, -8, -14);
            const double h = inner.height() - 24;
            Panel top{QRectF(inner.left(), inner.top(), inner.width(), h * 0.4), period, sysAxis,
                      QStringLiteral("Systolic (mmHg)"),
                      {{-1e9, kNormalSystolic, kNormalBand}, {kHighSystolic, 1e9, kHighBand}}, {}, {systolic}};
            Panel middle{QRectF(inner.left(), top.plot.bottom() + 12, inner.width(), h * 0.35), period, diaAxis,
                         QStringLiteral("Diastolic (mmHg)"),
                         {{-1e9, kNormalDiastolic, kNormalBand}, {kHighDiastolic, 1e9, kHighBand}}, {}, {diastolic}};
            Panel bottom{QRectF(inner.left(), middle.plot.bottom() + 12, inner.width(), h * 0.25), period, pulAxis,
                         QStringLiteral("Pulse (beats per minute)"), {}, {}, {pulse}};
            bottom.dayLabels = true;
            top.Paint(p, LocaleText());
            middle.Paint(p, LocaleText());
            bottom.Paint(p, LocaleText());
        });
        gap(10);
    }

    // -- temperature
    heading(QStringLiteral("Body temperature"));
    if (c.temperatures.empty()) {
        note(QStringLiteral("No temperature checks in this period."));
    } else {
        block(16, [](QPainter& p, const QRectF& r) {
            double x = r.left() + 36, advance = 0;
            const double y = r.center().y();
            Swatch(p, x, y, kTemperature, true, QStringLiteral("taken in \u00b0C"), advance), x += advance;
            p.save();
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(QPen(kTemperature, 0.8));
            p.setBrush(Qt::white);
            p.drawEllipse(QPointF(x + 6, y), 1.9, 1.9);
            p.restore();
            Text(p, QRectF(x + 15, y - 5, 200, 10),
                 QStringLiteral("taken in \u00b0F, shown in \u00b0C (the right scale gives \u00b0F)"), Font(7), kInk);
            x += 230;
            Swatch(p, x, y, kNormalBand, false, QStringLiteral("usual: 36.1 to 37.2 \u00b0C"), advance);
        }, true);
        Series series{kTemperature, {}, {}};
        std::vector<double> values{36.0, 38.5};
        for (const DiaryTemperature& t : c.temperatures) {
            series.points.emplace_back(t.moment.days, t.celsiusValue);
            series.hollow.push_back(!t.celsius);
            values.push_back(t.celsiusValue);
        }
        const ReportPeriod period = c.period;
        const Axis axis = AxisFor(values, 0.5, 1);
        block(190, [=](QPainter& p, const QRectF& r) {
            const LocaleText locale;
            Panel panel{r.adjusted(36, 2, -38, -14), period, axis, QStringLiteral("\u00b0C"),
                        {{36.1, 37.2, kNormalBand}}, {{38.0, QStringLiteral("fever: 38 \u00b0C (100.4 \u00b0F)")}},
                        {series}};
            panel.rightLabel = [locale](double celsius) {
                return locale.Number(celsius * 9 / 5 + 32, 1) + QStringLiteral(" \u00b0F");
            };
            panel.dayLabels = true;
            panel.Paint(p, locale);
        });
        gap(10);
    }

    // -- medication
    heading(QStringLiteral("Medication taken"));
    if (c.intakes.empty()) {
        note(QStringLiteral("No medication intakes in this period."));
    } else {
        for (const auto& total : c.medicationTotals)
            note(QStringLiteral("%1: %2 intakes, %3 %4 in all")
                     .arg(Q(total.medication))
                     .arg(total.intakes)
                     .arg(text.Number(total.amount, 2), Q(total.measure))
                     .trimmed());
        gap(4);
        std::vector<std::vector<QString>> rows;
        for (const DiaryIntake& i : c.intakes)
            rows.push_back({text.Day(i.moment.days), text.Time(i.moment), Q(i.medication),
                            text.Number(i.amount, 2) + QLatin1Char(' ') + Q(i.measure)});
        table(QStringLiteral("Medication taken"), {{QStringLiteral("Date"), 2}, {QStringLiteral("Time"), 1.4}, {QStringLiteral("Medication"), 4},
               {QStringLiteral("Quantity"), 2.6}},
              rows);
    }
    gap(10);

    // -- visits
    auto visitRows = [&](const std::vector<DiaryVisit>& visits) {
        std::vector<std::vector<QString>> rows;
        for (const DiaryVisit& v : visits) {
            QString notes = Q(v.notes);
            notes.replace(QStringLiteral("\r\n"), QStringLiteral(" / ")).replace(QLatin1Char('\n'), QStringLiteral(" / "));
            rows.push_back({text.Moment(v.moment), Q(v.doctor), Q(v.phone), notes});
        }
        return rows;
    };
    const std::vector<std::pair<QString, double>> visitColumns = {
        {QStringLiteral("Date and time"), 2.6}, {QStringLiteral("Doctor"), 2.6}, {QStringLiteral("Phone"), 2}, {QStringLiteral("Notes"), 4}};
    heading(QStringLiteral("Doctor visits in this period"));
    if (c.visits.empty())
        note(QStringLiteral("No doctor visits in this period."));
    else
        table(QStringLiteral("Doctor visits in this period"), visitColumns, visitRows(c.visits));
    gap(10);
    heading(QStringLiteral("Next planned visits"));
    if (c.nextVisits.empty())
        note(QStringLiteral("No visits are planned."));
    else
        table(QStringLiteral("Next planned visits"), visitColumns, visitRows(c.nextVisits));

    (void)device;
    Flow(std::move(blocks));
}

void ReportPages::Flow(std::vector<Block> blocks) {
    std::vector<BlockPtr> all;
    for (Block& b : blocks)
        all.push_back(std::make_shared<Block>(std::move(b)));
    pages_.emplace_back();
    double y = kContentTop;
    auto newPage = [&] {
        pages_.emplace_back();
        y = kContentTop;
    };
    for (std::size_t i = 0; i < all.size(); ++i) {
        const BlockPtr& b = all[i];
        // A heading, and a table's column titles, go with what follows them.
        double need = b->height;
        for (std::size_t j = i; j + 1 < all.size() && all[j]->keepWithNext; ++j)
            need += all[j + 1]->height;
        if (y + need > kContentBottom && y > kContentTop) {
            newPage();
            if (b->repeatHeader) {
                pages_.back().push_back({b->repeatHeader, QRectF(kMargin, y, kContentWidth, b->repeatHeader->height)});
                y += b->repeatHeader->height;
            }
        }
        pages_.back().push_back({b, QRectF(kMargin, y, kContentWidth, b->height)});
        y += b->height;
    }
}

void ReportPages::Paint(QPainter& p, int page) const {
    const LocaleText text;
    p.save();
    p.setRenderHint(QPainter::TextAntialiasing);
    // Every page names the report, its period and its number.
    Text(p, QRectF(kMargin, 30, kContentWidth, 18), QStringLiteral("Health diary \u2014 report for the doctor"),
         Font(13, true), kInk);
    Text(p, QRectF(kMargin, 30, kContentWidth, 18),
         QStringLiteral("Period: %1 \u2013 %2").arg(text.Day(content_.period.firstDay), text.Day(content_.period.lastDay)),
         Font(9, true), kInk, Qt::AlignRight | Qt::AlignVCenter);
    p.setPen(QPen(kInk, 1.0));
    p.drawLine(QPointF(kMargin, 54), QPointF(kPageWidth - kMargin, 54));

    for (const Placed& placed : pages_.at(static_cast<std::size_t>(page))) {
        p.save();
        placed.block->paint(p, placed.rect);
        p.restore();
    }

    const double footer = kPageHeight - 34;
    p.setPen(QPen(kRule, 0.6));
    p.drawLine(QPointF(kMargin, footer - 4), QPointF(kPageWidth - kMargin, footer - 4));
    Text(p, QRectF(kMargin, footer, kContentWidth, 12),
         QStringLiteral("Heronway \u00b7 made %1").arg(text.Moment(content_.printed)), Font(7), kMuted);
    Text(p, QRectF(kMargin, footer, kContentWidth, 12), QStringLiteral("Page %1 of %2").arg(page + 1).arg(PageCount()),
         Font(7), kMuted, Qt::AlignRight | Qt::AlignVCenter);
    p.restore();
}
