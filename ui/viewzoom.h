#pragma once

#include <QFont>

// Zoom of the view: the chosen font shown larger or smaller by steps, for the
// run only (font.dat keeps the chosen font). A step is an eighth of the
// chosen size, at least one pixel or point, so that every step shows.
//   11 px: steps -1, +1, +4 => 10 px, 12 px, 16 px      12 pt: +2 => 15 pt
namespace ViewZoom {

inline constexpr int minSteps = -6;
inline constexpr int maxSteps = 24;

// steps is clamped to [minSteps, maxSteps]; the size never goes below 4.
QFont zoomed(const QFont &chosen, int steps);

// The steps that zoomed() really shows: fewer where the size reached 4.
int clampedSteps(const QFont &chosen, int steps);

// How many times the chosen size zoomed() shows: 12 pt, +2 => 1.25.
double factor(const QFont &chosen, int steps);

} // namespace ViewZoom
