/*
 * Decodes each piece straight into the tail of the caller's string and folds line ends on the way,
 * with m_pendingCr carrying the state between feed() calls until finish() clears it.
 */
#include "document/cp1251textdecoder.h"

#include "common/cp1251.h"

void Cp1251TextDecoder::feed(QByteArrayView piece, QString &out)
{
    const auto &table = Cp1251::table();
    const qsizetype start = out.size();
    // Room for one character per byte, the most a piece can give; the final truncate drops what CR
    // LF pairs left unused.
    out.resize(start + piece.size());
    char16_t *dst = reinterpret_cast<char16_t *>(out.data()) + start;
    char16_t *const first = dst;
    bool pendingCr = m_pendingCr;
    for (const char c : piece) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte > '\r') {
            *dst++ = table[byte];
            pendingCr = false;
        } else if (byte == '\r') {
            *dst++ = u'\n';
            pendingCr = true;
        } else if (byte == '\n') {
            if (!pendingCr)
                *dst++ = u'\n';
            pendingCr = false;
        } else {
            *dst++ = byte == 0 ? nullSymbol : table[byte];
            pendingCr = false;
        }
    }
    m_pendingCr = pendingCr;
    out.truncate(start + (dst - first));
}

void Cp1251TextDecoder::finish(QString &)
{
    m_pendingCr = false;
}
