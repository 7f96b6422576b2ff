#include "platform/framework/qt/ScreenScale.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace handheld {
namespace {

constexpr int kScreenWidth = 240, kScreenHeight = 320;

std::string FormatScale(double scale) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", scale);
    return text;
}

}  // namespace

ScaleSetting ReadScale(const char* text) {
    ScaleSetting setting;
    if (!text || !*text)
        return setting;
    errno = 0;
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    while (end && (*end == ' ' || *end == '\t'))  // blanks around the number are no harm
        ++end;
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
    for (double scale = std::ceil(wanted) - 1; scale > 1; --scale)
        if (scale < wanted && fits(scale))
            return scale;
    return 1;
}

}  // namespace handheld
