#pragma once

#include <QtGlobal>

// How much a view holds: the text of a longer file is cut there, its
// beginning shown, and the user told so (Messages::fileCut,
// Messages::fileTooTall). The view's reading, the tools' loads
// (DocumentLoader) and the search across sections all cut at these places.
namespace ViewCapacity {

inline constexpr qsizetype characters = 16'777'215;

// How tall a rich document may grow, in pixels, laid out at the narrowest
// window. Qt's rich-text layout measures in 26.6 fixed point (33.5 million
// pixels), and on the pages the view gives it (LayoutPacer) a document past
// about 21 million pixels never ends its layout: the window would never
// answer again. The RTF reader estimates the height of what it builds from
// below (RtfReader::estimatedHeight) and stops where the estimate passes this.
// Text can lay out taller than its estimate: letters wider than the average
// one, words that leave the end of each line empty (a large size of W's:
// 1.7 times the estimate); the margin is for them.
inline constexpr qreal height = 10'000'000;
// The width of the view's text at the narrowest window (400 pixels outside:
// the frame, the scroll bar and the document's margins off), in pixels.
inline constexpr qreal narrowestTextWidth = 360;

} // namespace ViewCapacity
