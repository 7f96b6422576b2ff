#pragma once
// Moments of the diary in ISO 8601, for exchange with other programs.
//
// The diary keeps local wall-clock time: visits and intakes as an OLE date, readings and
// temperature checks as the user's locale text. Outside the diary a moment carries the
// local offset that held at that moment (the host's time zone, TZ), so that it means the
// same everywhere.

#include <optional>
#include <string>
#include <string_view>

#include "platform/ole/DateTime.h"

// "2026-03-05T14:00:00+01:00"; empty for a value that is not a valid date.
std::string IsoWithOffset(const handheld::DateTime& local);

// Reads "YYYY-MM-DD", "YYYY-MM-DDTHH:MM[:SS[.fff]]" (a blank may stand for the T), with or
// without an offset ("Z", "+01:00", "+0100", "+01"). A moment with an offset is turned into
// the local time that it is here; one without is taken as local time. Fractions of a second
// are dropped, as the diary keeps whole seconds. Empty when the text is no such moment.
std::optional<handheld::DateTime> ParseIsoMoment(std::string_view text);

// A reading's or a check's moment from its stored text, parsed with the user's locale as the
// program parses it. Empty when the text does not read in this locale.
std::optional<handheld::DateTime> StoredMoment(const std::u16string& text);
