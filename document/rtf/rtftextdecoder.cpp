#include "document/rtf/rtftextdecoder_p.h"

#include <QChar>

namespace Rtf {

void TextDecoder::setFont(int codepage, bool wingdings)
{
    m_fontKnown = true;
    if (codepage == m_codepage && wingdings == m_wingdings)
        return;
    m_codepage = codepage;
    m_wingdings = wingdings;
    // Null sends decode to symbolChar for a symbol font; for a double-byte page decode returns
    // before it looks at the table.
    m_table = codepage == RtfCodepage::symbol || RtfCodepage::isDoubleByte(codepage) ? nullptr
                                                                                      : &RtfCodepage::table(codepage);
}

void TextDecoder::decode(QByteArrayView bytes, QString &out)
{
    flushSurrogate(out);
    if (RtfCodepage::isDoubleByte(m_codepage)) {
        // setFont flushes nothing, so bytes held under another double-byte page must be decoded
        // with that page before new ones join them.
        if (m_doubleBytesCodepage != m_codepage)
            flushBytes(out);
        m_doubleBytesCodepage = m_codepage;
        m_doubleBytes.append(bytes);
        return;
    }
    flushBytes(out);
    if (m_table) {
        const char16_t *table = m_table->chars.data();
        for (const char b : bytes) {
            const uint8_t u = uint8_t(b);
            if (u >= 0x20 || u == '\t')
                out.append(QChar(table[u]));
        }
        return;
    }
    for (const char b : bytes) {
        if (uint8_t(b) >= 0x20)
            out.append(QChar(RtfCodepage::symbolChar(uint8_t(b), m_wingdings)));
        else if (b == '\t')
            out.append(u'\t');
    }
}

void TextDecoder::unicode(int code, QString &out)
{
    flushBytes(out);
    // -10179 + 65536 = 55357, the high surrogate 0xD83D.
    if (code < 0)
        code += 65536;
    if (code <= 0 || code > 0xFFFF) {
        flushSurrogate(out);
        return;
    }
    const char16_t c = char16_t(code);
    if (QChar::isLowSurrogate(c) && m_highSurrogate) {
        out.append(QChar(std::exchange(m_highSurrogate, 0)));
        out.append(QChar(c));
        return;
    }
    flushSurrogate(out);
    if (QChar::isHighSurrogate(c))
        m_highSurrogate = c;
    else if (QChar::isLowSurrogate(c))
        out.append(QChar(QChar::ReplacementCharacter));
    else
        out.append(QChar(c));
}

void TextDecoder::flush(QString &out)
{
    flushBytes(out);
    flushSurrogate(out);
}

void TextDecoder::flushBytes(QString &out)
{
    if (m_doubleBytes.isEmpty())
        return;
    QString chars = RtfCodepage::decode(m_doubleBytesCodepage, std::exchange(m_doubleBytes, QByteArray()));
    // Filtered after decoding, on whole characters, because the held bytes were taken unfiltered.
    chars.removeIf([](QChar c) { return c.unicode() < 0x20 && c != u'\t'; });
    out.append(chars);
}

void TextDecoder::flushSurrogate(QString &out)
{
    if (m_highSurrogate) {
        m_highSurrogate = 0;
        out.append(QChar(QChar::ReplacementCharacter));
    }
}

} // namespace Rtf
