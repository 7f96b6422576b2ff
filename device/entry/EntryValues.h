#pragma once
// Values the entry dialogs build from their controls, as the tables store them.

#include <charconv>
#include <cstdint>
#include <string>

#include "platform/ole/DateTime.h"

// The moment with the day of the date picker and the clock of the time picker.
inline handheld::DateTime PickedMoment(const handheld::DateTime& date, const handheld::DateTime& time) {
    handheld::DateTimeParts day, clock;
    date.GetParts(day);
    time.GetParts(clock);
    return handheld::DateTime::FromParts(day.year, day.month, day.day, clock.hour, clock.minute, clock.second);
}

// "%.2f" in every locale: the stored text is read back with a decimal point.
inline std::u16string TwoDecimals(double value) {
    char digits[64];
    const auto end = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, 2).ptr;
    return std::u16string(digits, end);
}

// "%d".
inline std::u16string IntegerText(std::int32_t value) {
    const std::string digits = std::to_string(value);
    return std::u16string(digits.begin(), digits.end());
}
