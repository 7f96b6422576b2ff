#pragma once
// What a doctor's report says, before anything is drawn: the period, the rows that fall in
// it in time order, the visits still to come, and the summary figures.

#include <optional>
#include <string>
#include <vector>

#include "Diary.h"

// Whole days, both ends included. Days count as OLE dates do (whole days since 1899-12-30).
struct ReportPeriod {
    int firstDay = 0;
    int lastDay = 0;
    double Begin() const { return firstDay; }
    double End() const { return lastDay + 1.0; }  // the midnight after the last day
    bool Holds(const DateTime& moment) const {
        return moment.TimelineDays() >= Begin() && moment.TimelineDays() < End();
    }
};

// Reads "YYYY-MM-DD" as an OLE day number.
std::optional<int> ParseDay(const std::string& text);

// The period for --from and --to (either may be empty): without --to it ends today, without
// --from it starts four weeks before its end (28 days in all). False with a message when a
// date does not read or the period ends before it starts.
bool MakePeriod(const std::string& from, const std::string& to, int today, ReportPeriod& period, std::string& error);

// The values the charts draw: those the entry dialogs accept (DiaryEntries.h). Anything else
// reached a table through `load` or damage (2147483647, 1e308, a text that reads as 0); it is
// named under its chart instead, and left out of the figures, so that one wild value neither
// stretches an axis without bound nor makes an average meaningless.
enum class Charted { systolic, diastolic, pulse, temperature };
// A temperature is given as stored, in its own scale.
bool OnChart(Charted what, double value);

struct ValueNotDrawn {
    DateTime moment;
    Charted what;
    double value;  // as read; a temperature in its own scale
};

struct Figures {
    int count = 0;
    double average = 0, minimum = 0, maximum = 0;
};
Figures FiguresOf(const std::vector<double>& values);

struct ReportContent {
    ReportPeriod period;
    DateTime printed;                           // when the report was made
    std::vector<DiaryReading> readings;         // in the period, oldest first
    std::vector<DiaryTemperature> temperatures;
    std::vector<DiaryIntake> intakes;
    // A visit is planned until its moment has passed: one later today is a next visit, not
    // one of the period's.
    std::vector<DiaryVisit> visits;               // in the period and before now
    std::vector<DiaryVisit> nextVisits;           // from now on, the first five
    std::vector<ValueNotDrawn> notDrawn;          // the period's values off every chart, in time order
    Figures systolic, diastolic, pulse, celsius;  // of the values on the charts
    int readingsCompared = 0;                     // readings with both pressures on the chart
    int readingsHigh = 0;                         // of those, systolic 140 or more, or diastolic 90 or more
    struct MedicationTotal {
        std::u16string medication, measure;
        int intakes = 0;
        double amount = 0;
    };
    std::vector<MedicationTotal> medicationTotals;  // by medication, in order of first intake
    int unreadableMoments = 0;
};

// Thresholds of the reference bands, in mmHg.
inline constexpr int kNormalSystolic = 120, kNormalDiastolic = 80;
inline constexpr int kHighSystolic = 140, kHighDiastolic = 90;
inline constexpr int kNextVisitsShown = 5;

ReportContent BuildReportContent(const Diary& diary, const ReportPeriod& period, const DateTime& now);
