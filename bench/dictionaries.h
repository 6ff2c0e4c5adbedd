#pragma once

#include <QByteArray>

// Deterministic dictionaries for the benchmark: the same bytes on every run.
// Each one ends with lastWord (on its last line, in its last cell or after its
// last picture), a word found nowhere else, for the find at the far end.
namespace BenchDictionaries {

// "заключение" in Windows-1251.
inline constexpr char lastWord[] = "\xe7\xe0\xea\xeb\xfe\xf7\xe5\xed\xe8\xe5";

enum class LineEnd { CrLf, Lf, Cr };

// A Windows-1251 glossary, "headword - translation, word17", of at least
// bytes bytes.
QByteArray plain(qsizetype bytes, LineEnd lineEnd);

// lines lines of one short Cyrillic word each (3 to 11 letters), CR LF.
QByteArray shortLines(int lines);

// One line of at least bytes bytes: words separated by spaces, no line end.
QByteArray oneLine(qsizetype bytes);
// One line of letters with no space at all: a single word of bytes, then lastWord.
QByteArray oneRun(qsizetype bytes);

// RTF as word processors write a dictionary: font and colour tables, bold
// coloured headwords, italic notes, Cyrillic as \'hh escapes, one paragraph a
// line.
QByteArray rtf(qsizetype bytes);

// RTF holding one table of rows rows and three columns after a heading: with
// bordered, a headword, a transcription and a translation, every cell with a
// border on each side; without, a headword, a number and a word, no borders.
QByteArray rtfTable(int rows, bool bordered);

// RTF of tables tables of rows bordered rows each, with dictionary paragraphs
// between them, of about bytes bytes in all.
QByteArray rtfTables(int tables, int rows, qsizetype bytes);

// RTF holding one table of rows rows of columns cells across 9000 twips, each
// cell a run of length letters with no space (a hostile file's shape: Qt's
// layout measures such a run again for every line it breaks out of it).
QByteArray rtfLongCells(int rows, int columns, int length);
// The same rows as a table nested in the second cell of a one-row table.
QByteArray rtfNestedLongCells(int rows, int columns, int length);
// One paragraph of lines ended by \\line, as some programs write a dictionary.
QByteArray rtfLineBreaks(int lines);

// RTF of pictures paragraphs, each a headword and a small PNG picture
// (24x24, a different one each time).
QByteArray rtfPictures(int pictures);

// names.txt and files.txt of a catalogue with count sections.
QByteArray catalogueNames(int count);
QByteArray catalogueFiles(int count);

} // namespace BenchDictionaries
