/*
 * Turns RTF charset numbers into code pages, and bytes in those code pages into UTF-16. decode()
 * first asks for a double-byte table and, if there is one, walks lead and trail bytes; otherwise
 * it maps each byte through table(). The single-byte arrays are copied once into a cache that
 * table() searches. Symbol fonts take another path, where symbolChar() maps a glyph number
 * directly.
 */
#include "document/rtf/rtfcodepage.h"

#include "common/cp1251.h"
#include "document/rtf/rtfcodepagetables_p.h"

#include <algorithm>
#include <utility>

namespace RtfCodepage {

int fromCharset(int charset)
{
    // Charset 0 is a real answer, 1252, while a result of 0 means that the charset decides
    // nothing.
    switch (charset) {
    case 0: return 1252;
    case 2: return symbol;
    case 77: return 10000;
    case 128: return 932;
    case 129: return 949;
    case 134: return 936;
    case 136: return 950;
    case 161: return 1253;
    case 162: return 1254;
    case 163: return 1258;
    case 177: return 1255;
    case 178: return 1256;
    case 186: return 1257;
    case 204: return 1251;
    case 222: return 874;
    case 238: return 1250;
    case 254: return 437;
    case 255: return 850;
    default: return 0;
    }
}

bool isDoubleByte(int codepage)
{
    return codepage == 932 || codepage == 936 || codepage == 949 || codepage == 950;
}

namespace {

// Every table as an array of 256 characters, made once from the checked-in data.
struct Tables
{
    Table cp1251;
    // Windows-1251 is not among them.
    std::array<std::pair<int, Table>, std::size(singleByteCodepages) - 1 + std::size(doubleByteCodepages)> others;
};

Table fromChars(const char16_t *chars)
{
    Table t;
    std::copy(chars, chars + 256, t.chars.begin());
    return t;
}

const Tables &tables()
{
    static const Tables all = [] {
        Tables t{fromChars(Cp1251::table().data()), {}};
        std::size_t i = 0;
        for (const int codepage : singleByteCodepages) {
            // singleByteChars() has no data for 1251, so copying it would read through null.
            // Leaving it out also makes the count fit: 16 - 1 + 4 = 19 places in others.
            if (codepage != 1251)
                t.others[i++] = {codepage, fromChars(singleByteChars(codepage))};
        }
        // Only the single-byte half is kept here; pairs are read from the DoubleByteTable itself.
        for (const int codepage : doubleByteCodepages)
            t.others[i++] = {codepage, fromChars(doubleByteTable(codepage)->single)};
        return t;
    }();
    return all;
}

QString decodeDoubleByte(const DoubleByteTable &table, QByteArrayView bytes)
{
    // A byte gives at most one character and a pair gives one, so the text can only be shorter
    // than this; truncate() cuts the rest.
    QString text(bytes.size(), Qt::Uninitialized);
    char16_t *const first = reinterpret_cast<char16_t *>(text.data());
    char16_t *out = first;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const uint8_t byte = uint8_t(bytes[i]);
        // leads starts at byte 0x80, so a lower byte must not index it and is always a single
        // character.
        const char16_t *row = byte >= 0x80 ? table.leads[byte - 0x80] : nullptr;
        if (!row) {
            *out++ = table.single[byte];
            continue;
        }
        if (i + 1 == bytes.size())
            break; // a lead byte without its trail ends the text unread
        const uint8_t trail = uint8_t(bytes[i + 1]);
        // Rows start at trail byte 0x40, so 0x41 reads row[1]. A lower trail would index before
        // the row and is treated as having no character.
        const char16_t c = trail >= 0x40 ? row[trail - 0x40] : char16_t(0);
        if (c == 0) {
            *out++ = table.substitute; // the trail byte is read again on its own
        } else {
            *out++ = c;
            // Steps over the trail byte; with the loop's own increment a valid pair advances by
            // two.
            ++i;
        }
    }
    text.truncate(out - first);
    return text;
}

} // namespace

const Table &table(int codepage)
{
    const Tables &all = tables();
    if (codepage == 1251)
        return all.cp1251;
    for (const auto &[number, t] : all.others) {
        if (number == codepage)
            return t;
    }
    // 1252 is among the others, so this call finds it and goes no deeper.
    return table(1252);
}

QString decode(int codepage, QByteArrayView bytes)
{
    if (const DoubleByteTable *doubleByte = doubleByteTable(codepage))
        return decodeDoubleByte(*doubleByte, bytes);
    // Here each byte gives exactly one character, so the text needs no truncation.
    const auto &chars = table(codepage).chars;
    QString text(bytes.size(), Qt::Uninitialized);
    char16_t *out = reinterpret_cast<char16_t *>(text.data());
    for (const char b : bytes)
        *out++ = chars[uint8_t(b)];
    return text;
}

char16_t symbolChar(uint8_t byte, bool wingdings)
{
    if (wingdings) {
        switch (byte) {
        case 0x6c: return u'\u25CF'; // black circle
        case 0x6e: return u'\u25A0'; // black square
        case 0x71: return u'\u2751';
        case 0xa7: return u'\u25AA'; // small black square
        case 0xd8: return u'\u27A2';
        case 0xfc: return u'\u2713'; // check mark
        default: return char16_t(0xF000 + byte);
        }
    }
    // Indexed by the Latin letter's distance from A: byte 0x44 gives index 3, a capital delta.
    // Both strings must keep 26 letters in this order, one for each byte of the ranges tested
    // below.
    static const char16_t upperGreek[] = u"ΑΒΧΔΕΦΓΗΙϑΚΛΜΝΟΠΘΡΣΤΥςΩΞΨΖ";
    static const char16_t lowerGreek[] = u"αβχδεφγηιϕκλμνοπθρστυϖωξψζ";
    if (byte >= 0x41 && byte <= 0x5a)
        return upperGreek[byte - 0x41];
    if (byte >= 0x61 && byte <= 0x7a)
        return lowerGreek[byte - 0x61];
    switch (byte) {
    case 0x20: return u' ';
    case 0x2d: return u'\u2212';
    case 0xa3: return u'\u2264';
    case 0xa5: return u'\u221E';
    case 0xae: return u'\u2192';
    case 0xb0: return u'\u00B0';
    case 0xb1: return u'\u00B1';
    case 0xb3: return u'\u2265';
    case 0xb4: return u'\u00D7';
    case 0xb7: return u'\u2022'; // bullet
    case 0xb8: return u'\u00F7';
    case 0xb9: return u'\u2260';
    case 0xbb: return u'\u2248';
    case 0xbc: return u'\u2026';
    default: return char16_t(0xF000 + byte);
    }
}

} // namespace RtfCodepage
