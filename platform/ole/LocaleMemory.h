#pragma once
// The locales the program has run under, most recent first.
//
// Moments kept as text (readings, checks, reminder texts) are written in the user's locale of
// the day; after the person switches locale they are read with the earlier ones. The list
// lives in the file "locales" in the program's folder, beside the tables and never inside
// them: one locale name a line, most recent first, readable by the owner only.

#include <string>
#include <string_view>
#include <vector>

#include "platform/ole/DateTime.h"

namespace handheld {

// Puts the user's current locale at the head of the list (written only when it changes).
// Called once at start-up. False when the file cannot be written; reading goes on anyway.
bool RememberUserLocale();

// The remembered locales other than the current one, most recent first.
std::vector<std::string> EarlierLocales();

// Reads a moment with the current locale, then with each earlier one; false (and `moment`
// invalid) when none reads it.
bool ParseInAnyKnownLocale(std::u16string_view text, DateTime& moment);

// Forgets what was read from the file, so the next call reads it again (tests).
void ForgetRememberedLocalesForTesting();

}  // namespace handheld
