#pragma once

#include <QByteArrayView>
#include <QString>

// Turns the bytes of a plain-text file into text with '\n' line ends, piece by
// piece: CR LF, a lone LF and a lone CR each become one '\n'. The result does
// not depend on where the pieces are cut. A 0 byte has no place in a text
// document (it would end a C string in any program the text is copied to), so
// it is shown as nullSymbol.
//
// One class per file encoding; the readers take theirs from PlainTextDecoders
// and know only this interface.
class PlainTextDecoder
{
public:
    // The character shown for a 0 byte: U+2400 SYMBOL FOR NULL.
    static constexpr char16_t nullSymbol = u'\u2400';

    virtual ~PlainTextDecoder() = default;

    // Appends the text of this piece to out.
    virtual void feed(QByteArrayView piece, QString &out) = 0;
    // Ends the input, appending whatever the last piece left pending.
    virtual void finish(QString &out) = 0;
    // The bytes so far were taken for an encoding they turned out not to be
    // in: the file must be read again from its start as Windows-1251. Nothing
    // more is appended meanwhile.
    virtual bool wantsRestart() const { return false; }
};
