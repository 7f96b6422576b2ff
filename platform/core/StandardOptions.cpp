/*
 * Checks the arguments for the two standard options and answers the first one found on standard
 * output. Its status is 1 when the output cannot be flushed.
 */
#include "platform/core/StandardOptions.h"

#include <cstdio>
#include <string>

namespace handheld {

std::string_view HeronwayVersion() { return HERONWAY_VERSION; }

std::optional<int> AnswerStandardOptions(int argc, char** argv, std::string_view program, std::string_view usage) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        // Arguments after "--" are operands, so a "--help" there is left to the program.
        if (argument == "--")
            break;
        if (argument == "--help") {
            std::fwrite(usage.data(), 1, usage.size(), stdout);
            return std::fflush(stdout) == 0 ? 0 : 1;
        }
        if (argument == "--version") {
            // A program passed as "vesta" prints "vesta (Heronway) " followed by the version and a
            // newline.
            const std::string line = std::string(program) + " (Heronway) " + std::string(HeronwayVersion()) + "\n";
            std::fputs(line.c_str(), stdout);
            return std::fflush(stdout) == 0 ? 0 : 1;
        }
    }
    return std::nullopt;
}

}  // namespace handheld
