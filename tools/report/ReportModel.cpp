/*
 * Turns a diary into the content of a doctor's report, before anything is drawn. MakePeriod reads
 * the --from and --to dates into a ReportPeriod, and BuildReportContent then copies the diary rows
 * that fall in that period, sorted by moment. It splits visits into past and still to come, and
 * sets aside values that fail OnChart into notDrawn instead of the figures. It also counts high
 * readings and sums intakes per medication.
 */
#include "ReportModel.h"

#include <algorithm>
#include <cmath>
#include <regex>
#include <unordered_map>

namespace {

// The sort is stable, so rows with the same moment keep their input order. BuildReportContent
// relies on this for the systolic, diastolic and pulse entries of one reading in notDrawn.
template <class T> void SortByMoment(std::vector<T>& rows) {
    std::stable_sort(rows.begin(), rows.end(),
                     [](const T& a, const T& b) { return a.moment.TimelineDays() < b.moment.TimelineDays(); });
}

// Copies rather than filters in place, and sorts after filtering, so the diary's own row order
// does not matter.
template <class T> std::vector<T> InPeriod(const std::vector<T>& rows, const ReportPeriod& period) {
    std::vector<T> kept;
    for (const T& row : rows)
        if (period.Holds(row.moment))
            kept.push_back(row);
    SortByMoment(kept);
    return kept;
}

}  // namespace

bool OnChart(Charted what, double value) {
    switch (what) {
    case Charted::systolic: return kSystolicRange.Holds(value);
    case Charted::diastolic: return kDiastolicRange.Holds(value);
    case Charted::pulse: return kPulseRange.Holds(value);
    // A temperature is stored in the scale it was taken in, so it is on the chart if it fits
    // either the Celsius or the Fahrenheit range.
    case Charted::temperature: return kCelsiusRange.Holds(value) || kFahrenheitRange.Holds(value);
    }
    // Reached only for a value outside the four enumerators.
    return false;
}

std::optional<int> ParseDay(const std::string& text) {
    static const std::regex form(R"((\d{4})-(\d{2})-(\d{2}))");
    std::smatch m;
    // regex_match needs the whole text to match, so "2024-01-05 " or "24-1-5" is refused here.
    if (!std::regex_match(text, m, form))
        return std::nullopt;
    const DateTime day = DateTime::FromParts(std::stoi(m[1]), std::stoi(m[2]), std::stoi(m[3]), 0, 0, 0);
    // Digits that match the form can still name no date, such as month 13; FromParts reports that
    // through its status.
    if (day.status != DateTime::valid)
        return std::nullopt;
    // Rounds rather than truncates, so a day count stored as a double a hair below a whole number
    // still gives that day.
    return static_cast<int>(std::lround(day.days));
}

bool MakePeriod(const std::string& from, const std::string& to, int today, ReportPeriod& period, std::string& error) {
    // The end is read first because the default start is counted back from it. For example, today
    // 45000 with both dates empty gives the period 44973 to 45000, 28 days with both ends
    // included.
    const std::optional<int> last = to.empty() ? std::optional<int>(today) : ParseDay(to);
    if (!last)
        return error = "--to wants a date YYYY-MM-DD, not \"" + to + "\"", false;
    const std::optional<int> first = from.empty() ? std::optional<int>(*last - 27) : ParseDay(from);
    if (!first)
        return error = "--from wants a date YYYY-MM-DD, not \"" + from + "\"", false;
    if (*first > *last)
        return error = "the period ends (" + to + ") before it starts (" + from + ")", false;
    period = {*first, *last};
    return true;
}

Figures FiguresOf(const std::vector<double>& values) {
    Figures f;
    f.count = static_cast<int>(values.size());
    // With no values the count is 0 and the other figures stay 0, so callers check count before
    // showing them.
    if (values.empty())
        return f;
    f.minimum = *std::min_element(values.begin(), values.end());
    f.maximum = *std::max_element(values.begin(), values.end());
    double sum = 0;
    for (double v : values)
        sum += v;
    // For example, {120, 130, 140} gives average 130, lowest 120 and highest 140.
    f.average = sum / values.size();
    return f;
}

ReportContent BuildReportContent(const Diary& diary, const ReportPeriod& period, const DateTime& at) {
    ReportContent c;
    c.period = period;
    c.printed = at;
    c.unreadableMoments = diary.unreadableMoments;
    c.readings = InPeriod(diary.readings, period);
    c.temperatures = InPeriod(diary.temperatures, period);
    c.intakes = InPeriod(diary.intakes, period);

    // What happened in the period, and what is still to come from now on.
    const double now = at.TimelineDays();
    // A visit later today falls in the period but not before now, so it goes only to nextVisits.
    for (const DiaryVisit& v : InPeriod(diary.visits, period))
        if (v.moment.TimelineDays() < now)
            c.visits.push_back(v);
    // Next visits are taken from the whole diary, not only the period, so a visit after the
    // period's end still shows.
    for (const DiaryVisit& v : diary.visits)
        if (v.moment.TimelineDays() >= now)
            c.nextVisits.push_back(v);
    SortByMoment(c.nextVisits);
    if (c.nextVisits.size() > kNextVisitsShown)
        c.nextVisits.resize(kNextVisitsShown);

    std::vector<double> systolic, diastolic, pulse, celsius;
    auto take = [&](const DateTime& moment, Charted what, double value, std::vector<double>& kept) {
        if (OnChart(what, value))
            kept.push_back(value);
        else
            c.notDrawn.push_back({moment, what, value});
    };
    // Readings and checks one after the other: the values not drawn are put in time order below.
    for (const DiaryReading& r : c.readings) {
        take(r.moment, Charted::systolic, r.systolic, systolic);
        take(r.moment, Charted::diastolic, r.diastolic, diastolic);
        take(r.moment, Charted::pulse, r.pulse, pulse);
        // Only readings with both pressures on the chart are judged. One at or above either high
        // threshold counts once, for example 150/85 or 130/95.
        if (OnChart(Charted::systolic, r.systolic) && OnChart(Charted::diastolic, r.diastolic)) {
            ++c.readingsCompared;
            if (r.systolic >= kHighSystolic || r.diastolic >= kHighDiastolic)
                ++c.readingsHigh;
        }
    }
    for (const DiaryTemperature& t : c.temperatures) {
        // The range test uses the value in its own scale, while the figures take its Celsius form,
        // so Celsius and Fahrenheit checks average together.
        if (OnChart(Charted::temperature, t.value))
            celsius.push_back(t.celsiusValue);
        else
            c.notDrawn.push_back({t.moment, Charted::temperature, t.value});
    }
    // Readings were added before temperatures, so the list is re-sorted to give one time order
    // across both.
    SortByMoment(c.notDrawn);
    c.systolic = FiguresOf(systolic);
    c.diastolic = FiguresOf(diastolic);
    c.pulse = FiguresOf(pulse);
    c.celsius = FiguresOf(celsius);

    std::unordered_map<std::u16string, std::size_t> totalOf;  // a medication's place in the totals
    for (const DiaryIntake& i : c.intakes) {
        // try_emplace stores the index the new total will get. A medication seen again finds its
        // earlier index, and its first intake's measure stays the total's measure.
        const auto [at, added] = totalOf.try_emplace(i.medication, c.medicationTotals.size());
        if (added)
            c.medicationTotals.push_back({i.medication, i.measure, 0, 0.0});
        ReportContent::MedicationTotal& total = c.medicationTotals[at->second];
        ++total.intakes;
        total.amount += i.amount;
    }
    return c;
}
