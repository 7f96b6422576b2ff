#pragma once
// Command lines as the desktop platform reads them: one text holding the program and its
// arguments. A program path with a space must be quoted, or the platform has to guess
// where the program name ends.

#include <string>
#include <string_view>
#include <vector>

namespace desktop {

// Puts a path or argument in double quotes so that SplitCommandLine gives it back unchanged.
std::string QuoteArgument(std::string_view argument);

// Splits a command line the way the platform does when it is given no separate program name:
// the program runs to the closing quote when the line starts with one, otherwise to the first
// blank; the arguments follow the C runtime's rules (quotes group, backslashes before a quote
// escape it).
std::vector<std::string> SplitCommandLine(std::string_view commandLine);

}  // namespace desktop
