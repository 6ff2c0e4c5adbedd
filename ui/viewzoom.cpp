/*
 * Turns zoom steps into a font size; factor and zoomed both pass through clampedSteps first, so
 * they agree on the steps shown.
 */
#include "ui/viewzoom.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double smallest = 4;

double zoomedSize(double size, int steps)
{
    const double step = std::max(1.0, std::round(size / 8));
    return std::max(smallest, size + steps * step);
}

} // namespace

namespace ViewZoom {

// With 9 px a step is 1 px, so -6 becomes -5, which already gives 4.
int clampedSteps(const QFont &chosen, int steps)
{
    steps = std::clamp(steps, minSteps, maxSteps);
    // A QFont sized in points reports pixelSize() as -1, so the point size is used then.
    const double size = chosen.pixelSize() > 0 ? chosen.pixelSize() : chosen.pointSizeF();
    if (size <= 0)
        return 0;
    // Steps below the smallest size show nothing more.
    while (steps < 0 && zoomedSize(size, steps + 1) <= smallest)
        ++steps;
    return steps;
}

double factor(const QFont &chosen, int steps)
{
    steps = clampedSteps(chosen, steps);
    const double size = chosen.pixelSize() > 0 ? chosen.pixelSize() : chosen.pointSizeF();
    return steps == 0 || size <= 0 ? 1 : zoomedSize(size, steps) / size;
}

QFont zoomed(const QFont &chosen, int steps)
{
    steps = clampedSteps(chosen, steps);
    // Returning the font as it is keeps one chosen below 4 from being raised to 4.
    if (steps == 0)
        return chosen;
    QFont font = chosen;
    if (chosen.pixelSize() > 0)
        font.setPixelSize(int(zoomedSize(chosen.pixelSize(), steps)));
    else
        font.setPointSizeF(zoomedSize(chosen.pointSizeF(), steps));
    return font;
}

} // namespace ViewZoom
