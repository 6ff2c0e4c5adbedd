#pragma once

#include "document/plaintextdecoder.h"

// The plain-text decoder of Windows-1251 files: one byte, one character (the
// program's own table, common/cp1251.h), with the line ends folded in the same
// pass. CR CR LF gives two line ends (one empty line), LF CR two as well.
// A CR at the end of a piece is remembered until the next piece shows whether
// an LF follows.
//   "a\r\nb\rc\nd" => "a\nb\nc\nd"     "x\0y" => "x\u2400y"    "\xcf\xf0\xe8" => "При"
class Cp1251TextDecoder final : public PlainTextDecoder
{
public:
    Cp1251TextDecoder() = default;
    // Goes on after another decoder whose last character was a CR.
    explicit Cp1251TextDecoder(bool afterCr) : m_pendingCr(afterCr) {}

    void feed(QByteArrayView piece, QString &out) override;
    // The line end of a trailing CR was already appended when the CR was seen
    // (only an LF right after it is held back), so nothing is left to add.
    void finish(QString &out) override;

private:
    // The last byte fed was a CR: an LF at the start of the next piece belongs
    // to the same line end.
    bool m_pendingCr = false;
};
