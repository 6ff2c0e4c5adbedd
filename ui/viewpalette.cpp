#include "ui/viewpalette.h"

#include <algorithm>
#include <cmath>

namespace ViewPalette {

namespace {

double relativeLuminance(const QColor &color)
{
    const auto channel = [](double value) {
        return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(color.redF()) + 0.7152 * channel(color.greenF())
           + 0.0722 * channel(color.blueF());
}

// Dark text (the RTF's navy and maroon among it) reads on a background this light.
bool isLight(const QColor &color)
{
    return contrast(color, Qt::black) >= 7.0;
}

} // namespace

double contrast(const QColor &a, const QColor &b)
{
    const double la = relativeLuminance(a);
    const double lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

Colours colours(const QColor &tooltipBase, const QColor &paletteText)
{
    const QColor base = isLight(tooltipBase) ? tooltipBase : lightInfoBackground;
    // Body text as readable as the classic black on the info colour.
    const QColor text = contrast(paletteText, base) >= 4.5 ? paletteText : QColor(Qt::black);
    return {base, text};
}

} // namespace ViewPalette
