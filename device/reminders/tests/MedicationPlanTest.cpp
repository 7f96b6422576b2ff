// A plan expanded into intake rows: the times it reads, the plans it refuses, and the rows'
// wall-clock moments across a daylight-saving change.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "device/reminders/MedicationPlan.h"
#include "platform/core/Text.h"

using handheld::DateTime;

namespace {

// Formats a moment as zero-padded local fields, for example 2026-03-27 08:00:00. Tests can then
// compare the wall-clock reading a row shows, and a failure prints it readably. The 19 characters
// and the terminator fit the 32-byte buffer.
std::string MomentText(const DateTime& moment) {
    handheld::DateTimeParts p;
    moment.GetParts(p);
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", p.year, p.month, p.day, p.hour, p.minute,
                  p.second);
    return text;
}

// Every test plan is one unit of Aspirin from 2026-03-27, with a 15-minute lead unless one is
// given. The times are taken by value and moved in, so a brace list can be passed directly.
MedicationPlan Plan(std::vector<ClockTime> times, int days, std::int32_t lead = 15) {
    MedicationPlan plan;
    plan.medication = u"Aspirin";
    plan.quantity = 1;
    plan.times = std::move(times);
    plan.firstDay = DateTime::FromParts(2026, 3, 27, 13, 45, 10);  // the time of day does not count
    plan.days = days;
    plan.leadMinutes = lead;
    return plan;
}

// The local clock of Europe/Berlin for one test; the process's own zone afterwards.
class BerlinClock {
public:
    // Keeps the earlier TZ only if it was set, so the destructor can tell a missing variable from
    // one to restore. Calling tzset after setenv makes the C library reread the zone before any
    // local conversion.
    BerlinClock() {
        if (const char* tz = std::getenv("TZ"))
            m_saved = tz, m_had = true;
        setenv("TZ", "Europe/Berlin", 1);
        tzset();
    }
    ~BerlinClock() {
        m_had ? setenv("TZ", m_saved.c_str(), 1) : unsetenv("TZ");
        tzset();
    }

private:
    std::string m_saved;
    bool m_had = false;
};

}  // namespace

// A bad text must be refused with the offending piece quoted in the problem. An empty piece, as
// after a trailing comma or between two commas, is named as "". The accepted texts show that
// spaces around a piece and a one-digit hour pass. The hour must stay below 24, and the minutes
// below 60 with two digits.
TEST(MedicationPlanTest, TimesOfDayAreReadOrNamedAsBad) {
    struct Case {
        const char* text;
        bool good;
        std::vector<ClockTime> times;
        const char* bad;
    } const cases[] = {
        {"08:00", true, {{8, 0}}, nullptr},
        {"08:00,20:30", true, {{8, 0}, {20, 30}}, nullptr},
        {" 8:05 , 23:59 ", true, {{8, 5}, {23, 59}}, nullptr},
        {"00:00", true, {{0, 0}}, nullptr},
        {"24:00", false, {}, "\"24:00\""},
        {"08:60", false, {}, "\"08:60\""},
        {"8", false, {}, "\"8\""},
        {"08:00,", false, {}, "\"\""},
        {"08:00,,20:00", false, {}, "\"\""},
        {"8.30", false, {}, "\"8.30\""},
        {"08:0", false, {}, "\"08:0\""},
        {"-1:00", false, {}, "\"-1:00\""},
        {"08:00:00", false, {}, "\"08:00:00\""},
        {"", false, {}, "\"\""},
    };
    for (const Case& c : cases) {
        std::vector<ClockTime> times;
        std::string problem;
        // Fresh vectors for each case keep one case's output from leaking into the next. A refused
        // case checks only the problem text, not the times.
        EXPECT_EQ(ParseClockTimes(c.text, times, problem), c.good) << c.text;
        if (c.good)
            EXPECT_EQ(times, c.times) << c.text;
        else
            EXPECT_NE(problem.find(c.bad), std::string::npos) << c.text << ": " << problem;
    }
}

TEST(MedicationPlanTest, APlanWithAProblemIsNamedByItsFirstProblem) {
    struct Case {
        const char* name;
        MedicationPlan plan;
        const char* problem;  // a piece of it; nullptr: no problem
    };
    // Plans that need a field changed after Plan are built before the table, since the aggregate
    // initializer cannot change them in place. A lead of 60 is not one of the offered leads.
    MedicationPlan noMedication = Plan({{8, 0}}, 1);
    noMedication.medication.clear();
    MedicationPlan noQuantity = Plan({{8, 0}}, 1);
    noQuantity.quantity = 0;
    MedicationPlan badLead = Plan({{8, 0}}, 1, 60);
    // Two times over kMaxPlanRows / 2 days reach exactly the most rows. Three times over 3660 / 3
    // + 1 = 1221 days give 3663, three over. Two billion days, whose row count is beyond int, must
    // still be named as too many.
    const Case cases[] = {
        {"good", Plan({{8, 0}, {20, 0}}, 30), nullptr},
        {"no reminder", Plan({{8, 0}}, 1, kNoReminder), nullptr},
        {"no medication", noMedication, "medication"},
        {"no quantity", noQuantity, "quantity"},
        {"no time", Plan({}, 1), "time"},
        {"a time twice", Plan({{8, 0}, {20, 0}, {8, 0}}, 1), "08:00 is given twice"},
        {"no day", Plan({{8, 0}}, 0), "no day"},
        {"lead time not offered", badLead, "lead time"},
        {"the most rows", Plan({{8, 0}, {20, 0}}, kMaxPlanRows / 2), nullptr},
        {"one row too many", Plan({{8, 0}, {20, 0}, {12, 0}}, kMaxPlanRows / 3 + 1), "3663 intakes, more than 3660"},
        {"far too many", Plan({{8, 0}, {20, 0}}, 2000000000), "more than 3660"},
    };
    for (const Case& c : cases) {
        const std::string problem = PlanProblem(c.plan);
        if (!c.problem)
            EXPECT_EQ(problem, "") << c.name;
        else
            EXPECT_NE(problem.find(c.problem), std::string::npos) << c.name << ": " << problem;
    }
}

TEST(MedicationPlanTest, RowsAreTheDialogsIntakesDayByDayInClockOrder) {
    // The times are given out of order and the first day carries 13:45:10. The rows still come day
    // by day, 08:00 before 20:00, each at its exact minute.
    const auto rows = PlannedIntakes(Plan({{20, 0}, {8, 0}}, 2, 30));
    ASSERT_EQ(rows.size(), 4u);
    const char* moments[] = {"2026-03-27 08:00:00", "2026-03-27 20:00:00", "2026-03-28 08:00:00",
                             "2026-03-28 20:00:00"};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(MomentText(rows[i].date), moments[i]);
        EXPECT_EQ(rows[i].name, u"Aspirin");
        EXPECT_EQ(rows[i].quantity, u"1.00");
        EXPECT_EQ(rows[i].remind, 1);
        EXPECT_EQ(rows[i].before, 2);  // the third lead time, 30 minutes
    }
    // No reminder: as the dialog stores an intake with "Remind me" unticked.
    for (const TTakeMedicine& row : PlannedIntakes(Plan({{8, 0}}, 3, kNoReminder)))
        EXPECT_TRUE(row.remind == 0 && row.before == 0);
}

// BerlinClock is built first so every conversion in the loop uses Berlin time. Starting the day
// before each change, three days of 02:30 and 08:00 give six rows, with the even indices at 02:30.
// The rows keep that reading even on the change day. ClockSkips reports only the March 02:30,
// which the clock jumps over.
TEST(MedicationPlanTest, ADaylightSavingChangeKeepsTheWallClockAndTheSkippedHourIsFound) {
    const BerlinClock berlin;
    // Europe/Berlin goes from 02:00 to 03:00 on 2026-03-29 and back on 2026-10-25.
    for (int month : {3, 10}) {
        MedicationPlan plan = Plan({{2, 30}, {8, 0}}, 3);
        plan.firstDay = DateTime::FromParts(2026, month, month == 3 ? 28 : 24, 0, 0, 0);
        const auto rows = PlannedIntakes(plan);
        ASSERT_EQ(rows.size(), 6u);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const std::string text = MomentText(rows[i].date);
            EXPECT_EQ(text.substr(11), i % 2 ? "08:00:00" : "02:30:00") << text;
        }
        const auto skipped = ClockSkips(rows);
        if (month == 3) {
            ASSERT_EQ(skipped.size(), 1u);
            EXPECT_EQ(MomentText(skipped[0]), "2026-03-29 02:30:00");
        } else {
            EXPECT_TRUE(skipped.empty()) << "an hour that comes twice is no gap";
        }
    }
}

// Days are counted by calendar date, ignoring the time. 27 Feb 23:00 to 27 Feb 00:00 is 1 day, and
// to 1 Mar is 3 (2026 has no 29 Feb). A last day before the first gives 0, and dates before 1900
// count too.
TEST(MedicationPlanTest, DaysRunFromTheFirstToTheLastBothIncluded) {
    const DateTime first = DateTime::FromParts(2026, 2, 27, 23, 0, 0);
    EXPECT_EQ(DaysFromTo(first, DateTime::FromParts(2026, 2, 27, 0, 0, 0)), 1);
    EXPECT_EQ(DaysFromTo(first, DateTime::FromParts(2026, 3, 1, 0, 0, 0)), 3);
    EXPECT_EQ(DaysFromTo(first, DateTime::FromParts(2026, 2, 26, 0, 0, 0)), 0);
    EXPECT_EQ(DaysFromTo(DateTime::FromParts(1899, 12, 28, 6, 0, 0), DateTime::FromParts(1899, 12, 31, 0, 0, 0)), 4);
}

// A name is matched regardless of case and returned in the table's spelling. An exact spelling
// wins over an earlier row that differs only in case, and an unknown name gives an empty string.
TEST(MedicationPlanTest, AMedicationIsNamedAsTheTableNamesIt) {
    CRecordTable<TMedicine> medicines;
    for (const char16_t* name : {u"aspirin", u"Aspirin", u"Ibuprofen"}) {
        TMedicine m;
        m.name = name;
        medicines.Append(m);
    }
    EXPECT_EQ(MedicationNamed(medicines, u"Aspirin"), u"Aspirin");
    EXPECT_EQ(MedicationNamed(medicines, u"IBUPROFEN"), u"Ibuprofen");
    EXPECT_EQ(MedicationNamed(medicines, u"Paracetamol"), u"");
}
