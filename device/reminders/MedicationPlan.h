#pragma once
// A medication planned once: which medication, how much, at which times of day, from which
// day for how many days, and how long before each intake to remind. A plan is never stored
// as such: it becomes ordinary intake rows, one per day and time, each the row the Take
// Medication dialog stores for that medication, quantity and moment, so that every reader of
// TakeMedicines.dat sees them as hand-entered intakes.
//
// How it fails: PlanProblem names the first thing wrong with a plan (no medication, a bad
// time, a time given twice, no days, too many rows) and PlannedIntakes is only asked for a
// plan without a problem. Nothing here writes or schedules; PlanBatch.h does.
//
// The rows keep wall-clock moments, as the dialog does: a plan across a daylight-saving change
// keeps its times of day. A time that the clock skips on the night it goes forward (02:30 in
// Europe/Berlin) is stored as planned, and its reminder comes when the clock passes it (at
// 03:00); ClockSkips finds such moments so that the person can be told.

#include <cstdint>
#include <string>
#include <vector>

#include "device/store/RecordTable.h"
#include "device/store/Records.h"
#include "platform/ole/DateTime.h"

// A time of day, to the minute.
struct ClockTime {
    int hour = 0;
    int minute = 0;
    friend bool operator==(const ClockTime&, const ClockTime&) = default;
};

// More rows than this (ten years of one intake a day) are refused: a plan that large is a
// mistake, and each row carries its own reminder.
inline constexpr int kMaxPlanRows = 3660;
// A plan's lead time when it sets no reminders.
inline constexpr std::int32_t kNoReminder = -1;

struct MedicationPlan {
    std::u16string medication;  // as the medications table names it
    double quantity = 1.0;      // in the medication's measure
    std::vector<ClockTime> times;
    handheld::DateTime firstDay;  // its time of day does not count
    int days = 1;
    std::int32_t leadMinutes = kNoReminder;  // 0, 15, 30 or kNoReminder
};

// Reads "HH:MM[,HH:MM...]" (spaces around the commas allowed). False with the problem, naming
// the bad piece, when a piece is no time of day.
bool ParseClockTimes(const std::string& text, std::vector<ClockTime>& times, std::string& problem);

// Days from `first` to `last`, both included; 0 when `last` lies before `first`.
int DaysFromTo(const handheld::DateTime& first, const handheld::DateTime& last);

// The medication's name as the medications table holds it: the first row named exactly so,
// else the first named so without regard to case; empty when no row is.
std::u16string MedicationNamed(const CRecordTable<TMedicine>& medicines, const std::u16string& name);

// The first thing wrong with the plan, as one sentence; empty when there is none.
std::string PlanProblem(const MedicationPlan& plan);

// The plan's rows, day by day, each day's times in clock order.
std::vector<TTakeMedicine> PlannedIntakes(const MedicationPlan& plan);

// The rows' moments that the local clock skips (it goes from before them straight to after
// them), in row order.
std::vector<handheld::DateTime> ClockSkips(const std::vector<TTakeMedicine>& rows);
