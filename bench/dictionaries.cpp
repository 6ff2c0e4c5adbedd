#include "bench/dictionaries.h"

namespace BenchDictionaries {

namespace {

QByteArray cyrillicWord(int seed)
{
    QByteArray word;
    const int length = 3 + seed % 9;
    for (int i = 0; i < length; ++i)
        word += char(0xE0 + (seed * 7 + i * 13) % 32); // а..я in Windows-1251
    return word;
}

QByteArray hexEscaped(const QByteArray &cp1251)
{
    static const char digits[] = "0123456789abcdef";
    QByteArray out;
    out.reserve(cp1251.size() * 4);
    for (char c : cp1251) {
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

} // namespace

QByteArray plain(qsizetype bytes, LineEnd lineEnd)
{
    const QByteArray end = lineEnd == LineEnd::CrLf ? "\r\n" : lineEnd == LineEnd::Lf ? "\n" : "\r";
    QByteArray text;
    text.reserve(bytes + 256);
    for (int i = 0; text.size() < bytes; ++i)
        text += cyrillicWord(i) + " - " + cyrillicWord(i + 1) + " " + cyrillicWord(i + 2)
                + ", word" + QByteArray::number(i) + end;
    return text;
}

QByteArray rtf(qsizetype bytes)
{
    QByteArray text = rtfHeader;
    text.reserve(bytes + 256);
    for (int i = 0; text.size() < bytes; ++i)
        text += "{\\b\\cf1 " + hexEscaped(cyrillicWord(i)) + "} {\\i\\cf2 [word"
                + QByteArray::number(i) + "]} "
                + hexEscaped(cyrillicWord(i + 1) + " " + cyrillicWord(i + 2)) + "\\par\n";
    text += "}";
    return text;
}

QByteArray rtfTable(int rows)
{
    QByteArray text = rtfHeader;
    const QByteArray border = "\\brdrs\\brdrw10";
    const QByteArray rowDefinition = "\\trowd\\trgaph108\\trleft0"
                                     "\\clbrdrt" + border + "\\clbrdrl" + border + "\\clbrdrb" + border
                                     + "\\clbrdrr" + border + "\\cellx2500"
                                     "\\clbrdrt" + border + "\\clbrdrl" + border + "\\clbrdrb" + border
                                     + "\\clbrdrr" + border + "\\cellx4500"
                                     "\\clbrdrt" + border + "\\clbrdrl" + border + "\\clbrdrb" + border
                                     + "\\clbrdrr" + border + "\\cellx9000\n";
    for (int i = 0; i < rows; ++i)
        text += rowDefinition + "\\pard\\intbl{\\b " + hexEscaped(cyrillicWord(i)) + "}\\cell "
                + "[word" + QByteArray::number(i) + "]\\cell "
                + hexEscaped(cyrillicWord(i + 1) + " " + cyrillicWord(i + 2)) + "\\cell\\row\n";
    text += "\\pard\\par}";
    return text;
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
