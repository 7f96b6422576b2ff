#pragma once
// An OLE Automation date: days since 1899-12-30 00:00 as a double, the fraction being the
// time of day, with a status. Days before 1899-12-30 keep a positive time fraction:
// -1.25 is 1899-12-29 06:00. Valid dates run from year 100 to 9999.

#include <cstdint>
#include <string>
#include <string_view>

namespace handheld {

struct DateTimeParts {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    int dayOfWeek = 0;  // 0 Sunday .. 6 Saturday
};

class DateTime {
public:
    enum Status : std::int32_t { valid = 0, invalid = 1, null = 2 };

    double days = 0.0;
    std::int32_t status = valid;

    DateTime() = default;
    DateTime(double d, std::int32_t s = valid) : days(d), status(s) {}

    // An invalid DateTime when a part is out of range.
    static DateTime FromParts(int year, int month, int day, int hour, int minute, int second);
    // The device clock's current local date and time.
    static DateTime Now();

    // Takes the value apart, rounded to the nearest second; false unless valid and in range.
    bool GetParts(DateTimeParts& parts) const;

    // The moment as a straight count of days since 1899-12-30 00:00, negative before it:
    // 1899-12-29 06:00 (days -1.25) is -0.75 and 18:00 of that day (-1.75) is -0.25. Moments
    // order in time by this value; raw `days` do not before 1899-12-30, where the time of day
    // counts away from the epoch.
    double TimelineDays() const;

    // The moment shifted back by a span of days, hours, minutes and seconds (negative
    // parts shift forward); the date rolls back across midnight, month and year as needed.
    // Invalid when the result leaves years 100 to 9999; an invalid or null value is
    // returned unchanged.
    DateTime Minus(int days, int hours, int minutes, int seconds) const;

    // The platform's standard date-and-time text of the user's locale (LC_ALL, LC_TIME,
    // LANG): the date with a four-digit year, then the time with seconds, no zone name.
    // Empty for an invalid or null value.
    std::u16string Format() const;
    // Parses text in the form Format writes (a date alone means midnight). On failure the
    // value becomes invalid and false is returned.
    bool Parse(std::u16string_view text);

    friend bool operator==(const DateTime& a, const DateTime& b) {
        return a.days == b.days && a.status == b.status;
    }
};

// The locale name the date text follows, from LC_ALL, LC_TIME or LANG, the first that is
// set and not empty, without codeset or modifier ("de_DE.UTF-8" gives "de_DE"; "en_US" when
// none is set or it is "C" or "POSIX"). Exposed for tests and tools.
std::string UserLocaleName();

}  // namespace handheld
