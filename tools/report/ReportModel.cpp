#include "ReportModel.h"

#include <algorithm>
#include <cmath>
#include <regex>

namespace {

template <class T> void SortByMoment(std::vector<T>& rows) {
    std::stable_sort(rows.begin(), rows.end(), [](const T& a, const T& b) { return a.moment.days < b.moment.days; });
}

template <class T> std::vector<T> InPeriod(const std::vector<T>& rows, const ReportPeriod& period) {
    std::vector<T> kept;
    for (const T& row : rows)
        if (period.Holds(row.moment))
            kept.push_back(row);
    SortByMoment(kept);
    return kept;
}

}  // namespace

std::optional<int> ParseDay(const std::string& text) {
    static const std::regex form(R"((\d{4})-(\d{2})-(\d{2}))");
    std::smatch m;
    if (!std::regex_match(text, m, form))
        return std::nullopt;
    const DateTime day = DateTime::FromParts(std::stoi(m[1]), std::stoi(m[2]), std::stoi(m[3]), 0, 0, 0);
    if (day.status != DateTime::valid)
        return std::nullopt;
    return static_cast<int>(std::lround(day.days));
}

bool MakePeriod(const std::string& from, const std::string& to, int today, ReportPeriod& period, std::string& error) {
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
    if (values.empty())
        return f;
    f.minimum = *std::min_element(values.begin(), values.end());
    f.maximum = *std::max_element(values.begin(), values.end());
    double sum = 0;
    for (double v : values)
        sum += v;
    f.average = sum / values.size();
    return f;
}

ReportContent BuildReportContent(const Diary& diary, const ReportPeriod& period, const DateTime& now) {
    ReportContent c;
    c.period = period;
    c.printed = now;
    c.unreadableMoments = diary.unreadableMoments;
    c.readings = InPeriod(diary.readings, period);
    c.temperatures = InPeriod(diary.temperatures, period);
    c.intakes = InPeriod(diary.intakes, period);
    c.visits = InPeriod(diary.visits, period);

    std::vector<DiaryVisit> later;
    const double after = std::max(period.End(), now.days);
    for (const DiaryVisit& v : diary.visits)
        if (v.moment.days >= after)
            later.push_back(v);
    SortByMoment(later);
    if (later.size() > kNextVisitsShown)
        later.resize(kNextVisitsShown);
    c.nextVisits = later;

    std::vector<double> systolic, diastolic, pulse, celsius;
    for (const DiaryReading& r : c.readings) {
        systolic.push_back(r.systolic);
        diastolic.push_back(r.diastolic);
        pulse.push_back(r.pulse);
        if (r.systolic >= kHighSystolic || r.diastolic >= kHighDiastolic)
            ++c.readingsHigh;
    }
    for (const DiaryTemperature& t : c.temperatures)
        celsius.push_back(t.celsiusValue);
    c.systolic = FiguresOf(systolic);
    c.diastolic = FiguresOf(diastolic);
    c.pulse = FiguresOf(pulse);
    c.celsius = FiguresOf(celsius);

    for (const DiaryIntake& i : c.intakes) {
        auto total = std::find_if(c.medicationTotals.begin(), c.medicationTotals.end(),
                                  [&](const auto& t) { return t.medication == i.medication; });
        if (total == c.medicationTotals.end())
            total = c.medicationTotals.insert(c.medicationTotals.end(), {i.medication, i.measure, 0, 0.0});
        ++total->intakes;
        total->amount += i.amount;
    }
    return c;
}
