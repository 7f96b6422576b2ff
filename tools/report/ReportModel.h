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
    bool Holds(const DateTime& moment) const { return moment.days >= Begin() && moment.days < End(); }
};

// Reads "YYYY-MM-DD" as an OLE day number.
std::optional<int> ParseDay(const std::string& text);

// The period for --from and --to (either may be empty): without --to it ends today, without
// --from it starts four weeks before its end (28 days in all). False with a message when a
// date does not read or the period ends before it starts.
bool MakePeriod(const std::string& from, const std::string& to, int today, ReportPeriod& period, std::string& error);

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
    std::vector<DiaryVisit> visits;             // in the period
    std::vector<DiaryVisit> nextVisits;         // after the period and after now, at most five
    Figures systolic, diastolic, pulse, celsius;
    int readingsHigh = 0;                       // systolic 140 or more, or diastolic 90 or more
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
