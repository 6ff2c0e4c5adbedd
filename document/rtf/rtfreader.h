#pragma once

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
    // The document should be empty; the reader appends to it.
    explicit RtfReader(QTextDocument *document);
    ~RtfReader();
    RtfReader(const RtfReader &) = delete;
    RtfReader &operator=(const RtfReader &) = delete;

    // Feeds the next piece. Returns false once the data is known not to be RTF
    // (it does not begin with "{\rtf"); the caller then stops feeding.
    bool addData(QByteArrayView piece);

    // Ends the input and finishes the document. Returns false when the data
    // was not RTF (including input shorter than "{\rtf").
    bool finish();

private:
    class Private;
    std::unique_ptr<Private> d;
};
