/*
 * Tests the clock's ISO local-time parser against accepted and refused spellings, and checks that
 * the HANDHELD_NOW environment variable fixes what CurrentLocalTime returns.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/core/Clock.h"

using namespace handheld;

TEST(Clock, ParsesIsoLocalTimes) {
    // Each case pairs a text with whether parsing must succeed and, if it must, the six fields
    // expected; for refused cases only the result is compared.
    struct Case { const char* text; bool ok; LocalTime time; };
    const Case cases[] = {
        {"2026-03-01T09:30:00", true, {2026, 3, 1, 9, 30, 0}},
        {"2026-03-01 09:30", true, {2026, 3, 1, 9, 30, 0}},
        {"1999-12-31T23:59:59", true, {1999, 12, 31, 23, 59, 59}},
        {"2026-13-01T09:30:00", false, {}},
        {"2026-03-01T24:00:00", false, {}},
        {"2026-03-01", false, {}},
        {"2026-03-01T09:30:00Z", false, {}},
        {"tomorrow", false, {}},
    };
    for (const auto& c : cases) {
        LocalTime t;
        // ASSERT ends the test on a wrong result, so the fields of a parse that should have failed
        // are never compared.
        ASSERT_EQ(ParseIsoLocalTime(c.text, t), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(t.year, c.time.year);
            EXPECT_EQ(t.month, c.time.month);
            EXPECT_EQ(t.day, c.time.day);
            EXPECT_EQ(t.hour, c.time.hour);
            EXPECT_EQ(t.minute, c.time.minute);
            EXPECT_EQ(t.second, c.time.second);
        }
    }
}

TEST(Clock, HandheldNowFixesTheClock) {
    setenv("HANDHELD_NOW", "2030-07-04T12:34:56", 1);
    const LocalTime t = CurrentLocalTime();
    // The variable is removed right after the read so it does not fix the clock for later tests.
    unsetenv("HANDHELD_NOW");
    EXPECT_EQ(t.year, 2030);
    EXPECT_EQ(t.month, 7);
    EXPECT_EQ(t.day, 4);
    EXPECT_EQ(t.hour, 12);
    EXPECT_EQ(t.minute, 34);
    EXPECT_EQ(t.second, 56);
}
