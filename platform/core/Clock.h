#pragma once
// The device's clock. HANDHELD_NOW (ISO 8601 local time, "2026-03-01T09:30:00") fixes it
// for tests and demonstrations; otherwise it is the host's local time.

namespace handheld {

struct LocalTime {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

LocalTime CurrentLocalTime();
// Parses "YYYY-MM-DD[T ]HH:MM[:SS]"; false when the text is not such a time.
bool ParseIsoLocalTime(const char* text, LocalTime& out);

}  // namespace handheld
