#include "platform/ole/DateTime.h"

#include "platform/core/Clock.h"
#include "platform/ole/DateText.h"

#include <cmath>

namespace handheld {
namespace {

constexpr std::int64_t kSecondsPerDay = 86400;
constexpr std::int64_t kMillisPerDay = kSecondsPerDay * 1000;
constexpr std::int64_t kFirstDay = -657434;  // 0100-01-01
constexpr std::int64_t kLastDay = 2958465;   // 9999-12-31
constexpr int kFirstYear = 100, kLastYear = 9999;

// Days from 1899-12-30 to a date of the proleptic Gregorian calendar
// (H. Hinnant's days_from_civil, moved from 1970-01-01 to the OLE epoch).
std::int64_t DayNumber(int year, int month, int day) {
    const std::int64_t y = year - (month <= 2 ? 1 : 0);
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yearOfEra = y - era * 400;
    const std::int64_t dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468 + 25569;
}

void CivilDate(std::int64_t dayNumber, int& year, int& month, int& day) {
    const std::int64_t z = dayNumber - 25569 + 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t dayOfEra = z - era * 146097;
    const std::int64_t yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const std::int64_t mp = (5 * dayOfYear + 2) / 153;
    day = int(dayOfYear - (153 * mp + 2) / 5 + 1);
    month = int(mp < 10 ? mp + 3 : mp - 9);
    year = int(yearOfEra + era * 400 + (month <= 2 ? 1 : 0));
}

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// The OLE value of a calendar day and a time of day. Before the epoch the day counts
// down while the time still counts up: 1899-12-29 06:00 is -1.25, not -0.75.
double OleValue(std::int64_t dayNumber, double secondsOfDay) {
    const double fraction = secondsOfDay / double(kSecondsPerDay);
    return dayNumber >= 0 ? double(dayNumber) + fraction : double(dayNumber) - fraction;
}

// The inverse: the calendar day is the whole part toward zero, the time of day the
// magnitude of what is left. False for values no date can have.
bool SplitOle(double days, std::int64_t& dayNumber, double& secondsOfDay) {
    if (!std::isfinite(days) || std::fabs(days) > 1e7)
        return false;
    const double whole = std::trunc(days);
    dayNumber = std::int64_t(whole);
    secondsOfDay = std::fabs(days - whole) * double(kSecondsPerDay);
    return true;
}

std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    const std::int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

}  // namespace

DateTime DateTime::FromParts(int year, int month, int day, int hour, int minute, int second) {
    if (year < kFirstYear || year > kLastYear || month < 1 || month > 12 || day < 1 ||
        day > DaysInMonth(year, month) || hour < 0 || hour > 23 || minute < 0 || minute > 59 ||
        second < 0 || second > 59)
        return DateTime(0.0, invalid);
    return DateTime(OleValue(DayNumber(year, month, day), hour * 3600 + minute * 60 + second));
}

DateTime DateTime::Now() {
    const LocalTime t = CurrentLocalTime();
    return FromParts(t.year, t.month, t.day, t.hour, t.minute, t.second);
}

bool DateTime::GetParts(DateTimeParts& parts) const {
    std::int64_t dayNumber = 0;
    double secondsOfDay = 0;
    if (status != valid || !SplitOle(days, dayNumber, secondsOfDay))
        return false;
    // To the nearest second: 23:59:59.6 is midnight of the next calendar day.
    std::int64_t seconds = std::llround(secondsOfDay);
    if (seconds >= kSecondsPerDay) {
        seconds -= kSecondsPerDay;
        ++dayNumber;
    }
    if (dayNumber < kFirstDay || dayNumber > kLastDay)
        return false;
    CivilDate(dayNumber, parts.year, parts.month, parts.day);
    parts.hour = int(seconds / 3600);
    parts.minute = int(seconds / 60 % 60);
    parts.second = int(seconds % 60);
    parts.dayOfWeek = int(((dayNumber % 7) + 7 + 6) % 7);  // 1899-12-30 was a Saturday
    return true;
}

double DateTime::TimelineDays() const {
    const double whole = std::trunc(days);
    return whole + std::fabs(days - whole);
}

DateTime DateTime::Minus(int spanDays, int hours, int minutes, int seconds) const {
    std::int64_t dayNumber = 0;
    double secondsOfDay = 0;
    if (status != valid)
        return *this;
    if (!SplitOle(days, dayNumber, secondsOfDay))
        return DateTime(0.0, invalid);
    // On a straight count of milliseconds, where going back never has to care on which
    // side of the epoch a day lies. A millisecond is finer than an OLE date resolves near
    // year 9999, so nothing real is lost, and whole seconds stay exactly whole.
    const std::int64_t span =
        ((std::int64_t(spanDays) * 24 + hours) * 60 + minutes) * 60 + std::int64_t(seconds);
    const std::int64_t moment = dayNumber * kMillisPerDay + std::llround(secondsOfDay * 1000.0) - span * 1000;
    const std::int64_t newDay = FloorDiv(moment, kMillisPerDay);
    if (newDay < kFirstDay || newDay > kLastDay)
        return DateTime(0.0, invalid);
    return DateTime(OleValue(newDay, double(moment - newDay * kMillisPerDay) / 1000.0));
}

std::u16string DateTime::Format() const {
    DateTimeParts parts;
    if (!GetParts(parts))
        return {};
    return datetext::Format(parts);
}

bool DateTime::Parse(std::u16string_view text) {
    DateTimeParts parts;
    DateTime parsed(0.0, invalid);
    if (datetext::Parse(text, parts))
        parsed = FromParts(parts.year, parts.month, parts.day, parts.hour, parts.minute, parts.second);
    *this = parsed;
    return status == valid;
}

}  // namespace handheld
