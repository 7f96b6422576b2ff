#include "ChartScale.h"

#include <algorithm>
#include <cmath>

ChartAxis AxisFor(const std::vector<double>& values, double step, int decimals) {
    if (!(std::isfinite(step) && step > 0))
        step = 1;
    bool any = false;
    double lo = 0, hi = 0;
    for (double v : values) {
        if (!std::isfinite(v))
            continue;
        lo = any ? std::min(lo, v) : v;
        hi = any ? std::max(hi, v) : v;
        any = true;
    }
    if (!any)
        return {0, step, step, decimals};
    // Counted in steps, so that no sum of two large values overflows. Each round multiplies
    // the step by 10, so finite values are covered within a few hundred rounds; a step that
    // overflows ends with the plain default.
    for (; std::isfinite(step); step *= 10) {
        const double first = std::floor(lo / step - 0.5), last = std::ceil(hi / step + 0.5);
        const double low = first * step, high = last * step;
        // A step below the values' precision would not move the grid on.
        if (std::isfinite(low) && std::isfinite(high) && low + step > low && high - step < high
            && last - first <= kMaxGridLines - 1)
            return {low, high, step, decimals};
    }
    return {0, 1, 1, decimals};
}

std::vector<double> GridValues(const ChartAxis& axis) {
    std::vector<double> values;
    if (!(std::isfinite(axis.low) && std::isfinite(axis.high) && std::isfinite(axis.step) && axis.step > 0))
        return values;
    // Counted in steps, as the axis was made: no difference of two large values overflows.
    const double lines = std::round(axis.high / axis.step - axis.low / axis.step) + 1;
    for (int i = 0; i < kMaxGridLines && i < lines; ++i) {
        const double v = axis.low + i * axis.step;
        if (!values.empty() && v <= values.back())
            break;
        values.push_back(v);
    }
    return values;
}
