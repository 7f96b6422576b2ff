/*
 * Tests the text services. It covers code-page conversion both ways, with '?' for what the page
 * lacks and a byte limit, and the integer and floating-point readers, which take a leading number.
 * It also checks UTF-8 round trips, with replacement characters for broken input.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/Text.h"

using namespace handheld;

TEST(AnsiToUtf16, MapsTheWindows1252Page) {
    struct Case { std::string bytes; std::u16string text; };
    const Case cases[] = {
        {"oral", u"oral"},
        {"", u""},
        {"\x80", u"\u20AC"},          // euro sign
        {"\x9F", u"\u0178"},          // Y with diaeresis
        {"\x81", u"\u0081"},          // undefined in the page: kept as the control character
        {"\xB0" "C", u"\u00B0C"},     // degree sign
        {"\xE9t\xE9", u"\u00E9t\u00E9"},
    };
    // The bytes are streamed on failure so that the failing case can be told apart.
    for (const auto& c : cases)
        EXPECT_EQ(AnsiToUtf16(c.bytes), c.text) << c.bytes;
}

TEST(Utf16ToAnsi, ReplacesWhatThePageCannotHoldAndHonoursTheLimit) {
    EXPECT_EQ(Utf16ToAnsi(u"36.60\u00B0"), "36.60\xB0");
    EXPECT_EQ(Utf16ToAnsi(u"\u20AC5"), "\x80" "5");
    EXPECT_EQ(Utf16ToAnsi(u"\u4E2D"), "?");
    // A character beyond the 16-bit range is a surrogate pair in UTF-16, yet it must yield a
    // single '?'.
    EXPECT_EQ(Utf16ToAnsi(u"\U0001F600x"), "?x");  // one character, not two
    // 2000 characters are cut to the default limit of 1023 bytes.
    EXPECT_EQ(Utf16ToAnsi(std::u16string(2000, u'7')).size(), 1023u);
}

TEST(TextToInt, ReadsBlanksSignAndLeadingDigits) {
    struct Case { std::u16string text; std::int32_t value; };
    const Case cases[] = {
        {u"120", 120},       {u"  80", 80},        {u"\t-5x", -5},     {u"+7", 7},
        {u"abc", 0},         {u"", 0},             {u"- 5", 0},        {u"12.9", 12},
        {u"99999999999", 2147483647}, {u"-99999999999", -2147483647 - 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TextToInt(c.text), c.value) << Utf16ToUtf8(c.text);
}

TEST(TextToDouble, ReadsTheLongestLeadingNumber) {
    struct Case { std::u16string text; double value; };
    const Case cases[] = {
        {u"36.60", 36.6}, {u" 98.6F", 98.6}, {u"-1e2x", -100.0}, {u"abc", 0.0},
        {u"", 0.0},       {u".5", 0.5},      {u"42", 42.0},      {u"1,5", 1.0},
        {u"0x20", 0.0},   {u"inf", 0.0},     {u"nan", 0.0},      {u"-", 0.0},
        {u".", 0.0},      {u"2e", 2.0},      {u"2e+", 2.0},      {u"3.5e1x", 35.0},
        {u"1e999", HUGE_VAL},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(TextToDouble(c.text), c.value) << Utf16ToUtf8(c.text);
}

TEST(Utf8, RoundTripsEveryPlane) {
    const std::u16string text = u"Dr. M\u00FCller \u4E2D \U0001F600";
    EXPECT_EQ(Utf8ToUtf16(Utf16ToUtf8(text)), text);
    EXPECT_EQ(Utf16ToUtf8(u"\xD800"), "\xEF\xBF\xBD");  // a lone surrogate
    EXPECT_EQ(Utf8ToUtf16("a\xFF" "b"), u"a\uFFFDb");
    // A sequence cut short gives one replacement character per byte, two here.
    EXPECT_EQ(Utf8ToUtf16("\xE4\xB8"), u"\uFFFD\uFFFD");  // cut short
}
