#pragma once

#include <QtGlobal>

class QTextDocument;

// Zoom of rich text. An RTF file gives its characters sizes of their own, in
// points, which the view's default font never changes: a rich document is
// zoomed by the resolution at which its layout turns points into pixels (and
// its margins and spacing with them), one resolution per document, going
// with it.
//
// Zoomed, a document grows taller about with the square of the factor (its
// text wraps more and each line is taller), and Qt's rich layout never ends
// once a document is taller than about 21 million pixels (between 21.3 and
// 25.6 million, measured): the 16.7 MB RTF dictionary at a window of 400 px
// passed that 16 steps zoomed in. A zoom is taken only while the document's
// estimated height stays within heightBudget.
namespace RichZoom {

inline constexpr qreal heightBudget = 12'000'000;

// Lays document out at factor times the sizes its file gives, screenDpi being
// the resolution of the screen it is shown on; 1 goes back to the file's
// sizes. The document is laid out again as after a change of font: from the
// event loop, in the pacer's slices.
void setFactor(QTextDocument &document, double factor, int screenDpi);
// The factor document is laid out at now.
double factor(const QTextDocument &document);

// What document's layout tells of the height it will reach.
struct Height
{
    // The laid-out height when the whole text is laid out and read, else
    // that height extrapolated by the share of the characters laid out and
    // the share of the file read; 0 while nothing is laid out.
    qreal estimate = 0;
    // The whole text is laid out and read: estimate is the height.
    bool final = false;
};
// readShare is the share of the document's file read so far (1 once read).
Height estimatedHeight(const QTextDocument &document, double readShare);

} // namespace RichZoom
