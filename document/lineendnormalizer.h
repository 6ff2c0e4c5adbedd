#pragma once

#include <QByteArrayView>
#include <QString>

// Turns Windows-1251 bytes into text with '\n' line ends, piece by piece:
// CR LF, a lone LF and a lone CR each become one '\n' (CR CR LF gives two, that
// is one empty line; LF CR gives two as well).
// A CR at the end of a piece is remembered until the next piece shows whether
// an LF follows, so the result does not depend on where the pieces are cut.
// Decoding and line-end folding happen in one pass over the bytes.
//
// A 0 byte has no place in a text document (it would end a C string in any
// program the text is copied to), so it is shown as U+2400 SYMBOL FOR NULL.
//   "a\r\nb\rc\nd" => "a\nb\nc\nd"     "x\0y" => "x\u2400y"
class LineEndNormalizer
{
public:
    // The character shown for a 0 byte.
    static constexpr char16_t nullSymbol = u'\u2400';

    // Appends the text of this piece to out.
    void feed(QByteArrayView piece, QString &out);
    // Ends the input. The line end of a trailing CR was already appended when
    // the CR was seen (only an LF right after it is held back), so nothing is
    // left to add; out is taken so that callers need not know that.
    void finish(QString &out);

private:
    // The last byte fed was a CR: an LF at the start of the next piece belongs
    // to the same line end.
    bool m_pendingCr = false;
};
