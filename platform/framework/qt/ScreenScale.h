#pragma once
// The handheld screen's scale on the desktop: HANDHELD_SCALE checked, and a scale that does
// not fit the desktop's screen lowered to one that does. No Qt here, so that the rules can be
// tested on their own.

#include <string>

namespace handheld {

inline constexpr double kDefaultScale = 2;
inline constexpr double kLargestScale = 10;
// Scales are lowered to fit, and zoomed, in quarters: 1.75 fits a 600-pixel-high screen.
inline constexpr int kScaleSteps = 4;

struct ScaleSetting {
    double scale = kDefaultScale;
    // One line for standard error when the value was refused (the default is used then).
    std::string complaint;
};

// A number from 1 to 10 ("3", "1.5", blanks around it allowed); unset or empty means the
// default, anything else is refused.
ScaleSetting ReadScale(const char* text);

// The largest scale, not above `wanted`, at which the 240x320 screen plus a window frame of
// `frameWidth` by `frameHeight` pixels fits in the available area (all in device pixels):
// `wanted` itself, else the largest quarter below it (2.75, 2.5, ...); 1 when nothing larger fits.
double FittingScale(double wanted, int availableWidth, int availableHeight, int frameWidth, int frameHeight);

// The scale `steps` quarters up (positive) or down (negative) from `scale`, on the quarters'
// grid (1.6 one up is 1.75, one down 1.5), kept from 1 to 10.
double ZoomedScale(double scale, int steps);

}  // namespace handheld
