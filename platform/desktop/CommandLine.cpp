/*
 * Builds and splits desktop command lines under the runtime's quoting rules; QuoteArgument wraps a
 * text so that SplitCommandLine gives it back unchanged. Splitting takes the program name first,
 * where quotes only group and backslashes are plain characters. Arguments follow: quotes toggle
 * grouping, two quotes inside a group give one quote, and a run of backslashes is literal unless a
 * quote follows it.
 */
#include "platform/desktop/CommandLine.h"

namespace desktop {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

std::string QuoteArgument(std::string_view argument) {
    std::string quoted = "\"";
    std::size_t backslashes = 0;
    for (char c : argument) {
        // Backslashes are counted, not copied, until the next character shows whether they stand
        // before a quote.
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        if (c == '"') {
            // Backslashes before a quote are doubled and the quote itself is escaped.
            quoted.append(backslashes * 2 + 1, '\\');
        } else {
            quoted.append(backslashes, '\\');
        }
        backslashes = 0;
        quoted += c;
    }
    // Backslashes before the closing quote are doubled so they do not escape it.
    quoted.append(backslashes * 2, '\\');
    quoted += '"';
    return quoted;
}

std::vector<std::string> SplitCommandLine(std::string_view line) {
    std::vector<std::string> parts;
    std::size_t i = 0;
    while (i < line.size() && IsBlank(line[i]))
        ++i;
    // A line of blanks only gives no parts at all, not an empty program name.
    if (i == line.size())
        return parts;

    // The program name: no escapes, a quote only groups.
    std::string program;
    if (line[i] == '"') {
        ++i;
        while (i < line.size() && line[i] != '"')
            program += line[i++];
        // An unclosed quote runs the program name to the end of the line.
        if (i < line.size())
            ++i;
    } else {
        while (i < line.size() && !IsBlank(line[i]))
            program += line[i++];
    }
    parts.push_back(program);

    while (true) {
        while (i < line.size() && IsBlank(line[i]))
            ++i;
        if (i == line.size())
            break;
        std::string argument;
        bool inQuotes = false;
        // Blanks end an argument only outside quotes, and a quote may open or close anywhere
        // within it, so a"b c"d is the single argument ab cd.
        while (i < line.size() && (inQuotes || !IsBlank(line[i]))) {
            if (line[i] == '\\') {
                std::size_t backslashes = 0;
                while (i < line.size() && line[i] == '\\') {
                    ++backslashes;
                    ++i;
                }
                if (i < line.size() && line[i] == '"') {
                    // Four backslashes before a quote give two backslashes, and the quote then
                    // toggles grouping. Three give one backslash and a literal quote.
                    argument.append(backslashes / 2, '\\');
                    if (backslashes % 2 == 1) {
                        argument += '"';
                        ++i;
                    }
                } else {
                    argument.append(backslashes, '\\');
                }
            } else if (line[i] == '"') {
                // Two quotes inside a quoted part stand for one quote.
                if (inQuotes && i + 1 < line.size() && line[i + 1] == '"') {
                    argument += '"';
                    i += 2;
                } else {
                    inQuotes = !inQuotes;
                    ++i;
                }
            } else {
                argument += line[i++];
            }
        }
        // An argument written as "" is kept as an empty string.
        parts.push_back(argument);
    }
    return parts;
}

}  // namespace desktop
