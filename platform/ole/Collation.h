#pragma once
// The user's alphabetical order: texts compared as the person's locale sorts them, case
// ignored (the platform's string comparison, which sorted lists and reports use). The locale
// comes from LC_ALL, LC_COLLATE or LANG, the first that is set and not empty.

#include <string>
#include <string_view>
#include <vector>

namespace handheld {

// Negative, 0 or positive as `a` sorts before, with or after `b`. Texts that differ only in
// case compare equal, so a stable sort keeps them in the order they came in.
int CompareForUser(std::u16string_view a, std::u16string_view b);

// Each text's rank in that order (texts that compare equal share a rank), so that a sort of
// many rows compares integers instead of texts.
std::vector<int> RanksForUser(const std::vector<std::u16string>& texts);

// The locale name the order follows ("sv_SE"), "en_US" when none is set. For tests and tools.
std::string CollationLocaleName();

}  // namespace handheld
