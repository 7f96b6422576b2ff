// The user's alphabetical order: the locale's collation, case ignored, equal texts tied.

#include "platform/ole/Collation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/core/Text.h"
#include "platform/ole/tests/LocaleVariables.h"

namespace handheld {
namespace {

// Clears LC_ALL, LC_COLLATE and LANG for each test and puts them back afterwards.
class CollationTest : public LocaleVariablesTest {
protected:
    CollationTest() : LocaleVariablesTest("LC_COLLATE") {}
};

std::vector<std::string> SortedForUser(std::vector<std::u16string> texts) {
    std::stable_sort(texts.begin(), texts.end(),
                     [](const std::u16string& a, const std::u16string& b) { return CompareForUser(a, b) < 0; });
    std::vector<std::string> utf8;
    for (const auto& text : texts)
        utf8.push_back(Utf16ToUtf8(text));
    return utf8;
}

struct OrderCase {
    const char* locale;
    std::vector<std::u16string> texts;
    std::vector<std::string> sorted;
};

TEST_F(CollationTest, TextsSortAsTheLocaleDoesIgnoringCase) {
    const std::vector<std::u16string> names = {u"Tropfen", u"\u00D6l", u"oral", u"\u00DCber der Stirn",
                                               u"Z\u00E4pfchen", u"\u00C5sa", u"\u00E4u\u00DFerlich", u"Ampulle"};
    const OrderCase cases[] = {
        // German: umlauts sort with their base letters.
        {"de_DE.UTF-8", names,
         {"Ampulle", "Åsa", "äußerlich", "Öl", "oral", "Tropfen", "Über der Stirn", "Zäpfchen"}},
        // Swedish: å, ä, ö follow z, ü goes with y.
        {"sv_SE.UTF-8", names,
         {"Ampulle", "oral", "Tropfen", "Über der Stirn", "Zäpfchen", "Åsa", "äußerlich", "Öl"}},
        // No locale set: the default order, still not by character code.
        {"", {u"\u00D6l", u"Tropfen", u"oral"}, {"Öl", "oral", "Tropfen"}},
        // Case is ignored, and texts equal but for case keep the order they came in.
        {"en_US.UTF-8", {u"aspirin", u"Zinc", u"ASPIRIN", u"Aspirin", u"beta"},
         {"aspirin", "ASPIRIN", "Aspirin", "beta", "Zinc"}},
    };
    for (const OrderCase& c : cases) {
        SCOPED_TRACE(c.locale);
        if (*c.locale)
            setenv("LC_ALL", c.locale, 1);
        else
            unsetenv("LC_ALL");
        EXPECT_EQ(SortedForUser(c.texts), c.sorted);
    }
}

TEST_F(CollationTest, RanksFollowTheSameOrderAndTieEqualTexts) {
    setenv("LC_ALL", "sv_SE.UTF-8", 1);
    const std::vector<int> ranks = RanksForUser({u"\u00D6l", u"oral", u"ORAL", u"Zink", u""});
    EXPECT_EQ(ranks, (std::vector<int>{3, 1, 1, 2, 0}));
    EXPECT_TRUE(RanksForUser({}).empty());
}

TEST_F(CollationTest, LocaleComesFromTheCollationVariables) {
    EXPECT_EQ(CollationLocaleName(), "en_US");
    setenv("LANG", "de_DE.UTF-8", 1);
    EXPECT_EQ(CollationLocaleName(), "de_DE");
    setenv("LC_COLLATE", "sv_SE.UTF-8", 1);
    EXPECT_EQ(CollationLocaleName(), "sv_SE");
    setenv("LC_ALL", "C", 1);
    EXPECT_EQ(CollationLocaleName(), "en_US");
}

}  // namespace
}  // namespace handheld
