/*
 * Converts between Windows-1251 bytes and UTF-16 through two lookup tables built from upperHalf,
 * each on first use and constant afterwards. Decoding indexes the 256-entry table directly, so it
 * cannot fail. Encoding goes character by character through byteOf(), which passes ASCII straight
 * through and searches the reversed table for the rest. encode() gives up at the first character
 * without a byte, while encodeLossy() writes '?' and goes on.
 */
#include "common/cp1251.h"

#include "common/cp1251table_p.h"

#include <algorithm>
#include <utility>

namespace Cp1251 {

namespace {

// The table reversed, for encoding: the characters of bytes 0x80-0xFF with
// their bytes, sorted by character.
using Reverse = std::array<std::pair<char16_t, uint8_t>, 128>;

const Reverse &reverseTable()
{
    static const Reverse reverse = [] {
        Reverse r;
        for (int i = 0; i < 128; ++i)
            r[i] = {upperHalf[i], uint8_t(0x80 + i)};
        // Pairs order by character first, which the binary search in byteOf() depends on.
        std::sort(r.begin(), r.end());
        return r;
    }();
    return reverse;
}

std::optional<char> byteOf(char16_t c)
{
    if (c < 0x80)
        return char(c);
    const Reverse &reverse = reverseTable();
    // Byte 0 sorts below every stored byte (0x80 and up), so the search lands on the pair for c
    // itself if there is one.
    const auto it = std::lower_bound(reverse.begin(), reverse.end(), std::pair<char16_t, uint8_t>(c, 0));
    if (it == reverse.end() || it->first != c)
        return std::nullopt;
    return char(it->second);
}

} // namespace

const std::array<char16_t, 256> &table()
{
    static const std::array<char16_t, 256> chars = [] {
        std::array<char16_t, 256> t{};
        for (int b = 0; b < 0x80; ++b)
            t[b] = char16_t(b);
        for (int b = 0x80; b < 0x100; ++b)
            t[b] = upperHalf[b - 0x80];
        return t;
    }();
    return chars;
}

QString decode(QByteArrayView bytes)
{
    const auto &chars = table();
    QString text(bytes.size(), Qt::Uninitialized);
    char16_t *out = reinterpret_cast<char16_t *>(text.data());
    // char may be signed, so without the cast a byte such as 0xC0 would become a negative index.
    for (const char b : bytes)
        *out++ = chars[uint8_t(b)];
    return text;
}

std::optional<QByteArray> encode(QStringView text)
{
    QByteArray bytes(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const auto byte = byteOf(text[i].unicode());
        if (!byte)
            return std::nullopt;
        bytes[i] = *byte;
    }
    return bytes;
}

QByteArray encodeLossy(QStringView text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // One '?' per character: a surrogate pair is one character.
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            bytes += '?';
            ++i;
            continue;
        }
        bytes += byteOf(text[i].unicode()).value_or('?');
    }
    return bytes;
}

} // namespace Cp1251
