#pragma once
// The value scale of a chart panel, without any painting: an axis in whole steps and the
// values its grid lines stand at. Both are bounded whatever they are given: a value that is
// not finite is left out, a span too wide for its step gets a coarser step, and the grid has
// at most kMaxGridLines lines, ending at once where a step would not move it on (1e308 plus a
// step is 1e308).

#include <vector>

struct ChartAxis {
    double low = 0, high = 1, step = 1;
    int decimals = 0;
};

inline constexpr int kMaxGridLines = 40;

// An axis in whole steps that holds every finite value, with half a step to spare at each
// end; the step is multiplied by 10 until the axis needs no more than kMaxGridLines lines.
// With no finite value, or a step that is not a positive number, one step from 0.
ChartAxis AxisFor(const std::vector<double>& values, double step, int decimals = 0);

// The values of the grid lines from low to high, one step apart.
std::vector<double> GridValues(const ChartAxis& axis);
