/*
 * Checks a medication plan and expands it into intake rows, one per day and time of day. The typed
 * times are read by ParseClockTimes, the day count comes from DaysFromTo, and MedicationNamed
 * matches the name against the medications table. PlanProblem must return empty before
 * PlannedIntakes is called, because PlannedIntakes relies on its checks. ClockSkips then reports
 * rows whose wall-clock moment the local clock jumps over. All day arithmetic works on whole-day
 * OLE numbers from DayNumberOf, so a day's time of day never shifts a date.
 */
#include "device/reminders/MedicationPlan.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <ctime>
#include <cwctype>

#include "device/entry/EntryValues.h"
#include "device/entry/LeadTimes.h"
#include "platform/core/Text.h"

using handheld::DateTime;
using handheld::DateTimeParts;

namespace {

std::string Trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    // The length runs from the first to the last kept character, both included: "  9:05 " has
    // first 2 and last 5, giving length 4 and "9:05".
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// "H:MM" or "HH:MM", 00:00 to 23:59.
bool ReadClockTime(const std::string& text, ClockTime& time) {
    const auto colon = text.find(':');
    // The colon must be at index 1 or 2 with exactly two characters after it, so "9:05" passes
    // while "123:45" and "9:5" fail.
    if (colon == std::string::npos || colon == 0 || colon > 2 || text.size() != colon + 3)
        return false;
    // Once only digits and a single colon remain, each side holds one or two digits, so the stoi
    // calls below cannot throw.
    if (!std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c) || c == ':'; })
        || text.find(':', colon + 1) != std::string::npos)
        return false;
    time.hour = std::stoi(text.substr(0, colon));
    time.minute = std::stoi(text.substr(colon + 1));
    // The range is checked after reading, so "24:00" has the right shape but is still refused.
    return time.hour <= 23 && time.minute <= 59;
}

bool SameIgnoringCase(const std::u16string& a, const std::u16string& b) {
    // Comparison runs one UTF-16 unit at a time, so the sizes must match first.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char16_t x, char16_t y) {
               return std::towlower(x) == std::towlower(y);
           });
}

// The day's number: its midnight's OLE value, a whole number on either side of 1899-12-30.
double DayNumberOf(const DateTime& moment) {
    DateTimeParts parts;
    if (!moment.GetParts(parts))
        return 0.0;
    // Rebuilding from year, month and day alone drops the time of day.
    return DateTime::FromParts(parts.year, parts.month, parts.day, 0, 0, 0).days;
}

// Pads to two digits, so 7 becomes "07".
std::string TwoDigits(int value) { return (value < 10 ? "0" : "") + std::to_string(value); }

// Lead times an intake offers: the first three of the table.
bool IsIntakeLeadTime(std::int32_t minutes) {
    // Only indices 0 to 2 of the lead-time table are offered for an intake.
    for (std::int32_t index = 0; index < 3; ++index)
        if (LeadTimeMinutes(index) == minutes)
            return true;
    return false;
}

}  // namespace

// An empty text or an empty piece between commas fails, because it has no colon. On failure,
// `times` keeps the pieces read before the bad one.
bool ParseClockTimes(const std::string& text, std::vector<ClockTime>& times, std::string& problem) {
    times.clear();
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = text.find(',', start);
        const std::string piece =
            Trimmed(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        ClockTime time;
        if (!ReadClockTime(piece, time)) {
            problem = "\"" + piece + "\" is not a time of day (HH:MM, 00:00 to 23:59)";
            return false;
        }
        times.push_back(time);
        if (comma == std::string::npos)
            return true;
        start = comma + 1;
    }
}

int DaysFromTo(const DateTime& first, const DateTime& last) {
    const double span = DayNumberOf(last) - DayNumberOf(first);
    // The count includes both ends: first March 1 and last March 3 give a span of 2, so 3 days.
    // The same day on both sides gives 1.
    return span < 0 ? 0 : static_cast<int>(span) + 1;
}

std::u16string MedicationNamed(const CRecordTable<TMedicine>& medicines, const std::u16string& name) {
    // The exact-match pass runs first, so an exact row wins over an earlier row that matches only
    // without regard to case.
    for (const TMedicine& row : medicines)
        if (row.name == name)
            return row.name;
    for (const TMedicine& row : medicines)
        if (SameIgnoringCase(row.name, name))
            return row.name;
    return {};
}

std::string PlanProblem(const MedicationPlan& plan) {
    if (plan.medication.empty())
        return "no medication is named";
    // Written as a negation so that a NaN quantity also fails.
    if (!(plan.quantity >= 0.001 && plan.quantity <= 10000000.0))
        return "the quantity is outside 0.001 to 10000000";
    if (plan.times.empty())
        return "no time of day is given";
    for (std::size_t i = 0; i < plan.times.size(); ++i) {
        const ClockTime& t = plan.times[i];
        if (t.hour < 0 || t.hour > 23 || t.minute < 0 || t.minute > 59)
            return "a time of day is outside 00:00 to 23:59";
        // Only earlier entries are searched, so the second occurrence of a time is the one
        // reported.
        if (std::find(plan.times.begin(), plan.times.begin() + static_cast<std::ptrdiff_t>(i), t)
            != plan.times.begin() + static_cast<std::ptrdiff_t>(i))
            return "the time " + TwoDigits(t.hour) + ":" + TwoDigits(t.minute) + " is given twice";
    }
    if (plan.firstDay.status != DateTime::valid)
        return "the first day is no date";
    if (plan.days < 1)
        return "the plan has no day (the last day lies before the first)";
    if (plan.leadMinutes != kNoReminder && !IsIntakeLeadTime(plan.leadMinutes))
        return "the lead time is none of 0, 15 and 30 minutes";
    // The product is taken in long long before the comparison. For example, 366 days × 10 times =
    // 3660 passes, and one more row fails.
    const long long rows = static_cast<long long>(plan.days) * static_cast<long long>(plan.times.size());
    if (rows > kMaxPlanRows)
        return "the plan makes " + std::to_string(rows) + " intakes, more than " + std::to_string(kMaxPlanRows);
    DateTimeParts last;
    // The last day is first + days − 1; with days 3 that is two days after the first.
    if (!DateTime(DayNumberOf(plan.firstDay) + plan.days - 1).GetParts(last) || last.year > 9999)
        return "the plan runs past the year 9999";
    return {};
}

std::vector<TTakeMedicine> PlannedIntakes(const MedicationPlan& plan) {
    std::vector<ClockTime> times = plan.times;
    // The plan's list is left unchanged; the copy is sorted by minutes since midnight, so 08:30
    // (510) comes before 20:00 (1200).
    std::sort(times.begin(), times.end(),
              [](const ClockTime& a, const ClockTime& b) { return a.hour * 60 + a.minute < b.hour * 60 + b.minute; });
    // As the dialog stores an intake: remind 0 with the first lead time when none is wanted.
    const std::int32_t remind = plan.leadMinutes == kNoReminder ? 0 : 1;
    std::int32_t before = 0;
    // This searches for the lead time's table index. PlanProblem has limited it to the first three
    // entries. With no reminder, the loop is skipped and `before` stays 0.
    while (remind && LeadTimeMinutes(before) != plan.leadMinutes)
        ++before;
    std::vector<TTakeMedicine> rows;
    rows.reserve(static_cast<std::size_t>(plan.days) * times.size());
    for (int day = 0; day < plan.days; ++day) {
        // The day's parts from its whole-day number, so that no clock change can move a time.
        DateTimeParts parts;
        DateTime(DayNumberOf(plan.firstDay) + day).GetParts(parts);
        for (const ClockTime& time : times) {
            TTakeMedicine intake;
            intake.date = DateTime::FromParts(parts.year, parts.month, parts.day, time.hour, time.minute, 0);
            intake.name = plan.medication;
            intake.quantity = TwoDecimals(plan.quantity);
            intake.remind = remind;
            intake.before = before;
            rows.push_back(std::move(intake));
        }
    }
    return rows;
}

std::vector<DateTime> ClockSkips(const std::vector<TTakeMedicine>& rows) {
    std::vector<DateTime> skipped;
    for (const TTakeMedicine& row : rows) {
        DateTimeParts parts;
        // Rows without a readable date cannot be checked and are passed over.
        if (!row.date.GetParts(parts))
            continue;
        std::tm asked{};
        asked.tm_year = parts.year - 1900;
        asked.tm_mon = parts.month - 1;
        asked.tm_mday = parts.day;
        asked.tm_hour = parts.hour;
        asked.tm_min = parts.minute;
        // A value of -1 lets the C library decide whether daylight saving applies at that local
        // time.
        asked.tm_isdst = -1;
        std::tm settled = asked;
        // The C library moves a skipped wall-clock time past the gap: it comes back changed.
        if (std::mktime(&settled) != -1 && (settled.tm_hour != asked.tm_hour || settled.tm_min != asked.tm_min))
            skipped.push_back(row.date);
    }
    return skipped;
}
