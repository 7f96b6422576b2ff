#pragma once
// The user's date-and-time text: the locale's short date with a four-digit year, a blank,
// and the locale's time with seconds and without a zone name. Formatting and parsing share
// one compiled pattern per locale, so whatever is written reads back to the same second.

#include "platform/ole/DateTime.h"

#include <functional>
#include <string>
#include <string_view>

namespace handheld::datetext {

// Writes the parts (year, month, day, hour, minute, second; dayOfWeek for day names).
std::u16string Format(const DateTimeParts& parts);

// Reads text written by Format. Surrounding blanks are ignored, any run of blanks matches
// a blank of the pattern, AM/PM matches regardless of case, digits may be ASCII or the
// locale's own, and a date without a time means midnight (the form other writers use for
// midnight). Only checks the form: the caller checks that the parts make a real date.
bool Parse(std::u16string_view text, DateTimeParts& parts);

// The same, under a named locale ("en_US") instead of the user's: for moments written under
// a locale the program ran with before.
std::u16string FormatIn(const std::string& locale, const DateTimeParts& parts);
bool ParseIn(const std::string& locale, std::u16string_view text, DateTimeParts& parts);

// Of the texts Format writes for moments from `firstYear` to `lastYear`, one that is at
// least as wide as each of them by a `width` that adds up over a text's pieces (as a sum of
// character advances does): every field at its widest value, which need not make a real
// moment. It fits a column of thousands of moments without writing each one.
std::u16string WidestText(const std::function<int(std::u16string_view)>& width, int firstYear, int lastYear);

// The pattern in use, in Qt's notation ("M/d/yyyy h:mm:ss AP"): for tests and tools.
std::u16string Pattern();

// Its date part and its time part alone, in the same notation: what the date and time
// pickers show, so that a picker reads exactly as the stored text and the reports do.
std::u16string DatePattern();
std::u16string TimePattern();

}  // namespace handheld::datetext
