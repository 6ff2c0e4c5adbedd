#pragma once

#include <iterator>

// The code page tables behind RtfCodepage, generated once by tools/codepagetables
// and checked in: the reader decodes the same on any Qt, with or without ICU.
namespace RtfCodepage {

// The code pages with a table of their own (Windows-1251 is the program's own
// table in common/). Any other code page reads as Windows-1252.
inline constexpr int singleByteCodepages[] = {874,  1250, 1251, 1252, 1253,  1254,  1255,  1256,
                                              1257, 1258, 437,  850,  866,   10000, 10007, 20866};
inline constexpr int doubleByteCodepages[] = {932, 936, 949, 950};

// The name of a code page among Qt's own converters, which exist only in a Qt
// built with ICU: for the generator and for the tests that compare with it.
constexpr const char *codecName(int codepage)
{
    switch (codepage) {
    case 874: return "windows-874";
    case 932: return "windows-31j";
    case 936: return "GBK";
    case 949: return "windows-949";
    case 950: return "windows-950";
    case 1250: return "windows-1250";
    case 1251: return "windows-1251";
    case 1253: return "windows-1253";
    case 1254: return "windows-1254";
    case 1255: return "windows-1255";
    case 1256: return "windows-1256";
    case 1257: return "windows-1257";
    case 1258: return "windows-1258";
    case 437: return "IBM437";
    case 850: return "IBM850";
    case 866: return "IBM866";
    case 10000: return "macintosh";
    case 10007: return "x-mac-cyrillic";
    case 20866: return "KOI8-R";
    default: return "windows-1252";
    }
}

// A code page of one or two bytes a character. A byte whose entry in leads is
// not null is a lead byte: the next byte (the trail) picks the character from
// that row, which holds trail bytes 0x40-0xFF. A 0 in the row, or a trail byte
// below 0x40, means the trail cannot follow this lead: the lead alone becomes
// substitute and the trail byte is read again on its own. Every other byte is
// the character single[byte].
struct DoubleByteTable
{
    const char16_t *single;        // 256 characters
    const char16_t *const *leads;  // 128 rows, for bytes 0x80-0xFF
    char16_t substitute;
};

// The 256 characters of a single-byte code page other than 1251, or null.
const char16_t *singleByteChars(int codepage);
// The table of a double-byte code page, or null.
const DoubleByteTable *doubleByteTable(int codepage);

} // namespace RtfCodepage
