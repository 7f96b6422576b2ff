/*
 * Turns the scale setting text into a scale or a complaint, finds the largest scale whose screen
 * and window frame fit the available area, and steps a scale up or down by zoom steps. Scales are
 * multiples of 1/kScaleSteps clamped to the range from 1 to kLargestScale.
 */
#include "platform/framework/qt/ScreenScale.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace handheld {
namespace {

constexpr int kScreenWidth = 240, kScreenHeight = 320;

std::string FormatScale(double scale) {
    char text[32];
    // %g drops trailing zeros, so 3 prints as "3" and 2.5 as "2.5".
    std::snprintf(text, sizeof text, "%g", scale);
    return text;
}

}  // namespace

ScaleSetting ReadScale(const char* text) {
    ScaleSetting setting;
    // A null or empty text keeps the default with no complaint.
    if (!text || !*text)
        return setting;
    errno = 0;
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    while (end && (*end == ' ' || *end == '\t'))  // blanks around the number are no harm
        ++end;
    // strtod skips leading blanks itself. Other trailing text, overflow (errno), infinity, NaN or
    // a value outside the range from 1 to kLargestScale gives a complaint, and the default scale
    // is kept.
    const bool number = end != text && *end == '\0' && errno == 0 && std::isfinite(value);
    if (number && value >= 1 && value <= kLargestScale) {
        setting.scale = value;
        return setting;
    }
    setting.complaint = "Heronway: HANDHELD_SCALE=\"" + std::string(text) + "\" is not a scale (a number from 1 to " +
                        FormatScale(kLargestScale) + "); using " + FormatScale(kDefaultScale) + ".";
    return setting;
}

double FittingScale(double wanted, int availableWidth, int availableHeight, int frameWidth, int frameHeight) {
    auto fits = [&](double scale) {
        return std::ceil(kScreenWidth * scale) + frameWidth <= availableWidth &&
               std::ceil(kScreenHeight * scale) + frameHeight <= availableHeight;
    };
    if (fits(wanted))
        return wanted;
    // Quarters counted as whole numbers, so that no sum of fractions drifts.
    for (int quarters = int(std::ceil(wanted * kScaleSteps)) - 1; quarters > kScaleSteps; --quarters) {
        const double scale = double(quarters) / kScaleSteps;
        if (scale < wanted && fits(scale))
            return scale;
    }
    return 1;
}

double ZoomedScale(double scale, int steps) {
    const double stepped =
        steps > 0 ? std::floor(scale * kScaleSteps + 1e-9) + steps : std::ceil(scale * kScaleSteps - 1e-9) + steps;
    return std::clamp(stepped / kScaleSteps, 1.0, kLargestScale);
}

}  // namespace handheld
