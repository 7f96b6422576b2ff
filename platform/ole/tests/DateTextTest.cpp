// The locale's date-and-time text: its shape in the common locales, exhaustive round trips,
// lenient and refused input, and which environment variable chooses the locale.

#include "platform/core/Text.h"
#include "platform/ole/DateText.h"
#include "platform/ole/DateTime.h"
#include "platform/ole/tests/LocaleVariables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace handheld {
namespace {

// Clears LC_ALL, LC_TIME and LANG for each test and puts them back afterwards.
class LocaleTest : public LocaleVariablesTest {
protected:
    LocaleTest() : LocaleVariablesTest("LC_TIME") {}
};

std::string Utf8(const std::u16string& text) { return Utf16ToUtf8(text); }

DateTime Make(int y, int mo, int d, int h, int mi, int s) { return DateTime::FromParts(y, mo, d, h, mi, s); }

struct LocaleShape {
    const char* locale;
    const char* pattern;
    const char* afternoon;  // 2026-03-01 13:05:07
    const char* midnight;   // 1900-01-09 00:00:00
    const char* noon;       // 0100-12-31 12:00:00
};

const LocaleShape kShapes[] = {
    {"en_US.UTF-8", "M/d/yyyy h:mm:ss AP", "3/1/2026 1:05:07 PM", "1/9/1900 12:00:00 AM", "12/31/0100 12:00:00 PM"},
    {"de_DE.UTF-8", "dd.MM.yyyy HH:mm:ss", "01.03.2026 13:05:07", "09.01.1900 00:00:00", "31.12.0100 12:00:00"},
    {"ja_JP.UTF-8", "yyyy/MM/dd H:mm:ss", "2026/03/01 13:05:07", "1900/01/09 0:00:00", "0100/12/31 12:00:00"},
    // AM/PM leads the time: written in the locale's own casing, which Qt's time field reads safely.
    {"ee_GH.UTF-8", "M/d/yyyy Ap' ga 'h:mm:ss", "3/1/2026 ɣetrɔ ga 1:05:07", "1/9/1900 ŋdi ga 12:00:00",
     "12/31/0100 ɣetrɔ ga 12:00:00"},
};

TEST_F(LocaleTest, TextHasTheLocalesShapeWithFullYearAndSeconds) {
    for (const LocaleShape& shape : kShapes) {
        SCOPED_TRACE(shape.locale);
        UseLocale(shape.locale);
        EXPECT_EQ(Utf8(datetext::Pattern()), shape.pattern);
        EXPECT_EQ(Utf8(Make(2026, 3, 1, 13, 5, 7).Format()), shape.afternoon);
        EXPECT_EQ(Utf8(Make(1900, 1, 9, 0, 0, 0).Format()), shape.midnight);
        EXPECT_EQ(Utf8(Make(100, 12, 31, 12, 0, 0).Format()), shape.noon);
    }
}

// Only digits, the separators of the three patterns and AM/PM: no two-digit year can hide
// here (checked by the caller) and no zone name.
bool OnlyDigitsSeparatorsAndAmPm(std::u16string text) {
    for (const char16_t* amPm : {u" AM", u" PM"})
        if (text.size() > 3 && text.compare(text.size() - 3, 3, amPm) == 0)
            text.resize(text.size() - 3);
    for (char16_t c : text)
        if (!(c >= u'0' && c <= u'9') && std::u16string_view(u"/.: ").find(c) == std::u16string_view::npos)
            return false;
    return true;
}

// Formats and parses one moment; an empty string when all is well, else what went wrong.
std::string RoundTrip(const DateTime& value, int year) {
    const std::u16string text = value.Format();
    if (!OnlyDigitsSeparatorsAndAmPm(text))
        return "unexpected characters in \"" + Utf8(text) + "\"";
    char digits[8];
    std::snprintf(digits, sizeof digits, "%04d", year);
    if (Utf8(text).find(digits) == std::string::npos)
        return "no four-digit year in \"" + Utf8(text) + "\"";
    DateTime parsed(-1.0, DateTime::null);
    if (!parsed.Parse(text))
        return "\"" + Utf8(text) + "\" does not parse";
    if (!(parsed == value))
        return "\"" + Utf8(text) + "\" parses to " + std::to_string(parsed.days) + " instead of " +
               std::to_string(value.days);
    return {};
}

class EveryDay : public LocaleTest, public testing::WithParamInterface<const char*> {};

// Every day of 1900 to 9999, each at another time of day, so that every hour, minute and
// second shows up in every position many times over.
TEST_P(EveryDay, FormatsAndParsesBackToTheSameMoment) {
    UseLocale(GetParam());
    const int first = 2, last = 2958465;  // 1900-01-01 .. 9999-12-31
    for (int dayNumber = first; dayNumber <= last; ++dayNumber) {
        const int seconds = int(std::int64_t(dayNumber - first) * 7919 % 86400);
        const DateTime value(dayNumber + seconds / 86400.0);
        DateTimeParts parts;
        ASSERT_TRUE(value.GetParts(parts));
        const std::string failure = RoundTrip(value, parts.year);
        if (!failure.empty()) {
            ADD_FAILURE() << "day " << dayNumber << ": " << failure;
            return;
        }
    }
}

TEST_P(EveryDay, EverySecondOfADayParsesBack) {
    UseLocale(GetParam());
    for (const int dayNumber : {2, 46082, -657434}) {  // 1900-01-01, 2026-03-01, 0100-01-01
        for (int seconds = 0; seconds < 86400; ++seconds) {
            const DateTime value = DateTime(dayNumber + (dayNumber < 0 ? -1 : 1) * seconds / 86400.0);
            DateTimeParts parts;
            ASSERT_TRUE(value.GetParts(parts));
            const std::string failure = RoundTrip(value, parts.year);
            if (!failure.empty()) {
                ADD_FAILURE() << "second " << seconds << ": " << failure;
                return;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Locales, EveryDay, testing::Values("en_US.UTF-8", "de_DE.UTF-8", "ja_JP.UTF-8"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param).substr(0, 5);
                         });

TEST_F(LocaleTest, TextThatDoesNotParseGivesAnInvalidValue) {
    UseLocale("en_US.UTF-8");
    const char* const garbage[] = {
        "",
        "   ",
        "hello",
        "3/1/2026 1:05:07 PM and more",
        "3/1/2026 1:05:07",        // twelve-hour time without AM or PM
        "3/1/2026 13:05:07 PM",    // hour 13 on a twelve-hour clock
        "3/1/2026 0:05:07 AM",
        "13/1/2026 1:05:07 PM",    // month 13
        "2/29/2026 1:05:07 PM",    // not a leap year
        "2/30/2024 1:05:07 PM",
        "3/1/2026 1:60:07 PM",
        "3/1/2026 1:05:60 PM",
        "3/1/26 1:05:07 PM",       // year 26 is before the first valid year
        "3/1/10000 1:05:07 PM",
        "3/1 1:05:07 PM",
        "2026-03-01 13:05:07",
        "01.03.2026 13:05:07",
        "3/1/2026 1:05 PM",
        "3/1/2026 1:05:07 QM",
        "3/1/2026 UTC",
    };
    for (const char* text : garbage) {
        SCOPED_TRACE(text);
        DateTime value = Make(2026, 3, 1, 13, 5, 7);
        EXPECT_FALSE(value.Parse(Utf8ToUtf16(text)));
        EXPECT_EQ(value.status, DateTime::invalid);
    }
}

TEST_F(LocaleTest, ParsingAcceptsWhatPeopleAndOtherWritersProduce) {
    struct Case {
        const char* locale;
        const char* text;
        DateTime expected;
    };
    const Case cases[] = {
        {"en_US.UTF-8", "  3/1/2026 1:05:07 PM  ", Make(2026, 3, 1, 13, 5, 7)},
        {"en_US.UTF-8", "3/1/2026   1:05:07 pm", Make(2026, 3, 1, 13, 5, 7)},
        {"en_US.UTF-8", "03/01/2026 01:05:07 AM", Make(2026, 3, 1, 1, 5, 7)},
        {"en_US.UTF-8", "3/1/2026 12:00:00 AM", Make(2026, 3, 1, 0, 0, 0)},
        {"en_US.UTF-8", "3/1/2026 12:00:00 PM", Make(2026, 3, 1, 12, 0, 0)},
        {"en_US.UTF-8", "3/1/2026\u00a01:05:07\u202fPM", Make(2026, 3, 1, 13, 5, 7)},
        {"en_US.UTF-8", "3/1/2026", Make(2026, 3, 1, 0, 0, 0)},  // midnight written as a date only
        {"de_DE.UTF-8", "1.3.2026 13:05:07", Make(2026, 3, 1, 13, 5, 7)},
        {"de_DE.UTF-8", "31.12.9999 23:59:59", Make(9999, 12, 31, 23, 59, 59)},
        {"ja_JP.UTF-8", "2026/3/1 09:05:07", Make(2026, 3, 1, 9, 5, 7)},
        {"fa_IR.UTF-8", "2026/3/1 13:05:07", Make(2026, 3, 1, 13, 5, 7)},  // ASCII for Persian digits
        {"ee_GH.UTF-8", "3/1/2026 ƔETRƆ ga 1:05:07", Make(2026, 3, 1, 13, 5, 7)},  // as written upper-cased before
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " " + c.text);
        UseLocale(c.locale);
        DateTime value(0.0, DateTime::null);
        EXPECT_TRUE(value.Parse(Utf8ToUtf16(c.text)));
        EXPECT_EQ(value, c.expected);
    }
}

TEST_F(LocaleTest, LocaleNameFollowsLcAllThenLcTimeThenLang) {
    struct Case {
        const char* lcAll;
        const char* lcTime;
        const char* lang;
        const char* expected;
    };
    const Case cases[] = {
        {nullptr, nullptr, nullptr, "en_US"},
        {nullptr, nullptr, "C", "en_US"},
        {nullptr, nullptr, "POSIX", "en_US"},
        {nullptr, nullptr, "C.UTF-8", "en_US"},
        {nullptr, nullptr, "de_DE.UTF-8", "de_DE"},
        {nullptr, nullptr, "de_DE@euro", "de_DE"},
        {nullptr, "ja_JP.UTF-8", "de_DE.UTF-8", "ja_JP"},
        {"fr_FR.UTF-8", "ja_JP.UTF-8", "de_DE.UTF-8", "fr_FR"},
        {"", "ja_JP.UTF-8", "de_DE.UTF-8", "ja_JP"},  // empty counts as unset
        {"C", nullptr, "de_DE.UTF-8", "en_US"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        const auto set = [](const char* name, const char* value) {
            if (value)
                setenv(name, value, 1);
            else
                unsetenv(name);
        };
        set("LC_ALL", c.lcAll);
        set("LC_TIME", c.lcTime);
        set("LANG", c.lang);
        EXPECT_EQ(UserLocaleName(), c.expected);
    }
}

TEST_F(LocaleTest, TextFollowsTheEnvironmentAsItChanges) {
    const DateTime value = Make(2026, 3, 1, 13, 5, 7);
    setenv("LANG", "de_DE.UTF-8", 1);
    EXPECT_EQ(Utf8(value.Format()), "01.03.2026 13:05:07");
    setenv("LC_ALL", "ja_JP.UTF-8", 1);
    EXPECT_EQ(Utf8(value.Format()), "2026/03/01 13:05:07");
    unsetenv("LC_ALL");
    EXPECT_EQ(Utf8(value.Format()), "01.03.2026 13:05:07");
    unsetenv("LANG");
    EXPECT_EQ(Utf8(value.Format()), "3/1/2026 1:05:07 PM");
}

TEST_F(LocaleTest, UnknownLocaleFallsBackToEnglish) {
    UseLocale("xx_YY.UTF-8");
    EXPECT_EQ(Utf8(Make(2026, 3, 1, 13, 5, 7).Format()), "3/1/2026 1:05:07 PM");
}

// Other locales put other things in their short formats: names, native digits, AM/PM
// first, direction marks. Whatever the pattern, a written text must read back.
TEST_F(LocaleTest, OtherLocalesRoundTrip) {
    const char* const locales[] = {"fr_FR", "en_GB", "ko_KR", "zh_CN", "ar_EG", "fa_IR", "he_IL",
                                   "th_TH", "hi_IN", "bn_BD", "my_MM", "fi_FI", "ru_RU", "sv_SE", "zh_TW", "en_CA"};
    for (const char* locale : locales) {
        SCOPED_TRACE(locale);
        UseLocale(locale);
        for (int dayNumber = 2; dayNumber <= 2958465; dayNumber += 3001) {
            const int seconds = int(std::int64_t(dayNumber) * 7919 % 86400);
            const DateTime value(dayNumber + seconds / 86400.0);
            DateTime parsed(0.0, DateTime::null);
            const std::u16string text = value.Format();
            ASSERT_TRUE(parsed.Parse(text)) << Utf8(text) << " pattern " << Utf8(datetext::Pattern());
            ASSERT_EQ(parsed, value) << Utf8(text);
        }
    }
}

// A width that adds up over characters and weighs them unevenly, as a proportional font
// does: the widest text must be found field by field, not by length alone.
int UnevenWidth(std::u16string_view text) {
    int width = 0;
    for (char16_t c : text)
        width += c == u'1' ? 3 : c == u'0' ? 9 : (c >= u'2' && c <= u'9') ? 5 + (c - u'0') % 3 : c < 0x80 ? 7 : 11;
    return width;
}

// The widest text of a range of years is at least as wide as every moment's text in that
// range, in locales with 12- and 24-hour clocks, padded fields and their own digits.
TEST_F(LocaleTest, TheWidestTextIsAsWideAsAnyMomentsText) {
    for (const char* locale : {"en_US", "de_DE", "ja_JP", "fa_IR", "ar_EG", "ko_KR"}) {
        SCOPED_TRACE(locale);
        UseLocale(locale);
        const std::u16string widest = datetext::WidestText(UnevenWidth, 1995, 2014);
        const int bound = UnevenWidth(widest);
        int widestSeen = 0;
        // Every day of the twenty years, each at a time that walks through every hour,
        // minute and second.
        const int first = int(Make(1995, 1, 1, 0, 0, 0).days), last = int(Make(2014, 12, 31, 0, 0, 0).days);
        for (int dayNumber = first; dayNumber <= last; ++dayNumber) {
            const int seconds = int(std::int64_t(dayNumber - first) * 7919 % 86400);
            const std::u16string text = DateTime(dayNumber + seconds / 86400.0).Format();
            ASSERT_LE(UnevenWidth(text), bound) << Utf8(text) << " against " << Utf8(widest);
            widestSeen = std::max(widestSeen, UnevenWidth(text));
        }
        EXPECT_LE(bound - widestSeen, 3 * 9) << "no wider than its fields' widest values make it: " << Utf8(widest);
    }
}

TEST_F(LocaleTest, TheWidestTextTakesEachFieldAtItsWidestValue) {
    UseLocale("en_US");
    // Under the uneven width 0 is the widest digit and 1 the narrowest: 10 is the widest
    // month and 12-hour hour, 20 the widest day, 00 the widest minute and second, and 2000
    // is wider than 1999 though both have four digits. A padded field takes its padding.
    EXPECT_EQ(datetext::WidestText(UnevenWidth, 1999, 2000), u"10/20/2000 10:00:00 AM");
    EXPECT_EQ(datetext::WidestText(UnevenWidth, 1999, 1999), u"10/20/1999 10:00:00 AM");
    UseLocale("de_DE");
    EXPECT_EQ(datetext::WidestText(UnevenWidth, 2026, 2026), u"02.02.2026 00:00:00");
}

}  // namespace
}  // namespace handheld
