#pragma once

#include <QByteArrayView>
#include <QString>

// Turns Windows-1251 bytes into text with '\n' line ends, piece by piece:
// CR LF, a lone LF and a lone CR each become one '\n' (CR CR LF gives two).
// A CR at the end of a piece is held until the next piece shows whether an LF
// follows, so the result does not depend on where the pieces are cut.
// Decoding and line-end folding happen in one pass over the bytes.
class LineEndNormalizer
{
public:
    // Appends the text of this piece to out.
    void feed(QByteArrayView piece, QString &out);
    // Appends what is still held (a trailing CR) to out.
    void finish(QString &out);

private:
    bool m_pendingCr = false;
};
