// Calendar arithmetic of the OLE date: known values, rounding, invalid parts, shifting back.

#include "platform/ole/DateTime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace handheld {
namespace {

// Calendar parts without a weekday, so a built value and a taken-apart value can be compared field
// by field. On failure, gtest prints a Moment through the PrintTo overload below.
struct Moment {
    int year, month, day, hour, minute, second;
};

void PrintTo(const Moment& m, std::ostream* os) {
    *os << m.year << '-' << m.month << '-' << m.day << ' ' << m.hour << ':' << m.minute << ':' << m.second;
}

// Uses EXPECT rather than ASSERT because gtest's ASSERT cannot be used in a function that returns
// a value. A value that will not take apart still fails the test, and the comparison that follows
// shows the mismatch too.
Moment PartsOf(const DateTime& value) {
    DateTimeParts p;
    EXPECT_TRUE(value.GetParts(p)) << "days " << value.days << " status " << value.status;
    return {p.year, p.month, p.day, p.hour, p.minute, p.second};
}

// EXPECT_EQ on two Moments finds this operator by lookup in the same namespace.
bool operator==(const Moment& a, const Moment& b) {
    return a.year == b.year && a.month == b.month && a.day == b.day && a.hour == b.hour &&
           a.minute == b.minute && a.second == b.second;
}

// Passes the parts straight to FromParts without checking the status, so tests that need a valid
// value check it themselves.
DateTime Make(const Moment& m) { return DateTime::FromParts(m.year, m.month, m.day, m.hour, m.minute, m.second); }

// One raw day count, the moment it stands for and its weekday, checked in both directions.
struct KnownValue {
    double days;
    Moment moment;
    int dayOfWeek;  // 0 Sunday
};

// Values checked against an independent calendar (and Excel serials past 1900-03-01).
const KnownValue kKnownValues[] = {
    {0.0, {1899, 12, 30, 0, 0, 0}, 6},
    {1.0, {1899, 12, 31, 0, 0, 0}, 0},
    {-1.0, {1899, 12, 29, 0, 0, 0}, 5},
    {-1.25, {1899, 12, 29, 6, 0, 0}, 5},
    {-2.75, {1899, 12, 28, 18, 0, 0}, 4},
    {2.5, {1900, 1, 1, 12, 0, 0}, 1},
    {60.0, {1900, 2, 28, 0, 0, 0}, 3},
    {61.0, {1900, 3, 1, 0, 0, 0}, 4},  // 1900 has no 29 February
    {36526.0, {2000, 1, 1, 0, 0, 0}, 6},
    {36585.0, {2000, 2, 29, 0, 0, 0}, 2},  // 2000 has one
    {36586.0, {2000, 3, 1, 0, 0, 0}, 3},
    {45000.75, {2023, 3, 15, 18, 0, 0}, 3},
    {46082.0, {2026, 3, 1, 0, 0, 0}, 0},
    {2958465.0 + 86399.0 / 86400.0, {9999, 12, 31, 23, 59, 59}, 5},
    {-657434.0, {100, 1, 1, 0, 0, 0}, 5},
    {-657434.5, {100, 1, 1, 12, 0, 0}, 5},
};

TEST(DateTimeCalendar, KnownValuesBuildAndTakeApart) {
    for (const KnownValue& known : kKnownValues) {
        SCOPED_TRACE(known.days);
        const DateTime built = Make(known.moment);
        EXPECT_EQ(built.status, DateTime::valid);
        EXPECT_NEAR(built.days, known.days, 1e-9);

        DateTimeParts parts;
        // ASSERT ends the whole test at the first value that will not take apart, so
        // parts.dayOfWeek is never read unset.
        ASSERT_TRUE(DateTime(known.days).GetParts(parts));
        EXPECT_EQ(PartsOf(DateTime(known.days)), known.moment);
        EXPECT_EQ(parts.dayOfWeek, known.dayOfWeek);
    }
}

TEST(DateTimeCalendar, DefaultIsValidEpoch) {
    const DateTime value;
    EXPECT_EQ(value.days, 0.0);
    EXPECT_EQ(value.status, DateTime::valid);
    EXPECT_EQ(PartsOf(value), (Moment{1899, 12, 30, 0, 0, 0}));
}

TEST(DateTimeCalendar, NegativeValueMeansSameTimeOfDayAsPositive) {
    // -0.5 and 0.5 are both noon of 1899-12-30: the whole part is taken toward zero.
    EXPECT_EQ(PartsOf(DateTime(-0.5)), (Moment{1899, 12, 30, 12, 0, 0}));
    EXPECT_EQ(PartsOf(DateTime(0.5)), (Moment{1899, 12, 30, 12, 0, 0}));
}

TEST(DateTimeCalendar, TimelineDaysOrderMomentsOnBothSidesOfTheEpoch) {
    // In time order; before 1899-12-30 the raw value of 18:00 lies below that of 06:00.
    const Moment inOrder[] = {
        {1899, 12, 28, 6, 0, 0}, {1899, 12, 28, 18, 0, 0}, {1899, 12, 29, 0, 0, 0},
        {1899, 12, 29, 6, 0, 0}, {1899, 12, 29, 18, 0, 0}, {1899, 12, 29, 23, 59, 59},
        {1899, 12, 30, 0, 0, 0}, {1899, 12, 30, 6, 0, 0},  {1899, 12, 31, 18, 0, 0},
    };
    // Checks the premise first: 18:00 on 1899-12-29 is -1.75 and 06:00 is -1.25. Raw values run
    // backwards within a negative day, while TimelineDays must still rise.
    EXPECT_LT(Make(inOrder[4]).days, Make(inOrder[3]).days) << "the raw values are out of order";
    for (std::size_t i = 0; i + 1 < std::size(inOrder); ++i) {
        SCOPED_TRACE(i);
        EXPECT_LT(Make(inOrder[i]).TimelineDays(), Make(inOrder[i + 1]).TimelineDays());
    }
    // The expected value is the whole part plus the time of day as a positive fraction. -1.25 is
    // day -1 at 06:00, so -1 + 0.25 = -0.75; -1.75 is day -1 at 18:00, so -1 + 0.75 = -0.25.
    EXPECT_DOUBLE_EQ(DateTime(-1.25).TimelineDays(), -0.75);
    EXPECT_DOUBLE_EQ(DateTime(-1.75).TimelineDays(), -0.25);
    EXPECT_DOUBLE_EQ(DateTime(45000.75).TimelineDays(), 45000.75);
    // The whole part of -0.5 is 0, taken toward zero, so the result is 0 + 0.5.
    EXPECT_DOUBLE_EQ(DateTime(-0.5).TimelineDays(), 0.5) << "noon of the epoch written either way";
}

TEST(DateTimeCalendar, EveryDayTakesApartToTheDayItWasBuiltFrom) {
    // Walks the calendar from 0100-01-01 to 9999-12-31 with its own month lengths.
    int year = 100, month = 1, day = 1, dayOfWeek = 5;
    // -657434 is 0100-01-01 and 2958465 is 9999-12-31 (both in kKnownValues). The loop's own
    // counters advance one day per step, independently of DateTime.
    for (int dayNumber = -657434; dayNumber <= 2958465; ++dayNumber) {
        // Spreads the time of day over the whole day without randomness. The offset keeps the
        // product positive, and 64-bit arithmetic is needed because it reaches about 2.9e10. Day 0
        // gives 700000 * 7919 % 86400 = 48800 s, which is 13:33:20.
        const int seconds = int((std::int64_t(dayNumber) + 700000) * 7919 % 86400);
        const Moment m{year, month, day, seconds / 3600, seconds / 60 % 60, seconds % 60};
        const DateTime value = Make(m);
        DateTimeParts parts;
        // Five checks per day: valid status, the whole day number (truncated toward zero, as for
        // negative values), taking apart, the round-tripped parts and the weekday.
        if (value.status != DateTime::valid || std::trunc(value.days) != dayNumber || !value.GetParts(parts) ||
            !(Moment{parts.year, parts.month, parts.day, parts.hour, parts.minute, parts.second} == m) ||
            parts.dayOfWeek != dayOfWeek) {
            // Reports only the first bad day and stops, rather than flooding the output with
            // millions of failures.
            ADD_FAILURE() << "day " << dayNumber << " " << year << "-" << month << "-" << day << " days "
                          << value.days;
            return;
        }
        // The Gregorian rule gives 1900 a 28-day February and 2000 a 29-day one.
        const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
        const int length = month == 2 ? (leap ? 29 : 28) : (month == 4 || month == 6 || month == 9 || month == 11) ? 30 : 31;
        // Starts from Friday (5) for 0100-01-01 and steps mod 7.
        dayOfWeek = (dayOfWeek + 1) % 7;
        if (++day > length) {
            day = 1;
            if (++month > 12) {
                month = 1;
                ++year;
            }
        }
    }
    // After 9999-12-31 the counters roll over to 10000-01-01, which shows the walk and the day
    // numbers end together.
    EXPECT_EQ(year, 10000);
}

struct RoundingCase {
    const char* name;
    double days;
    Moment expected;
};

TEST(DateTimeCalendar, TakingApartRoundsToTheNearestSecond) {
    const double second = 1.0 / 86400.0;
    // "Before the epoch, into the next day" has whole part -1 (1899-12-29) at 86399.6 s; this
    // rounds to 86400 s and carries to 1899-12-30 midnight. "Into the last day" is 9999-12-30 at
    // 23:59:59.8, which rounds up to 9999-12-31.
    const RoundingCase cases[] = {
        {"0.4 s down", 0.5 + 0.4 * second, {1899, 12, 30, 12, 0, 0}},
        {"0.6 s up", 0.5 + 0.6 * second, {1899, 12, 30, 12, 0, 1}},
        {"23:59:59.6 into the next day", 1.0 - 0.4 * second, {1899, 12, 31, 0, 0, 0}},
        {"before the epoch, into the next day", -1.0 - 86399.6 * second, {1899, 12, 30, 0, 0, 0}},
        {"before the epoch, 0.4 s down", -1.0 - 86399.4 * second, {1899, 12, 29, 23, 59, 59}},
        {"into the next month and year", 36525.0 + 86399.7 * second, {2000, 1, 1, 0, 0, 0}},
        {"into the last day", 2958465.0 - 0.2 * second, {9999, 12, 31, 0, 0, 0}},
    };
    for (const RoundingCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PartsOf(DateTime(c.days)), c.expected);
    }
}

TEST(DateTimeCalendar, ValuesOutsideTheRangeDoNotTakeApart) {
    const double second = 1.0 / 86400.0;
    // 2958465 plus 86399.6 s rounds up to 10000-01-01, and -657435 is 0099-12-31; both fall just
    // outside, like NaN and infinity.
    const double outside[] = {2958466.0, 2958465.0 + 86399.6 * second, -657435.0, -657435.5, 1e300,
                              std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()};
    for (double days : outside) {
        DateTimeParts parts;
        EXPECT_FALSE(DateTime(days).GetParts(parts)) << days;
        EXPECT_TRUE(DateTime(days).Format().empty()) << days;
    }
}

TEST(DateTimeCalendar, InvalidOrNullStatusDoesNotTakeApart) {
    DateTimeParts parts;
    // 100.0 is well inside the range, so only the status makes these fail.
    EXPECT_FALSE(DateTime(100.0, DateTime::invalid).GetParts(parts));
    EXPECT_FALSE(DateTime(100.0, DateTime::null).GetParts(parts));
    EXPECT_TRUE(DateTime(100.0, DateTime::invalid).Format().empty());
    EXPECT_TRUE(DateTime(100.0, DateTime::null).Format().empty());
}

TEST(DateTimeCalendar, PartsOutOfRangeGiveAnInvalidValue) {
    // Each moment has exactly one bad part. 1900 is not a leap year because a century must divide
    // by 400, and 99-12-31 23:59:59 is one second before the first day.
    const Moment invalidParts[] = {
        {2026, 13, 1, 0, 0, 0}, {2026, 0, 1, 0, 0, 0},  {2026, 2, 30, 0, 0, 0}, {2023, 2, 29, 0, 0, 0},
        {1900, 2, 29, 0, 0, 0}, {2026, 4, 31, 0, 0, 0}, {2026, 1, 0, 0, 0, 0},  {99, 12, 31, 23, 59, 59},
        {10000, 1, 1, 0, 0, 0}, {2026, 1, 1, 24, 0, 0}, {2026, 1, 1, 0, 60, 0}, {2026, 1, 1, 0, 0, 60},
        {2026, 1, 1, -1, 0, 0}, {2026, 1, 1, 0, -1, 0}, {2026, 1, 1, 0, 0, -1}, {-2026, 1, 1, 0, 0, 0},
    };
    for (const Moment& m : invalidParts) {
        SCOPED_TRACE(testing::PrintToString(m));
        EXPECT_EQ(Make(m).status, DateTime::invalid);
    }
    // The leap day itself and the first day itself are accepted, so the limits are exact.
    EXPECT_EQ(Make({2024, 2, 29, 0, 0, 0}).status, DateTime::valid);
    EXPECT_EQ(Make({100, 1, 1, 0, 0, 0}).status, DateTime::valid);
}

// The four counts are all subtracted; negative counts move the value forward.
struct ShiftCase {
    const char* name;
    Moment from;
    int days, hours, minutes, seconds;
    Moment expected;
};

TEST(DateTimeMinus, RollsBackAcrossMidnightMonthAndYear) {
    // "All four": 2026-03-01 01:02:03 minus one day is 02-28 01:02:03, and minus 2:03:04 more
    // crosses midnight to 02-27 22:58:59. "Inside a negative day" goes back in time while its raw
    // value rises from -1.75 to -1.5.
    const ShiftCase cases[] = {
        {"same day", {2026, 3, 14, 14, 30, 0}, 0, 1, 0, 0, {2026, 3, 14, 13, 30, 0}},
        {"two days", {2026, 3, 14, 14, 30, 0}, 2, 0, 0, 0, {2026, 3, 12, 14, 30, 0}},
        {"nothing", {2026, 3, 14, 14, 30, 0}, 0, 0, 0, 0, {2026, 3, 14, 14, 30, 0}},
        {"midnight", {2026, 3, 14, 0, 10, 0}, 0, 0, 15, 0, {2026, 3, 13, 23, 55, 0}},
        {"month", {2026, 3, 1, 0, 10, 0}, 0, 0, 15, 0, {2026, 2, 28, 23, 55, 0}},
        {"leap month", {2024, 3, 1, 0, 10, 0}, 1, 0, 0, 0, {2024, 2, 29, 0, 10, 0}},
        {"year", {2026, 1, 1, 0, 10, 0}, 1, 0, 0, 0, {2025, 12, 31, 0, 10, 0}},
        {"seconds", {2026, 1, 1, 0, 0, 0}, 0, 0, 0, 1, {2025, 12, 31, 23, 59, 59}},
        {"a whole week of minutes", {2026, 1, 3, 12, 0, 0}, 0, 0, 7 * 24 * 60, 0, {2025, 12, 27, 12, 0, 0}},
        {"all four", {2026, 3, 1, 1, 2, 3}, 1, 2, 3, 4, {2026, 2, 27, 22, 58, 59}},
        {"onto the epoch", {1899, 12, 30, 0, 10, 0}, 0, 0, 10, 0, {1899, 12, 30, 0, 0, 0}},
        {"across the epoch", {1899, 12, 30, 0, 10, 0}, 0, 0, 15, 0, {1899, 12, 29, 23, 55, 0}},
        {"within the negative region", {1899, 12, 29, 6, 0, 0}, 0, 7, 0, 0, {1899, 12, 28, 23, 0, 0}},
        {"inside a negative day", {1899, 12, 29, 18, 0, 0}, 0, 6, 0, 0, {1899, 12, 29, 12, 0, 0}},
        {"forward across the epoch", {1899, 12, 29, 23, 55, 0}, 0, 0, -15, 0, {1899, 12, 30, 0, 10, 0}},
        {"forward into a new year", {2025, 12, 31, 23, 0, 0}, 0, -2, 0, 0, {2026, 1, 1, 1, 0, 0}},
        {"years back", {2026, 3, 1, 0, 0, 0}, 46082, 0, 0, 0, {1899, 12, 30, 0, 0, 0}},
        {"to the first day", {100, 1, 2, 0, 0, 0}, 1, 0, 0, 0, {100, 1, 1, 0, 0, 0}},
    };
    for (const ShiftCase& c : cases) {
        SCOPED_TRACE(c.name);
        const DateTime shifted = Make(c.from).Minus(c.days, c.hours, c.minutes, c.seconds);
        EXPECT_EQ(PartsOf(shifted), c.expected);
        // Exactly the value built from the parts, so that equal moments compare equal.
        EXPECT_EQ(shifted, Make(c.expected));
    }
}

TEST(DateTimeMinus, KeepsTheTimeOfDayOfARawValue) {
    // -1.25 is 1899-12-29 06:00; minus 7 h is 1899-12-28 23:00, stored as -2 - 23/24 because the
    // fraction counts away from zero. 0.25 minus 12 h is 1899-12-29 18:00, which is -1.75.
    EXPECT_NEAR(DateTime(-1.25).Minus(0, 7, 0, 0).days, -2.0 - 23.0 / 24.0, 1e-12);
    EXPECT_NEAR(DateTime(0.25).Minus(0, 12, 0, 0).days, -1.75, 1e-12);
}

TEST(DateTimeMinus, ShiftingBackAndForthReturnsToTheSameValue) {
    // Samples about 3600 days, with 06:00 written as +0.25 or -0.25 by sign. Undoing the shift
    // with negated counts must give exactly the start value, with no rounding drift.
    for (int dayNumber = -657000; dayNumber <= 2958000; dayNumber += 997) {
        const DateTime start = DateTime(dayNumber >= 0 ? dayNumber + 0.25 : dayNumber - 0.25);
        const DateTime there = start.Minus(3, 7, 11, 13);
        const DateTime back = there.Minus(-3, -7, -11, -13);
        if (!(back == start)) {
            ADD_FAILURE() << "from " << start.days << " to " << there.days << " back " << back.days;
            return;
        }
    }
}

TEST(DateTimeMinus, LeavingTheRangeGivesAnInvalidValue) {
    // One second past either end leaves the range. INT_MAX days far exceeds the roughly 3.6
    // million days in range, and the result must be invalid rather than wrap.
    EXPECT_EQ(Make({100, 1, 1, 0, 0, 0}).Minus(0, 0, 0, 1).status, DateTime::invalid);
    EXPECT_EQ(Make({9999, 12, 31, 23, 59, 59}).Minus(0, 0, 0, -1).status, DateTime::invalid);
    EXPECT_EQ(Make({2026, 1, 1, 0, 0, 0}).Minus(std::numeric_limits<int>::max(), 23, 59, 59).status,
              DateTime::invalid);
}

TEST(DateTimeMinus, InvalidAndNullStayAsTheyAre) {
    // Invalid and null values come back unchanged, days included. A NaN with the default status
    // comes out invalid.
    EXPECT_EQ(DateTime(5.0, DateTime::invalid).Minus(0, 0, 15, 0), DateTime(5.0, DateTime::invalid));
    EXPECT_EQ(DateTime(5.0, DateTime::null).Minus(0, 0, 15, 0), DateTime(5.0, DateTime::null));
    EXPECT_EQ(DateTime(std::numeric_limits<double>::quiet_NaN()).Minus(0, 0, 15, 0).status, DateTime::invalid);
}

TEST(DateTimeClock, NowFollowsTheDeviceClock) {
    const char* saved = std::getenv("HANDHELD_NOW");
    // Copied into a string because a later setenv may invalidate the pointer getenv returned.
    const std::string savedValue = saved ? saved : "";
    setenv("HANDHELD_NOW", "2026-03-01T09:30:15", 1);
    // Now is read while the variable is set, and the variable is restored before the check so
    // later tests see the original environment.
    const DateTime now = DateTime::Now();
    if (saved)
        setenv("HANDHELD_NOW", savedValue.c_str(), 1);
    else
        unsetenv("HANDHELD_NOW");
    EXPECT_EQ(now, Make({2026, 3, 1, 9, 30, 15}));
}

}  // namespace
}  // namespace handheld
