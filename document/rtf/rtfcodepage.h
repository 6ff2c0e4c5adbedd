#pragma once

#include <QByteArrayView>
#include <QString>

#include <array>

// Decoding of the 8-bit text of RTF (\'hh and raw bytes) by Windows code page,
// with the program's own tables (the same on any Qt, with or without ICU).
namespace RtfCodepage {

// Pseudo code page of fonts with \fcharset2 (Symbol, Wingdings): their bytes are
// glyph numbers, not characters of any code page.
inline constexpr int symbol = 2;

// The code page of a font's \fcharsetN; 0 when the charset says nothing
// (\fcharset1, unknown values), so the document's \ansicpg applies.
//   204 => 1251, 0 => 1252, 238 => 1250, 161 => 1253, 128 => 932, 2 => symbol
int fromCharset(int charset);

// True for the code pages whose characters take one or two bytes (932, 936, 949, 950).
bool isDoubleByte(int codepage);

// A single-byte code page as a table; bytes without a character map to U+FFFD.
// Unknown code pages decode as Windows-1252; 1251 is the program's own table
// (the one of its plain files). Of a double-byte code page, its single bytes.
struct Table
{
    std::array<char16_t, 256> chars;
};
const Table &table(int codepage);

// Decodes bytes of a double-byte code page (or any code page) in one go. Where
// a trail byte cannot follow its lead, the lead alone becomes the code page's
// substitute (U+FFFD, or U+001A for 932) and the trail is read on its own; a
// lead byte at the very end is left out.
QString decode(int codepage, QByteArrayView bytes);

// A character of a \fcharset2 font: the common Symbol and Wingdings glyphs as
// the Unicode characters they draw, the rest as U+F000 + byte, as word
// processors do.   ('b', Symbol 0xb7) => U+2022 BULLET
char16_t symbolChar(uint8_t byte, bool wingdings);

} // namespace RtfCodepage
