#pragma once
// The options every Heronway program answers the same way, as GNU programs do: "--help"
// prints the program's usage on standard output and "--version" its name and version; either
// ends the program at once with status 0, before anything else is read or written.

#include <optional>
#include <string_view>

namespace handheld {

// The version of the Heronway release this program belongs to ("1.0").
std::string_view HeronwayVersion();

// The exit status when the arguments (after argv[0], up to a "--") hold "--help" or
// "--version", which were then answered; nothing when the program should go on.
std::optional<int> AnswerStandardOptions(int argc, char** argv, std::string_view program, std::string_view usage);

}  // namespace handheld
