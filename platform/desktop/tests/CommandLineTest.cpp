/*
 * Checks that SplitCommandLine splits a line by the platform's quoting rules, and that
 * QuoteArgument output comes back unchanged from a split. That round trip is what lets paths with
 * spaces reach a started program intact.
 */
#include <gtest/gtest.h>

#include "platform/desktop/CommandLine.h"

namespace {

using desktop::QuoteArgument;
using desktop::SplitCommandLine;
using Parts = std::vector<std::string>;

struct SplitCase {
    const char* line;
    Parts parts;
};

// Backslashes count only before a quote. An even run halves and the quote toggles quoting (a\\"b
// c" gives a\b c), and an odd run halves and leaves a literal quote. Elsewhere they stay as
// written, and "" inside quotes gives one quote. The last case shows the program name keeping a
// backslash before its closing quote.
TEST(SplitCommandLine, FollowsThePlatformsRules) {
    const SplitCase cases[] = {
        {"", {}},
        {"   ", {}},
        {"prog", {"prog"}},
        {"\"/opt/ce services/CEAppMgr.exe\" \"/tmp/ZEP/ZEP.INI\"", {"/opt/ce services/CEAppMgr.exe", "/tmp/ZEP/ZEP.INI"}},
        // Unquoted, a path with a space is cut at the space: the reason both paths are quoted.
        {"/opt/ce services/CEAppMgr.exe /tmp/ZEP/ZEP.INI", {"/opt/ce", "services/CEAppMgr.exe", "/tmp/ZEP/ZEP.INI"}},
        {"prog a\\\\\"b c\"", {"prog", "a\\b c"}},
        {"prog a\\\"b", {"prog", "a\"b"}},
        {"prog a\\b\\ c", {"prog", "a\\b\\", "c"}},
        {"prog \"\"", {"prog", ""}},
        {"prog \"a\"\"b\"", {"prog", "a\"b"}},
        {"\"C:\\dir\\\" rest", {"C:\\dir\\", "rest"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SplitCommandLine(c.line), c.parts) << c.line;
}

TEST(QuoteArgument, SplitGivesTheArgumentBack) {
    // Each argument is an edge: empty, trailing backslashes that must not escape the closing
    // quote, embedded quotes, and a tab.
    for (const std::string argument : {"", "plain", "with space", "trailing\\", "two\\\\", "a\"quote", "\\\"", "tab\there"}) {
        const std::string line = "prog " + QuoteArgument(argument);
        EXPECT_EQ(SplitCommandLine(line), (Parts{"prog", argument})) << line;
    }
    EXPECT_EQ(QuoteArgument("/opt/ce services"), "\"/opt/ce services\"");
}

}  // namespace
