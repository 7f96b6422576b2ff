/*
 * Parses ISO-style local times and supplies the current local time. CurrentLocalTime uses
 * HANDHELD_NOW when it parses. Otherwise it writes a warning to stderr and falls back to the
 * system clock.
 */
#include "platform/core/Clock.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace handheld {

bool ParseIsoLocalTime(const char* text, LocalTime& out) {
    LocalTime t;
    char separator = 0;
    int consumed = 0;
    // %c takes any one character as the separator, so it is checked after the call. %n is not
    // counted in the six fields.
    const int fields = std::sscanf(text, "%4d-%2d-%2d%c%2d:%2d%n", &t.year, &t.month, &t.day,
                                   &separator, &t.hour, &t.minute, &consumed);
    if (fields != 6 || (separator != 'T' && separator != ' '))
        return false;
    const char* rest = text + consumed;
    // Seconds are optional. "2026-03-01T09:30" leaves second at 0.
    if (*rest == ':') {
        int more = 0;
        if (std::sscanf(rest, ":%2d%n", &t.second, &more) != 1)
            return false;
        rest += more;
    }
    // Any trailing text, such as a zone suffix, makes the whole time invalid.
    if (*rest != '\0')
        return false;
    if (t.month < 1 || t.month > 12 || t.day < 1 || t.day > 31 || t.hour > 23 || t.minute > 59 ||
        t.second > 59 || t.hour < 0 || t.minute < 0 || t.second < 0)
        return false;
    out = t;
    return true;
}

LocalTime CurrentLocalTime() {
    if (const char* fixed = std::getenv("HANDHELD_NOW"); fixed && *fixed) {
        LocalTime t;
        if (ParseIsoLocalTime(fixed, t))
            return t;
        std::fprintf(stderr, "HANDHELD_NOW=\"%s\" is not a local time like 2026-03-01T09:30:00; "
                             "using the system clock\n", fixed);
    }
    const std::time_t now = std::time(nullptr);
    std::tm local {};
    localtime_r(&now, &local);
    // struct tm counts years from 1900 and months from 0, hence the offsets.
    return LocalTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                     local.tm_hour,        local.tm_min,     local.tm_sec};
}

}  // namespace handheld
