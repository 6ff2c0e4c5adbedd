#pragma once

#include "common/viewcapacity.h"

#include <QByteArrayView>
#include <QString>

#include <memory>

class QTextDocument;

// Reads RTF into a QTextDocument through a QTextCursor, piece by piece: the
// document is the same whatever the piece boundaries. Bounded on any input
// (nesting depth, \binN, picture sizes, numeric parameters are capped) and it
// never throws; a truncated file ends cleanly with what was read.
class RtfReader
{
public:
    // The document should be empty; the reader appends to it, up to an
    // estimated height of heightBudget pixels (see tooTall()).
    explicit RtfReader(QTextDocument *document, qreal heightBudget = ViewCapacity::height);
    ~RtfReader();
    RtfReader(const RtfReader &) = delete;
    RtfReader &operator=(const RtfReader &) = delete;

    // Feeds the next piece. Returns false once the data is known not to be RTF
    // (it does not begin with "{\rtf"); the caller then stops feeding.
    bool addData(QByteArrayView piece);

    // Ends the input and finishes the document. Returns false when the data
    // was not RTF (including input shorter than "{\rtf").
    bool finish();

    // The document holds at most this many blocks (paragraphs and table
    // cells): an empty paragraph costs about 100 bytes however short the file
    // that asks for it, so the rest of a file that asks for more is dropped.
    static constexpr int maxBlocks = 500'000;
    // True once the document reached maxBlocks or its height the view's
    // (tooTall()) and the rest of the input was dropped; the caller need
    // feed no more.
    bool truncated() const;
    // True once the document's estimated height (estimatedHeight()) passed
    // the height budget and the rest of the input was dropped, truncated()
    // too: a view's rich layout never ends on a document that tall.
    bool tooTall() const;
    // About how tall the document built so far is, in pixels, laid out at
    // the narrowest window (ViewCapacity::narrowestTextWidth) at the sizes of
    // the file: its paragraphs' spacing, a line of each paragraph's font and
    // the lines its text needs with the average character of ordinary text,
    // its pictures, each table row as its tallest cell. An estimate, mostly
    // from below, cheap to keep (see Rtf::HeightEstimate), not a layout.
    qreal estimatedHeight() const;
    // True while the reader stands inside a table, past the first row of the
    // part being built (a long table is built in parts of some rows). A view
    // lays a table out whole again with every change to it, so that a caller
    // feeding a viewed document had better stop between parts.
    bool midTable() const;

private:
    class Private;
    std::unique_ptr<Private> d;
};
