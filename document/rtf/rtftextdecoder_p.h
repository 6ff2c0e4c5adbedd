#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include "document/rtf/rtfcodepage.h"

namespace Rtf {

// Turns the text of RTF into characters: its bytes (raw and \'hh) in the code
// page of the font in force, and its \uN characters. Bytes of a double-byte
// code page wait until a flush, since one character may be written as two
// \'hh; a \uN high surrogate waits for the low one that completes it.
//   setFont(1251, false), decode("\xc6") => "Ж"
//   unicode(-10179), unicode(-8704) => U+1F600 (as its two halves)
//   unicode(-10179), flush => U+FFFD
class TextDecoder
{
public:
    // The font in force may have changed: the reader gives its code page
    // again (setFont) before the next bytes.
    void fontChanged() { m_fontKnown = false; }
    bool fontKnown() const { return m_fontKnown; }
    // The code page of the text that follows: a Windows code page, or
    // RtfCodepage::symbol for a symbol font (wingdings: that font's glyph set).
    void setFont(int codepage, bool wingdings);

    // True when bytes are held until a flush (a double-byte code page).
    bool holdsBytes() const { return RtfCodepage::isDoubleByte(m_codepage); }

    // Appends the characters of bytes to out; control characters but the tab are dropped.
    void decode(QByteArrayView bytes, QString &out);
    // Appends the character of \uN (N a UTF-16 code unit, negative above
    // 32767); 0 and out-of-range codes give nothing, a lone surrogate U+FFFD.
    void unicode(int code, QString &out);
    // Appends whatever is held.
    void flush(QString &out);

private:
    void flushBytes(QString &out);
    void flushSurrogate(QString &out);

    bool m_fontKnown = false;
    int m_codepage = 1252;
    bool m_wingdings = false;
    const RtfCodepage::Table *m_table = &RtfCodepage::table(1252);
    QByteArray m_doubleBytes; // held bytes of a double-byte code page
    int m_doubleBytesCodepage = 0;
    char16_t m_highSurrogate = 0; // a \uN high surrogate waiting for its low half
};

} // namespace Rtf
