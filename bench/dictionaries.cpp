#include "bench/dictionaries.h"

#include <QBuffer>
#include <QColor>
#include <QImage>

namespace BenchDictionaries {

namespace {

// Words have 3 to 11 letters and depend on the seed alone. Seed 0 gives three bytes, E0, ED and
// FA; the remainder by 32 keeps every byte within E0 to FF. The words repeat after 288 seeds,
// which is why callers add the number itself where lines must differ.
QByteArray cyrillicWord(int seed)
{
    QByteArray word;
    const int length = 3 + seed % 9;
    for (int i = 0; i < length; ++i)
        word += char(0xE0 + (seed * 7 + i * 13) % 32); // а..я in Windows-1251
    return word;
}

// Writes each byte from 0x80 up as four characters, so E0 becomes \'e0. ASCII passes unchanged,
// backslashes and braces included, so the input must not contain those as text.
QByteArray hexEscaped(const QByteArray &cp1251)
{
    static const char digits[] = "0123456789abcdef";
    QByteArray out;
    out.reserve(cp1251.size() * 4);
    for (char c : cp1251) {
        // The casts matter: where char is signed, a Cyrillic byte is negative and would pass for
        // ASCII here or give a wrong index below.
        if (uchar(c) < 0x80) {
            out += c;
            continue;
        }
        out += "\\'";
        out += digits[uchar(c) >> 4];
        out += digits[uchar(c) & 15];
    }
    return out;
}

const QByteArray rtfHeader =
    "{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0\\froman\\fcharset204 Times New Roman;}"
    "{\\f1\\fswiss\\fcharset204 Arial;}}{\\colortbl;\\red0\\green0\\blue128;\\red128\\green0\\blue0;}"
    "\\pard\\qc\\b\\f1\\fs28 Dictionary\\b0\\par\\pard\\f0\\fs24\n";

const QByteArray rtfEnd = "\\pard " + hexEscaped(lastWord) + "\\par}";

QByteArray rtfParagraph(int i)
{
    return "{\\b\\cf1 " + hexEscaped(cyrillicWord(i)) + "} {\\i\\cf2 [word" + QByteArray::number(i)
           + "]} " + hexEscaped(cyrillicWord(i + 1) + " " + cyrillicWord(i + 2)) + "\\par\n";
}

// A bordered row's definition as word processors write it; an unbordered one
// as short as RTF allows (a 20,000-row table of such rows is about 2.6 MB).
QByteArray rowDefinition(bool bordered)
{
    if (!bordered)
        return "\\trowd\\cellx2500\\cellx4500\\cellx9000\n";
    const QByteArray border = "\\brdrs\\brdrw10";
    // In RTF the border words apply to the next \cellx only, so the whole set is repeated for each
    // of the three cells.
    const QByteArray cellBorders = "\\clbrdrt" + border + "\\clbrdrl" + border + "\\clbrdrb"
                                   + border + "\\clbrdrr" + border;
    return "\\trowd\\trgaph108\\trleft0" + cellBorders + "\\cellx2500" + cellBorders
           + "\\cellx4500" + cellBorders + "\\cellx9000\n";
}

QByteArray tableRow(int i, bool bordered)
{
    if (!bordered)
        return rowDefinition(false) + "\\pard\\intbl " + hexEscaped(cyrillicWord(i)) + "\\cell "
               + QByteArray::number(i) + "\\cell " + hexEscaped(cyrillicWord(i + 1))
               + "\\cell\\row\n";
    return rowDefinition(true) + "\\pard\\intbl{\\b " + hexEscaped(cyrillicWord(i)) + "}\\cell "
           + "[word" + QByteArray::number(i) + "]\\cell "
           + hexEscaped(cyrillicWord(i + 1) + " " + cyrillicWord(i + 2)) + "\\cell\\row\n";
}

QByteArray smallPng(int seed)
{
    QImage image(24, 24, QImage::Format_RGB32);
    // Hue and diagonal both change with the seed, so neighbouring pictures differ; the same
    // picture comes back after 360 seeds.
    image.fill(QColor::fromHsv(seed * 37 % 360, 160, 230));
    for (int y = 0; y < 24; ++y)
        image.setPixel((seed + y) % 24, y, qRgb(0, 0, 0));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

} // namespace

QByteArray plain(qsizetype bytes, LineEnd lineEnd)
{
    const QByteArray end = lineEnd == LineEnd::CrLf ? "\r\n" : lineEnd == LineEnd::Lf ? "\n" : "\r";
    QByteArray text;
    // The loop ends with the first line that reaches the size, so the text runs slightly over. The
    // spare 256 bytes keep that from moving the whole buffer.
    text.reserve(bytes + 256);
    for (int i = 0; text.size() < bytes; ++i)
        text += cyrillicWord(i) + " - " + cyrillicWord(i + 1) + " " + cyrillicWord(i + 2)
                + ", word" + QByteArray::number(i) + end;
    return text + lastWord + end;
}

QByteArray shortLines(int lines)
{
    QByteArray text;
    text.reserve(qsizetype(lines) * 10);
    for (int i = 0; i < lines - 1; ++i)
        text += cyrillicWord(i) + "\r\n";
    return text + lastWord + "\r\n";
}

QByteArray oneLine(qsizetype bytes)
{
    QByteArray text;
    text.reserve(bytes + 256);
    for (int i = 0; text.size() < bytes; ++i)
        text += cyrillicWord(i) + ' ';
    return text + lastWord;
}

QByteArray oneRun(qsizetype bytes)
{
    QByteArray text;
    text.reserve(bytes + 256);
    for (int i = 0; text.size() < bytes; ++i)
        text += cyrillicWord(i);
    return text + ' ' + lastWord;
}

QByteArray rtf(qsizetype bytes)
{
    QByteArray text = rtfHeader;
    text.reserve(bytes + 256);
    for (int i = 0; text.size() < bytes; ++i)
        text += rtfParagraph(i);
    return text + rtfEnd;
}

QByteArray rtfTable(int rows, bool bordered)
{
    QByteArray text = rtfHeader;
    for (int i = 0; i < rows - 1; ++i)
        text += tableRow(i, bordered);
    // The last row is built by hand to put lastWord in its last cell, after an empty middle one.
    text += rowDefinition(bordered) + "\\pard\\intbl " + hexEscaped(cyrillicWord(rows))
            + "\\cell\\cell " + hexEscaped(lastWord) + "\\cell\\row\n";
    // Closes the header's group itself: rtfEnd would add lastWord a second time, below the table.
    return text + "\\pard\\par}";
}

QByteArray rtfTables(int tables, int rows, qsizetype bytes)
{
    QByteArray text = rtfHeader;
    text.reserve(bytes + 256);
    int paragraph = 0;
    for (int table = 0; table < tables; ++table) {
        for (int row = 0; row < rows; ++row)
            text += tableRow(table * rows + row, true);
        text += "\\pard\n";
        // A running target, so tables and text together are spread evenly: with 2,000 tables in
        // 17,700,000 bytes each block gets 8,850. A table longer than its share is simply followed
        // by no text.
        const qsizetype blockEnd = rtfHeader.size() + bytes * (table + 1) / tables;
        while (text.size() < blockEnd)
            text += rtfParagraph(paragraph++);
    }
    return text + rtfEnd;
}

QByteArray rtfLongCells(int rows, int columns, int length)
{
    QByteArray row = "\\trowd";
    for (int c = 1; c <= columns; ++c)
        row += "\\cellx" + QByteArray::number(c * 9000 / columns);
    QByteArray text = rtfHeader;
    text.reserve(qsizetype(rows) * columns * (length + 8) + 4096);
    for (int r = 0; r < rows; ++r) {
        text += row + "\n\\pard\\intbl ";
        for (int c = 0; c < columns; ++c)
            text += QByteArray(length, char('a' + (r * columns + c) % 26)) + "\\cell ";
        text += "\\row\n";
    }
    return text + rtfEnd;
}

QByteArray rtfNestedLongCells(int rows, int columns, int length)
{
    QByteArray nestedRow = "{\\*\\nesttableprops\\trowd";
    for (int c = 1; c <= columns; ++c)
        nestedRow += "\\cellx" + QByteArray::number(c * 4500 / columns);
    nestedRow += "\\nestrow}{\\nonesttables\\par}\n";
    QByteArray text = rtfHeader;
    text.reserve(qsizetype(rows) * columns * (length + 12) + 4096);
    text += "\\trowd\\cellx4500\\cellx9000\n\\pard\\intbl\\itap1 outer\\cell\n";
    for (int r = 0; r < rows; ++r) {
        text += "\\pard\\intbl\\itap2 ";
        for (int c = 0; c < columns; ++c)
            text += QByteArray(length, char('a' + (r * columns + c) % 26)) + "\\nestcell ";
        text += nestedRow;
    }
    text += "\\pard\\intbl\\itap1 \\cell\\row\n\\pard\n";
    return text + rtfEnd;
}

QByteArray rtfLineBreaks(int lines)
{
    QByteArray text = rtfHeader;
    text.reserve(text.size() + qsizetype(lines) * 16);
    for (int i = 0; i < lines; ++i)
        text += "entry " + QByteArray::number(i) + "\\line\n";
    return text + "\\par" + rtfEnd;
}

QByteArray rtfPictures(int pictures)
{
    QByteArray text = rtfHeader;
    // The goal size is in twips, 1,440 to the inch: 360 is a quarter of an inch, or 24 pixels at
    // 96 dpi, so the picture is shown unscaled there.
    for (int i = 0; i < pictures; ++i)
        text += "{\\b " + hexEscaped(cyrillicWord(i)) + "} {\\pict\\pngblip\\picw24\\pich24"
                "\\picwgoal360\\pichgoal360\n" + smallPng(i).toHex() + "} [word"
                + QByteArray::number(i) + "]\\par\n";
    return text + rtfEnd;
}

QByteArray catalogueNames(int count)
{
    QByteArray text;
    for (int i = 0; i < count; ++i)
        text += cyrillicWord(i) + " " + QByteArray::number(i) + "\r\n";
    return text;
}

QByteArray catalogueFiles(int count)
{
    QByteArray text;
    for (int i = 0; i < count; ++i)
        text += "dictionaries/section" + QByteArray::number(i) + ".txt\r\n";
    return text;
}

} // namespace BenchDictionaries
