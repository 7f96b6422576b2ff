// What the doctor's report says, apart from how it is drawn.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <unistd.h>

#include "ChartScale.h"
#include "ReportModel.h"
#include "SampleDiary.h"

namespace {

// The day number of midnight, rounded to a whole day.
int Day(int year, int month, int day) { return static_cast<int>(std::lround(DateTime::FromParts(year, month, day, 0, 0, 0).days)); }
DateTime At(int year, int month, int day, int hour, int minute = 0) {
    return DateTime::FromParts(year, month, day, hour, minute, 0);
}

}  // namespace

TEST(ReportPeriodTest, DatesAndDefaults) {
    // Today is 2026-02-28 for every case.
    const int today = Day(2026, 2, 28);
    struct Case { std::string from, to; bool ok; int first, last; const char* message; };
    // Without --from the period covers 28 days inclusive up to its last day: ending Feb 28 it
    // starts Feb 1, and ending Jan 31 it starts Jan 4. Dates must be YYYY-MM-DD with two-digit
    // month and day, and must exist in the calendar, so Feb 30 is refused.
    const Case cases[] = {
        {"", "", true, Day(2026, 2, 1), today, ""},
        {"2026-02-10", "", true, Day(2026, 2, 10), today, ""},
        {"", "2026-01-31", true, Day(2026, 1, 4), Day(2026, 1, 31), ""},
        {"2026-02-28", "2026-02-28", true, today, today, ""},
        {"2026-03-01", "2026-02-28", false, 0, 0, "ends"},
        {"2026-02-30", "", false, 0, 0, "--from"},
        {"1.2.2026", "", false, 0, 0, "--from"},
        {"", "2026-2-1", false, 0, 0, "--to"},
    };
    for (const Case& c : cases) {
        ReportPeriod period;
        std::string error;
        EXPECT_EQ(MakePeriod(c.from, c.to, today, period, error), c.ok) << c.from << " " << c.to;
        if (c.ok) {
            EXPECT_EQ(period.firstDay, c.first) << c.from << " " << c.to;
            EXPECT_EQ(period.lastDay, c.last) << c.from << " " << c.to;
        } else {
            // The message names the option that failed, or says that the period ends before it
            // begins.
            EXPECT_NE(error.find(c.message), std::string::npos) << error;
        }
    }
}

TEST(ReportContentTest, ThePeriodHoldsItsFirstAndLastDayWhole) {
    Diary diary;
    // One minute on either side of each boundary: the first and last day count whole, from
    // midnight to 23:59, and their neighbours do not.
    for (const DateTime& moment : {At(2026, 1, 31, 23, 59), At(2026, 2, 1, 0, 0), At(2026, 2, 28, 23, 59), At(2026, 3, 1, 0, 0)})
        diary.readings.push_back({moment, 120, 80, 70});
    // Now lies after the period; readings are chosen by the period alone.
    const ReportContent c = BuildReportContent(diary, {Day(2026, 2, 1), Day(2026, 2, 28)}, At(2026, 3, 1, 12));
    ASSERT_EQ(c.readings.size(), 2u);
    EXPECT_EQ(c.readings[0].moment, At(2026, 2, 1, 0, 0));
    EXPECT_EQ(c.readings[1].moment, At(2026, 2, 28, 23, 59));
}

TEST(ReportContentTest, FiguresCountReadingsAtOrAboveTheHighBand) {
    Diary diary;
    // Out of time order, as a table may hold them after edits.
    diary.readings = {{At(2026, 2, 3, 8), 139, 89, 60},  // below both
                      {At(2026, 2, 1, 8), 140, 70, 80},  // high by systolic
                      {At(2026, 2, 2, 8), 120, 90, 70},  // high by diastolic
                      {At(2026, 2, 4, 8), 105, 65, 90}};
    // 140/70 counts as high by systolic and 120/90 by diastolic, while 139/89 is below both,
    // giving 2. Averages: (139 + 140 + 120 + 105) / 4 = 126 and (89 + 70 + 90 + 65) / 4 = 78.5.
    const ReportContent c = BuildReportContent(diary, {Day(2026, 2, 1), Day(2026, 2, 28)}, At(2026, 2, 28, 12));
    EXPECT_EQ(c.readingsHigh, 2);
    // The readings come back sorted by moment, oldest first, so 140 from Feb 1 leads.
    EXPECT_EQ(c.readings.front().systolic, 140);  // oldest first
    EXPECT_EQ(c.systolic.count, 4);
    EXPECT_DOUBLE_EQ(c.systolic.average, 126.0);
    EXPECT_DOUBLE_EQ(c.systolic.minimum, 105.0);
    EXPECT_DOUBLE_EQ(c.systolic.maximum, 140.0);
    EXPECT_DOUBLE_EQ(c.diastolic.average, 78.5);
    EXPECT_DOUBLE_EQ(c.pulse.maximum, 90.0);
}

// Checks taken in Fahrenheit go on the Celsius scale with the others.
TEST(ReportContentTest, TemperaturesOfBothScalesMeetOnCelsius) {
    struct Case { const char16_t* stored; bool celsius; double inCelsius; };
    // 32.00 and 42.00 are taken as Celsius, and 98.60 and above as Fahrenheit. Worked: (98.6 − 32)
    // × 5/9 = 37.0 and (104 − 32) × 5/9 = 40.0.
    const Case cases[] = {{u"36.60", true, 36.6}, {u"98.60", false, 37.0}, {u"32.00", true, 32.0},
                          {u"42.00", true, 42.0}, {u"100.40", false, 38.0}, {u"104.00", false, 40.0}};
    for (const Case& c : cases) {
        TCheckTemperature record;
        record.checkdate = At(2026, 2, 5, 8).Format();
        record.value = c.stored;
        const Temperature t = TemperatureOf(record);
        EXPECT_EQ(t.celsius, c.celsius);
        EXPECT_NEAR(t.Celsius(), c.inCelsius, 1e-9);
    }
    Diary diary;
    // Each entry holds the stored value, its scale, and its value in Celsius; the figures use the
    // last, so the average is (37 + 38) / 2 = 37.5.
    diary.temperatures = {{At(2026, 2, 5, 8), 98.6, false, 37.0}, {At(2026, 2, 6, 8), 38.0, true, 38.0}};
    const ReportContent c = BuildReportContent(diary, {Day(2026, 2, 1), Day(2026, 2, 28)}, At(2026, 2, 28, 12));
    EXPECT_DOUBLE_EQ(c.celsius.average, 37.5);
    EXPECT_DOUBLE_EQ(c.celsius.minimum, 37.0);
}

TEST(ReportContentTest, ThePressuresOfAStoredReadingAreReadCrosswise) {
    TBloodPressure record;
    record.date = At(2026, 2, 5, 8).Format();
    record.systolic = u"80";   // the diastolic value, as the dialog stores it
    record.asystolic = u"120";
    record.pulse = u"70";
    // The fields are swapped on reading, so systolic comes from asystolic.
    const Reading reading = ReadingOf(record);
    EXPECT_EQ(reading.systolic, 120);
    EXPECT_EQ(reading.diastolic, 80);
    EXPECT_EQ(reading.pulse, 70);
    ASSERT_TRUE(reading.moment);
    EXPECT_EQ(*reading.moment, At(2026, 2, 5, 8));
    // StoredReading swaps them again and formats the moment to the same text, so a reading
    // round-trips.
    const TBloodPressure back = StoredReading(*reading.moment, 120, 80, 70, u"");
    EXPECT_EQ(back.systolic, u"80");
    EXPECT_EQ(back.asystolic, u"120");
    EXPECT_EQ(back.date, record.date);
}

TEST(ReportContentTest, NextVisitsAreThoseAfterThePeriodAndAfterNow) {
    Diary diary;
    diary.visits = {{At(2026, 2, 10, 9), u"In the period", u"", u""},
                    {At(2026, 3, 2, 9), u"After the period, before now", u"", u""},
                    {At(2026, 3, 20, 9), u"Later", u"", u""},
                    {At(2026, 3, 10, 9), u"Next", u"", u""}};
    // Six more future visits, so that more exist than kNextVisitsShown and the list is cut.
    for (int i = 0; i < 6; ++i)
        diary.visits.push_back({At(2026, 5, 1 + i, 9), u"Far", u"", u""});
    // Now is Mar 5, so the Mar 2 visit is after the period but already past and appears in neither
    // list.
    const ReportContent c = BuildReportContent(diary, {Day(2026, 2, 1), Day(2026, 2, 28)}, At(2026, 3, 5, 12));
    ASSERT_EQ(c.visits.size(), 1u);
    EXPECT_EQ(c.visits[0].doctor, u"In the period");
    ASSERT_EQ(c.nextVisits.size(), static_cast<std::size_t>(kNextVisitsShown));
    // Ordered by moment: Mar 10 comes before Mar 20 although it was added later.
    EXPECT_EQ(c.nextVisits[0].doctor, u"Next");
    EXPECT_EQ(c.nextVisits[1].doctor, u"Later");
}

// A visit is planned until its moment has passed, whatever the period: one later today is a
// next visit, and so is every visit of a period still to come.
TEST(ReportContentTest, AVisitIsPlannedUntilItsMomentHasPassed) {
    Diary diary;
    // Visits at 9:00, 12:00 and 15:00 on the last day of the default period, around a now of noon,
    // plus one the month after.
    diary.visits = {{At(2026, 2, 28, 9), u"This morning", u"", u""},
                    {At(2026, 2, 28, 15), u"This afternoon", u"", u""},
                    {At(2026, 2, 28, 12), u"Right now", u"", u""},
                    {At(2026, 3, 10, 9), u"Next month", u"", u""}};
    struct Case { int firstDay, lastDay; std::vector<std::u16string> inPeriod, next; };
    const Case cases[] = {
        // The default period: four weeks up to today.
        {Day(2026, 2, 1), Day(2026, 2, 28), {u"This morning"}, {u"Right now", u"This afternoon", u"Next month"}},
        // A period in the future holds no visit that happened.
        {Day(2026, 3, 1), Day(2026, 3, 31), {}, {u"Right now", u"This afternoon", u"Next month"}},
        // A period in the past: the visits after it are planned all the same.
        {Day(2026, 1, 1), Day(2026, 1, 31), {}, {u"Right now", u"This afternoon", u"Next month"}},
    };
    for (const Case& test : cases) {
        // The same now, noon on Feb 28, for every period.
        const ReportContent c = BuildReportContent(diary, {test.firstDay, test.lastDay}, At(2026, 2, 28, 12));
        std::vector<std::u16string> inPeriod, next;
        for (const DiaryVisit& v : c.visits)
            inPeriod.push_back(v.doctor);
        for (const DiaryVisit& v : c.nextVisits)
            next.push_back(v.doctor);
        EXPECT_EQ(inPeriod, test.inPeriod) << test.firstDay;
        EXPECT_EQ(next, test.next) << test.firstDay;
    }
}

// A pressure of 2147483647 or a temperature of 1e308 (from `load`, or a damaged file) is no
// value a chart can show: each is named with its moment, and the figures and the charts'
// axes are those of the values the dialogs accept.
TEST(ReportContentTest, ValuesNoChartCanShowAreNamedAndLeftOutOfTheFigures) {
    // The wild diary's dates are written and read under the US locale.
    setenv("LC_ALL", "", 1);
    setenv("LC_TIME", "", 1);
    setenv("LANG", "en_US.UTF-8", 1);
    // A folder of its own for this process, removed before writing and again after reading.
    const std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("vesta-wild-" + std::to_string(getpid()));
    std::filesystem::remove_all(root);
    WriteWildDiary(root);
    const Diary diary = ReadDiary(root / "Program Files" / "Heronway");
    // The diary is fully in memory once read, so its files can go before the content is built.
    std::filesystem::remove_all(root);
    const ReportContent c = BuildReportContent(diary, {Day(2026, 2, 1), Day(2026, 2, 28)}, At(2026, 2, 28, 18));

    const double inf = std::numeric_limits<double>::infinity();
    struct Expected { DateTime moment; Charted what; double value; };
    // Ordered by moment, and within one moment by systolic, diastolic, pulse. That makes eleven
    // values left out of every chart.
    const Expected expected[] = {
        {At(2026, 2, 2, 8), Charted::systolic, 2147483647.0},
        {At(2026, 2, 2, 20), Charted::temperature, 1e308},
        {At(2026, 2, 3, 8), Charted::systolic, -2147483648.0},
        {At(2026, 2, 3, 8), Charted::diastolic, -2147483648.0},
        {At(2026, 2, 3, 20), Charted::temperature, -1e308},
        {At(2026, 2, 4, 8), Charted::diastolic, 2147483647.0},  // "99999999999" reads as the largest int
        {At(2026, 2, 4, 8), Charted::pulse, -1.0},
        {At(2026, 2, 4, 20), Charted::temperature, 0.0},  // "NaN" reads as 0
        {At(2026, 2, 5, 8), Charted::systolic, 0.0},      // "nan"
        {At(2026, 2, 5, 8), Charted::diastolic, 0.0},     // "inf"
        {At(2026, 2, 5, 20), Charted::temperature, inf},  // "1e999"
    };
    ASSERT_EQ(c.notDrawn.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(c.notDrawn[i].moment, expected[i].moment) << i;
        EXPECT_EQ(c.notDrawn[i].what, expected[i].what) << i;
        // Exact comparison, which also holds for an infinite value.
        EXPECT_EQ(c.notDrawn[i].value, expected[i].value) << i;
    }
    // Only the values a chart can show enter the figures, so the systolic maximum is 130 despite
    // 2147483647.
    EXPECT_EQ(c.systolic.count, 2);
    EXPECT_DOUBLE_EQ(c.systolic.maximum, 130.0);
    EXPECT_EQ(c.diastolic.count, 2);
    EXPECT_EQ(c.pulse.count, 4);  // "1e308" reads as 1, a pulse the dialog takes
    EXPECT_EQ(c.celsius.count, 2);
    EXPECT_DOUBLE_EQ(c.celsius.maximum, 37.2);
    EXPECT_EQ(c.readingsCompared, 1);
    EXPECT_EQ(c.readingsHigh, 0);
    // Moments that are no dates are neither in the period nor planned.
    ASSERT_EQ(c.visits.size(), 1u);
    ASSERT_EQ(c.nextVisits.size(), 1u);
    EXPECT_EQ(c.nextVisits[0].moment, At(2026, 3, 12, 9));
}

// Every axis must hold each finite value and yield a bounded grid, whatever the input.
TEST(ChartScaleTest, AnAxisAndItsGridStayBoundedWhateverTheValues) {
    const double inf = std::numeric_limits<double>::infinity(), nan = std::nan("");
    struct Case { std::vector<double> values; double step; double low, high; };
    // Where low and high differ they are the exact axis expected, e.g. 118 and 143 at step 20 give
    // 100 to 160; 0, 0 marks cases checked only for bounds and grid size. With no finite value at
    // all, the axis is 0 to 20.
    const Case cases[] = {
        {{118, 143}, 20, 100, 160},
        {{36.4, 38.6}, 0.5, 36, 39},
        {{}, 20, 0, 20},
        {{nan, inf, -inf}, 20, 0, 20},
        {{120, nan, inf}, 20, 100, 140},
        {{0, 2147483647.0}, 20, 0, 0},           // a coarser step: checked below
        {{-1e308, 1e308}, 0.5, 0, 0},
        {{1e308}, 0.5, 0, 0},
        {{36.6}, 0, 36, 38},                       // a step that is no step becomes 1
        {{36.6}, nan, 36, 38},
    };
    for (const Case& c : cases) {
        const ChartAxis axis = AxisFor(c.values, c.step);
        // At least two and at most kMaxGridLines lines for any input, so drawing the grid always
        // ends.
        const std::vector<double> grid = GridValues(axis);
        EXPECT_GE(grid.size(), 2u) << c.values.size();
        EXPECT_LE(grid.size(), static_cast<std::size_t>(kMaxGridLines));
        for (double v : c.values) {
            // Non-finite values have no place on the axis and are not checked against it.
            if (std::isfinite(v)) {
                EXPECT_TRUE(v >= axis.low && v <= axis.high) << v;
            }
        }
        if (c.low != c.high) {
            EXPECT_DOUBLE_EQ(axis.low, c.low);
            EXPECT_DOUBLE_EQ(axis.high, c.high);
        }
    }
    // A step that adds nothing to the value it starts from ends the grid at once.
    EXPECT_EQ(GridValues({1e308, 1.5e308, 1, 0}).size(), 1u);
    // A negative step, and also an infinite high, give no grid lines at all.
    EXPECT_TRUE(GridValues({0, 1, -1, 0}).empty());
    EXPECT_TRUE(GridValues({0, inf, 1, 0}).empty());
}

TEST(ReportContentTest, MedicationTotalsAddUpEachMedicationInItsMeasure) {
    Diary diary;
    // The Mar 3 intake lies outside the period and is left out, so Aspirin totals 1.0 + 0.5 = 1.5
    // over two intakes.
    diary.intakes = {{At(2026, 2, 1, 8), u"Aspirin", u"1.00", 1.0, u"tablets"},
                     {At(2026, 2, 2, 8), u"Drops", u"2.50", 2.5, u"drops"},
                     {At(2026, 2, 3, 8), u"Aspirin", u"0.50", 0.5, u"tablets"},
                     {At(2026, 3, 3, 8), u"Aspirin", u"1.00", 1.0, u"tablets"}};
    const ReportContent c = BuildReportContent(diary, {Day(2026, 2, 1), Day(2026, 2, 28)}, At(2026, 2, 28, 12));
    ASSERT_EQ(c.medicationTotals.size(), 2u);
    EXPECT_EQ(c.medicationTotals[0].medication, u"Aspirin");
    EXPECT_EQ(c.medicationTotals[0].intakes, 2);
    EXPECT_DOUBLE_EQ(c.medicationTotals[0].amount, 1.5);
    // A total carries the measure of its medication's intakes: tablets for Aspirin, drops for
    // Drops.
    EXPECT_EQ(c.medicationTotals[0].measure, u"tablets");
    EXPECT_EQ(c.medicationTotals[1].measure, u"drops");
}
