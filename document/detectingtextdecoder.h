#pragma once

#include "document/cp1251textdecoder.h"
#include "document/plaintextdecoder.h"

#include <QByteArray>

// The plain-text decoder of dictionary files, which come in the encodings of
// their day: a file that starts with a byte-order mark is read in the mark's
// encoding (UTF-8, UTF-16 little- or big-endian; the mark is not shown); a
// file without one is read as UTF-8 when it is valid UTF-8 holding at least
// one multi-byte sequence, and as Windows-1251 otherwise. Windows-1251 text
// with Cyrillic letters practically never is valid UTF-8: its letters are
// bytes 0xC0-0xFF, and a lead byte there would need continuation bytes of
// 0x80-0xBF, most of which are the code page's punctuation and rare letters.
//
// The decoder decides on the first bytes that tell: the mark, or the first
// byte outside ASCII (ASCII reads the same in both). A file taken for UTF-8
// that later turns out not to be (an invalid sequence after valid ones) cannot
// be decoded further: wantsRestart() asks the reader to read the file again
// from its start as Windows-1251. The result does not depend on where the
// pieces are cut. Line ends are folded and a 0 character shown as nullSymbol,
// as Cp1251TextDecoder does.
//   "\xEF\xBB\xBF\xD0\x81" => "Ё"      "\xFF\xFE\x01\x04" => "Ё"
//   "\xD0\x81\xA8" => restart           "\xA8" => "Ё" (Windows-1251)
class DetectingTextDecoder final : public PlainTextDecoder
{
public:
    enum class Encoding { Undecided, Utf8, MarkedUtf8, Utf16LittleEndian, Utf16BigEndian, Windows1251 };

    void feed(QByteArrayView piece, QString &out) override;
    void finish(QString &out) override;
    bool wantsRestart() const override { return m_restart; }

    // What the bytes so far were taken for: Undecided while they are ASCII.
    Encoding encoding() const { return m_encoding; }

private:
    void decode(QByteArrayView bytes, QString &out, bool last);
    void decodeUtf8(QByteArrayView bytes, QString &out, bool last);
    void decodeUtf16(QByteArrayView bytes, QString &out, bool last);
    void append(char16_t c, QString &out);

    Encoding m_encoding = Encoding::Undecided;
    // The first bytes were looked at for a mark.
    bool m_markChecked = false;
    bool m_restart = false;
    // Bytes held back for the next piece: the start of a possible mark, an
    // incomplete UTF-8 sequence, the odd byte of a UTF-16 code unit.
    QByteArray m_held;
    // A UTF-16 high surrogate waiting for its low one.
    char16_t m_highSurrogate = 0;
    bool m_pendingCr = false;
    // Takes over when the first byte outside ASCII is no UTF-8.
    Cp1251TextDecoder m_windows1251;
};
