#pragma once

#include <QColor>

// The view's background and text colours. The view shows its text on the
// tooltip's background, the light "info" colour of the classic desktop. Under a
// dark desktop palette that colour is dark too, and the RTF's own colours (navy,
// maroon, black), kept as they are, would be unreadable on it: the view then
// takes the light colour the tooltip colour stands for, and a text colour that
// reads on it.
//   tooltip #FFFFDC, text #000000 => #FFFFDC, #000000 (a light desktop: as it is)
//   tooltip #2B2B2B, text #E0E0E0 => #FFFFE1, #000000
namespace ViewPalette {

// The classic tooltip ("info") background.
inline const QColor lightInfoBackground{0xFF, 0xFF, 0xE1};

struct Colours
{
    QColor base;
    QColor text;
};

Colours colours(const QColor &tooltipBase, const QColor &paletteText);

// The contrast ratio of two colours by their relative luminance, from 1 (the
// same) to 21 (black on white).
double contrast(const QColor &a, const QColor &b);

} // namespace ViewPalette
