/*
 * Lays out a doctor's report as a list of page blocks and paints it one page at a time. The
 * constructor walks the ReportContent in section order: summary, blood pressure and pulse,
 * temperature, medication, past and next visits. It turns each heading, note, table row and chart
 * into a PageBlock with a height and a paint closure, then hands the list to FlowBlocks, which
 * places them onto pages. Paint draws the running header and footer for one page and then calls
 * the paint closure of each block placed there. The closures copy what they draw, so they stay
 * valid after the constructor returns.
 */
#include "ReportPages.h"

#include <QPainter>
#include <QPen>
#include <QRectF>
#include <QString>

#include <algorithm>
#include <cmath>
#include <memory>

#include "LocaleText.h"
#include "PageFlow.h"
#include "ReportChart.h"
#include "ReportStyle.h"
#include "platform/ole/DateTime.h"

namespace {

// Page geometry, in points.
constexpr double kMargin = 42;
// Below the rule that Paint draws at 54 under the page title.
constexpr double kContentTop = 78;
// Leaves room for the footer, which Paint draws from 34 above the page's bottom, with its rule 4
// higher.
constexpr double kContentBottom = kPageHeight - 48;
constexpr double kContentWidth = kPageWidth - 2 * kMargin;
constexpr double kRowHeight = 13.5;
// Values not drawn listed under a chart; the rest are counted.
constexpr std::size_t kNotDrawnListed = 8;
// A visit's notes fill one cell of one line: more than this is never seen, and only costs
// the shaping of text that is cut away.
constexpr qsizetype kNotesShown = 300;

// "1 intake", "2 intakes".
QString Counted(std::size_t n, const char* one, const char* many) {
    // Zero takes the plural, as in "0 intakes".
    return QString::number(n) + QLatin1Char(' ') + QLatin1String(n == 1 ? one : many);
}

// "28 tablets", or "28" for a medication with no measure.
QString WithMeasure(const QString& amount, const std::u16string& measure) {
    return measure.empty() ? amount : amount + QLatin1Char(' ') + Q(measure);
}

// A temperature carries no unit and two decimals, because the stored value may be in either scale.
QString ValueText(const LocaleText& text, const ValueNotDrawn& v) {
    switch (v.what) {
    case Charted::systolic: return QStringLiteral("systolic ") + text.Number(v.value, 0) + QStringLiteral(" mmHg");
    case Charted::diastolic: return QStringLiteral("diastolic ") + text.Number(v.value, 0) + QStringLiteral(" mmHg");
    case Charted::pulse: return QStringLiteral("pulse ") + text.Number(v.value, 0);
    case Charted::temperature: return QStringLiteral("temperature ") + text.Number(v.value, 2);
    }
    return {};
}

}  // namespace

ReportPages::~ReportPages() = default;
int ReportPages::PageCount() const { return static_cast<int>(pages_.size()); }

ReportPages::ReportPages(const ReportContent& c) : content_(c) {
    // Used only to format strings while the blocks are built. The chart closures make their own
    // LocaleText when they paint.
    const LocaleText text;
    std::vector<PageBlock> blocks;
    // Blocks are placed in the order they are added, so the order of calls below is the order on
    // the pages.
    auto block = [&](double height, std::function<void(QPainter&, const QRectF&)> paint, bool keepWithNext = false) {
        PageBlock b;
        b.height = height;
        b.paint = std::move(paint);
        b.keepWithNext = keepWithNext;
        blocks.push_back(std::move(b));
    };
    auto heading = [&](const QString& title) {
        // Marked to stay with the next block, so a heading is not left alone at the foot of a
        // page.
        block(24, [title](QPainter& p, const QRectF& r) {
            DrawText(p, QRectF(r.left(), r.top() + 6, r.width(), 14), title, ReportFont(11, true), kAccent);
            p.setPen(QPen(kAccent, 0.8));
            p.drawLine(QPointF(r.left(), r.bottom() - 2), QPointF(r.right(), r.bottom() - 2));
        }, true);
    };
    auto note = [&](const QString& line, bool keepWithNext = false) {
        block(kRowHeight + 1, [line](QPainter& p, const QRectF& r) { DrawText(p, r, line, ReportFont(8), kInk); }, keepWithNext);
    };
    auto gap = [&](double height) { block(height, [](QPainter&, const QRectF&) {}); };
    // Under a chart: the period's values of these kinds that no chart shows, a few by name.
    auto notDrawn = [&](std::initializer_list<Charted> kinds) {
        // Pointers into c.notDrawn are used only during this call, because the strings are built
        // at once. The list keeps the time order of c.notDrawn.
        std::vector<const ValueNotDrawn*> listed;
        for (const ValueNotDrawn& v : c.notDrawn)
            if (std::find(kinds.begin(), kinds.end(), v.what) != kinds.end())
                listed.push_back(&v);
        if (listed.empty())
            return;
        gap(4);
        note(QStringLiteral("Values not drawn (outside what the entry screens accept):"), true);
        // For example, 11 such values give 8 named lines and then "and 3 more".
        for (std::size_t i = 0; i < listed.size() && i < kNotDrawnListed; ++i)
            note(QStringLiteral("      ") + text.Moment(listed[i]->moment) + QStringLiteral("   ")
                 + ValueText(text, *listed[i]));
        if (listed.size() > kNotDrawnListed)
            note(QStringLiteral("      and %1 more").arg(listed.size() - kNotDrawnListed));
    };

    // A table: column titles and relative widths, then rows of cells. Rows that go onto a
    // new page bring the column titles with them.
    auto table = [&](const QString& title, const std::vector<std::pair<QString, double>>& columns,
                     const std::vector<std::vector<QString>>& rows) {
        // Shared through a pointer so every row closure uses one vector of widths instead of
        // copying it.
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
            // A row with more cells than columns drops the extra cells.
            for (std::size_t i = 0; i < cells.size() && i < widths->size(); ++i) {
                DrawText(p, QRectF(x + 3, r.top(), (*widths)[i] - 6, r.height()), cells[i], ReportFont(head ? 7.5 : 8, head),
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
        PageBlock header;
        header.height = kRowHeight + 2;
        header.paint = [paintRow, titles](QPainter& p, const QRectF& r) { paintRow(p, r, titles, true, false); };
        // Keeps the column titles from ending a page without a row under them.
        header.keepWithNext = true;
        blocks.push_back(header);
        // On a new page the rows go on under the section's name and the column titles.
        auto continued = std::make_shared<PageBlock>();
        continued->height = 16 + header.height;
        continued->paint = [paintRow, titles, title](QPainter& p, const QRectF& r) {
            DrawText(p, QRectF(r.left(), r.top(), r.width(), 14), title + QStringLiteral(" (continued)"), ReportFont(9, true), kAccent);
            paintRow(p, QRectF(r.left(), r.top() + 16, r.width(), r.height() - 16), titles, true, false);
        };
        for (std::size_t i = 0; i < rows.size(); ++i) {
            PageBlock row;
            row.height = kRowHeight;
            // The cells are copied into the closure. Rows with an odd index, that is the second,
            // fourth and so on, get the stripe.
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
        // A kind with no values on the chart gets no row rather than a row of zeros.
        auto figures = [&](const QString& what, const Figures& f, int decimals, std::function<QString(double)> extra) {
            if (f.count == 0)
                return;
            // For temperature the extra text appends Fahrenheit, so 37.0 °C becomes "37.0 (98.6
            // °F)".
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
        // For example, 3 high of 12 compared prints 25 %. When readings exist but none has both
        // pressures on the chart, nothing is said here.
        if (c.readingsCompared > 0)
            note(QStringLiteral("%1 of %2 at or above the high band (%3/%4 mmHg), %5 %.")
                     .arg(c.readingsHigh)
                     .arg(Counted(c.readingsCompared, "blood-pressure reading is", "blood-pressure readings are"))
                     .arg(kHighSystolic)
                     .arg(kHighDiastolic)
                     .arg(text.Whole(100.0 * c.readingsHigh / c.readingsCompared)));
        else if (c.readings.empty())
            note(QStringLiteral("No blood-pressure readings in this period."));
        if (c.temperatures.empty())
            note(QStringLiteral("No temperature checks in this period."));
        note(QStringLiteral("%1 and %2 in this period.")
                 .arg(Counted(c.intakes.size(), "medication intake", "medication intakes"),
                      Counted(c.visits.size(), "doctor visit", "doctor visits")));
        if (!c.notDrawn.empty())
            note(c.notDrawn.size() == 1
                     ? QStringLiteral("1 value outside what the entry screens accept is left out of these figures "
                                      "and the charts; it is named under its chart.")
                     : QStringLiteral("%1 values outside what the entry screens accept are left out of these "
                                      "figures and the charts; they are named under the charts.")
                           .arg(c.notDrawn.size()));
        // nextVisits is sorted, so the front is the soonest.
        if (!c.nextVisits.empty())
            note(QStringLiteral("Next planned visit: %1, %2.")
                     .arg(text.Moment(c.nextVisits.front().moment), Q(c.nextVisits.front().doctor)));
        if (c.unreadableMoments > 0)
            note(QStringLiteral("%1 left out: %2 in this locale (%3).")
                     .arg(Counted(c.unreadableMoments, "reading or check is", "readings or checks are"),
                          c.unreadableMoments == 1 ? QStringLiteral("its date does not read")
                                                   : QStringLiteral("their dates do not read"),
                          QString::fromStdString(handheld::UserLocaleName())));
        gap(8);
    }

    // -- blood pressure
    heading(QStringLiteral("Blood pressure and pulse"));
    if (c.readings.empty()) {
        note(QStringLiteral("No blood-pressure readings in this period."));
    } else {
        // The legend starts 36 points in, the same inset the charts leave for their value scale.
        // Each DrawLegendEntry returns its width, so the entries follow on.
        block(16, [](QPainter& p, const QRectF& r) {
            double x = r.left() + 36;
            const double y = r.center().y();
            x += DrawLegendEntry(p, x, y, kSystolicColour, true, QStringLiteral("systolic"));
            x += DrawLegendEntry(p, x, y, kDiastolicColour, true, QStringLiteral("diastolic"));
            x += DrawLegendEntry(p, x, y, kPulseColour, true, QStringLiteral("pulse"));
            x += DrawLegendEntry(p, x, y, kNormalBand, false, QStringLiteral("normal: below 120/80"));
            DrawLegendEntry(p, x, y, kHighBand, false, QStringLiteral("high: 140/90 and above"));
        }, true);
        ChartSeries systolic{kSystolicColour, {}, {}}, diastolic{kDiastolicColour, {}, {}}, pulse{kPulseColour, {}, {}};
        // These fixed values (100 and 160 systolic, 60 and 100 diastolic, 50 and 100 pulse) go
        // into AxisFor together with the readings.
        std::vector<double> sys{kNormalSystolic - 20.0, kHighSystolic + 20.0}, dia{kNormalDiastolic - 20.0, kHighDiastolic + 10.0},
            pul{50.0, 100.0};
        auto add = [](ChartSeries& series, std::vector<double>& values, Charted what, const DateTime& moment,
                      int value) {
            // The same OnChart test as BuildReportContent, so a value left off here is the one
            // listed by notDrawn below the chart.
            if (OnChart(what, value))
                series.points.emplace_back(moment.TimelineDays(), value), values.push_back(value);
        };
        for (const DiaryReading& r : c.readings) {
            add(systolic, sys, Charted::systolic, r.moment, r.systolic);
            add(diastolic, dia, Charted::diastolic, r.moment, r.diastolic);
            add(pulse, pul, Charted::pulse, r.moment, r.pulse);
        }
        const ReportPeriod period = c.period;
        const ChartAxis sysAxis = AxisFor(sys, 20), diaAxis = AxisFor(dia, 10), pulAxis = AxisFor(pul, 20);
        // Captures by value, so the series, axes and period are copies held by the closure. The
        // 36-point left inset leaves room for the value scale and the 14-point bottom inset for
        // the dates.
        block(350, [=](QPainter& p, const QRectF& r) {
            const QRectF inner = r.adjusted(36, 2, -8, -14);
            // Takes out the two 12-point gaps between panels. At a block height of 350, inner is
            // 334 and h is 310, so the panels are 124, 108.5 and 77.5 points high.
            const double h = inner.height() - 24;
            const ChartPanel top{.plot = QRectF(inner.left(), inner.top(), inner.width(), h * 0.4),
                                 .period = period,
                                 .axis = sysAxis,
                                 .title = QStringLiteral("Systolic (mmHg)"),
                                 .bands = {{-1e9, kNormalSystolic, kNormalBand}, {kHighSystolic, 1e9, kHighBand}},
                                 .series = {systolic}};
            const ChartPanel middle{.plot = QRectF(inner.left(), top.plot.bottom() + 12, inner.width(), h * 0.35),
                                    .period = period,
                                    .axis = diaAxis,
                                    .title = QStringLiteral("Diastolic (mmHg)"),
                                    .bands = {{-1e9, kNormalDiastolic, kNormalBand}, {kHighDiastolic, 1e9, kHighBand}},
                                    .series = {diastolic}};
            // Only the lowest panel has date labels, so the three panels share one row of dates.
            const ChartPanel bottom{.plot = QRectF(inner.left(), middle.plot.bottom() + 12, inner.width(), h * 0.25),
                                    .period = period,
                                    .axis = pulAxis,
                                    .title = QStringLiteral("Pulse (beats per minute)"),
                                    .series = {pulse},
                                    .dayLabels = true};
            const LocaleText text;
            top.Paint(p, text);
            middle.Paint(p, text);
            bottom.Paint(p, text);
        });
        notDrawn({Charted::systolic, Charted::diastolic, Charted::pulse});
        gap(10);
    }

    // -- temperature
    heading(QStringLiteral("Body temperature"));
    if (c.temperatures.empty()) {
        note(QStringLiteral("No temperature checks in this period."));
    } else {
        block(16, [](QPainter& p, const QRectF& r) {
            double x = r.left() + 36;
            const double y = r.center().y();
            x += DrawLegendEntry(p, x, y, kTemperatureColour, true, QStringLiteral("taken in \u00b0C"));
            // A hollow dot for checks taken in Fahrenheit, matching the hollow chart points. save
            // and restore keep the pen and brush from reaching the text that follows.
            p.save();
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(QPen(kTemperatureColour, 0.8));
            p.setBrush(Qt::white);
            p.drawEllipse(QPointF(x + 6, y), 1.9, 1.9);
            p.restore();
            DrawText(p, QRectF(x + 15, y - 5, 200, 10),
                 QStringLiteral("taken in \u00b0F, shown in \u00b0C (the right scale gives \u00b0F)"), ReportFont(7), kInk);
            // A fixed step past the hollow dot's 15-point offset and the 200-point text box,
            // because DrawText returns no width here.
            x += 230;
            DrawLegendEntry(p, x, y, kNormalBand, false, QStringLiteral("usual: 36.1 to 37.2 \u00b0C"));
        }, true);
        ChartSeries series{kTemperatureColour, {}, {}};
        std::vector<double> values{36.0, 38.5};
        for (const DiaryTemperature& t : c.temperatures) {
            // Tested in the stored scale, then plotted in Celsius. hollow is pushed together with
            // each point, so its indices match the points.
            if (!OnChart(Charted::temperature, t.value))
                continue;
            series.points.emplace_back(t.moment.TimelineDays(), t.celsiusValue);
            series.hollow.push_back(!t.celsius);
            values.push_back(t.celsiusValue);
        }
        const ReportPeriod period = c.period;
        const ChartAxis axis = AxisFor(values, 0.5, 1);
        block(190, [=](QPainter& p, const QRectF& r) {
            const LocaleText locale;
            // The 38-point right inset leaves room for the Fahrenheit scale that rightLabel draws.
            // For example, 37 °C is labelled 98.6 °F.
            const ChartPanel panel{
                .plot = r.adjusted(36, 2, -38, -14),
                .period = period,
                .axis = axis,
                .title = QStringLiteral("\u00b0C"),
                .bands = {{36.1, 37.2, kNormalBand}},
                .referenceLines = {{38.0, QStringLiteral("fever: 38 \u00b0C (100.4 \u00b0F)")}},
                .series = {series},
                .rightLabel = [locale](double celsius) {
                    return locale.Number(celsius * 9 / 5 + 32, 1) + QStringLiteral(" \u00b0F");
                },
                .dayLabels = true};
            panel.Paint(p, locale);
        });
        notDrawn({Charted::temperature});
        gap(10);
    }

    // -- medication
    heading(QStringLiteral("Medication taken"));
    if (c.intakes.empty()) {
        note(QStringLiteral("No medication intakes in this period."));
    } else {
        // Totals come in order of first intake.
        for (const auto& total : c.medicationTotals)
            note(QStringLiteral("%1: %2, %3 in all")
                     .arg(Q(total.medication), Counted(total.intakes, "intake", "intakes"),
                          WithMeasure(text.Amount(total.amount), total.measure)));
        gap(4);
        std::vector<std::vector<QString>> rows;
        for (const DiaryIntake& i : c.intakes)
            rows.push_back({text.Day(i.moment.days), text.Time(i.moment), Q(i.medication),
                            WithMeasure(text.Amount(i.amount), i.measure)});
        table(QStringLiteral("Medication taken"), {{QStringLiteral("Date"), 2}, {QStringLiteral("Time"), 1.4}, {QStringLiteral("Medication"), 4},
               {QStringLiteral("Quantity"), 2.6}},
              rows);
    }
    gap(10);

    // -- visits
    auto visitRows = [&](const std::vector<DiaryVisit>& visits) {
        std::vector<std::vector<QString>> rows;
        for (const DiaryVisit& v : visits) {
            // Cut to kNotesShown before conversion. "\r\n" is replaced first: replacing "\n" first
            // would leave a stray "\r" before each " / ".
            QString notes = Q(v.notes.substr(0, kNotesShown));
            notes.replace(QStringLiteral("\r\n"), QStringLiteral(" / ")).replace(QLatin1Char('\n'), QStringLiteral(" / "));
            rows.push_back({text.Moment(v.moment), Q(v.doctor), Q(v.phone), notes});
        }
        return rows;
    };
    // Shared by the past and next visit tables, so both have the same columns.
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

    // The block list is discarded after this; pages_ holds the placed blocks that Paint uses.
    pages_ = FlowBlocks(blocks, kMargin, kContentWidth, kContentTop, kContentBottom);
}

// page counts from 0 and the footer shows it from 1. pages_.at throws std::out_of_range for a page
// outside 0 to PageCount() - 1.
void ReportPages::Paint(QPainter& p, int page) const {
    const LocaleText text;
    p.save();
    p.setRenderHint(QPainter::TextAntialiasing);
    // Every page names the report, its period and its number.
    DrawText(p, QRectF(kMargin, 30, kContentWidth, 18), QStringLiteral("Health diary \u2014 report for the doctor"),
         ReportFont(13, true), kInk);
    // Shares the title's rectangle but aligns right, so title and period sit on one line.
    DrawText(p, QRectF(kMargin, 30, kContentWidth, 18),
         QStringLiteral("Period: %1 \u2013 %2").arg(text.Day(content_.period.firstDay), text.Day(content_.period.lastDay)),
         ReportFont(9, true), kInk, Qt::AlignRight | Qt::AlignVCenter);
    p.setPen(QPen(kInk, 1.0));
    p.drawLine(QPointF(kMargin, 54), QPointF(kPageWidth - kMargin, 54));

    for (const PlacedBlock& placed : pages_.at(static_cast<std::size_t>(page))) {
        // Each block paints between save and restore, so a pen or font it sets does not carry into
        // the next block or the footer.
        p.save();
        placed.block->paint(p, placed.rect);
        p.restore();
    }

    const double footer = kPageHeight - 34;
    p.setPen(QPen(kRule, 0.6));
    p.drawLine(QPointF(kMargin, footer - 4), QPointF(kPageWidth - kMargin, footer - 4));
    DrawText(p, QRectF(kMargin, footer, kContentWidth, 12),
         QStringLiteral("Heronway \u00b7 made %1").arg(text.Moment(content_.printed)), ReportFont(7), kMuted);
    DrawText(p, QRectF(kMargin, footer, kContentWidth, 12), QStringLiteral("Page %1 of %2").arg(page + 1).arg(PageCount()),
         ReportFont(7), kMuted, Qt::AlignRight | Qt::AlignVCenter);
    p.restore();
}
