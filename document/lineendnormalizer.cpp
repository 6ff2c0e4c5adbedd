/*
 * Decodes Windows-1251 bytes and folds line ends in one pass, through a table built on first use.
 * feed() starts from the CR flag left by the piece before, so pieces must arrive in order.
 * finish() clears that flag, so the same object can then take another input.
 */
#include "document/lineendnormalizer.h"

#include "common/cp1251.h"

#include <array>

namespace {

// Windows-1251 is one byte per character, so the codec's answer for each byte
// alone is the whole table; asking once keeps the loop free of the codec.
const std::array<char16_t, 256> &byteTable()
{
    static const std::array<char16_t, 256> table = [] {
        std::array<char16_t, 256> t{};
        for (int b = 0; b < 256; ++b) {
            const char byte = char(b);
            const QString s = Cp1251::decode(QByteArrayView(&byte, 1));
            // A byte that does not decode to exactly one UTF-16 unit gets U+FFFD, so no entry
            // stays 0.
            t[b] = s.size() == 1 ? s.at(0).unicode() : u'\uFFFD';
        }
        t[0] = LineEndNormalizer::nullSymbol;
        return t;
    }();
    return table;
}

} // namespace

void LineEndNormalizer::feed(QByteArrayView piece, QString &out)
{
    const auto &table = byteTable();
    const qsizetype start = out.size();
    // No byte yields more than one character, so this is room enough; "\r\n" uses one of its two
    // places and truncate() drops the other.
    out.resize(start + piece.size());
    char16_t *dst = reinterpret_cast<char16_t *>(out.data()) + start;
    char16_t *const first = dst;
    bool pendingCr = m_pendingCr;
    for (const char c : piece) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte == '\r') {
            *dst++ = u'\n';
            pendingCr = true;
        } else if (byte == '\n') {
            if (!pendingCr)
                *dst++ = u'\n';
            pendingCr = false;
        } else {
            *dst++ = table[byte];
            pendingCr = false;
        }
    }
    m_pendingCr = pendingCr;
    out.truncate(start + (dst - first));
}

void LineEndNormalizer::finish(QString &)
{
    m_pendingCr = false;
}
