// HANDHELD_SCALE is checked, and a scale that does not fit the desktop is lowered.
#include <gtest/gtest.h>

#include "platform/framework/qt/ScreenScale.h"

using namespace handheld;

namespace {

TEST(ScreenScaleTest, ScalesFromOneToTenAreTakenAndAnythingElseIsRefusedForTheDefault) {
    struct Case {
        const char* text;
        double scale;
        bool refused;
    };
    const Case cases[] = {
        {nullptr, 2, false}, {"", 2, false},     {"1", 1, false},   {"3", 3, false},     {"1.5", 1.5, false},
        {"10", 10, false},   {"abc", 2, true},   {"0", 2, true},    {"-2", 2, true},     {"0.5", 2, true},
        {"11", 2, true},     {"3x", 2, true},    {" 3 ", 3, false},   {"nan", 2, true},    {"inf", 2, true},
        {"1e9", 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "(unset)");
        const ScaleSetting setting = ReadScale(c.text);
        EXPECT_EQ(setting.scale, c.scale);
        EXPECT_EQ(!setting.complaint.empty(), c.refused);
        if (c.refused) {
            EXPECT_NE(setting.complaint.find("HANDHELD_SCALE"), std::string::npos);
            EXPECT_NE(setting.complaint.find(c.text), std::string::npos) << "names the value";
            EXPECT_EQ(setting.complaint.find('\n'), std::string::npos) << "one line";
        }
    }
}

TEST(ScreenScaleTest, AScaleThatDoesNotFitIsLoweredToTheLargestThatDoes) {
    struct Case {
        double wanted;
        int width, height;
        double scale;
    };
    // The screen is 240x320; the frame takes 16 by 40 pixels here.
    const Case cases[] = {
        {3, 1280, 900, 2.5},   // 960 + 40 rows do not fit in 900, nor 880 + 40; 800 + 40 do
        {3, 1280, 1000, 3},    // exactly fits
        {3, 1280, 999, 2.75},
        {2, 1920, 1080, 2},
        {4, 1920, 1080, 3.25},  // 1040 + 40 rows
        {2.5, 1280, 800, 2.25},  // a fraction that does not fit goes to the quarter below that does
        {2.5, 1280, 900, 2.5},
        {2, 1024, 600, 1.75},    // a netbook's screen: 560 + 40 rows fit in 600
        {1.75, 1024, 600, 1.75},
        {2, 1024, 572, 1.5},     // the same screen less a panel
        {2.6, 1280, 800, 2.25},  // a wish off the quarters' grid goes to the grid
        {1.2, 300, 300, 1},
        {2, 600, 400, 1},      // nothing larger fits: 1, even if that does not fit either
        {1, 200, 200, 1},
        {10, 800, 3300, 3.25},  // the width decides: 240 x 3.25 + 16 <= 800
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.wanted << " on " << c.width << "x" << c.height);
        EXPECT_EQ(FittingScale(c.wanted, c.width, c.height, 16, 40), c.scale);
    }
}

TEST(ScreenScaleTest, ZoomStepsAQuarterOnTheGridWithinOneToTen) {
    struct Case {
        double scale;
        int steps;
        double zoomed;
    };
    const Case cases[] = {
        {2, 1, 2.25}, {2, -1, 1.75}, {1.75, 1, 2}, {1.6, 1, 1.75}, {1.6, -1, 1.5},
        {1, -1, 1},   {10, 1, 10},   {9.9, 1, 10}, {1.1, -1, 1},  {2, 4, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.scale << " by " << c.steps);
        EXPECT_EQ(ZoomedScale(c.scale, c.steps), c.zoomed);
    }
}

}  // namespace
