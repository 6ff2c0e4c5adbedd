#pragma once

#include <QByteArray>

// Deterministic dictionaries for the benchmark: the same bytes on every run.
namespace BenchDictionaries {

enum class LineEnd { CrLf, Lf, Cr };

// A Windows-1251 glossary, "headword - translation, word17", of at least
// bytes bytes.
QByteArray plain(qsizetype bytes, LineEnd lineEnd);

// RTF as word processors write a dictionary: font and colour tables, bold
// coloured headwords, italic notes, Cyrillic as \'hh escapes, one paragraph a
// line.
QByteArray rtf(qsizetype bytes);

// RTF holding one table of rows rows and three columns (headword,
// transcription, translation), with borders, after a heading.
QByteArray rtfTable(int rows);

// names.txt and files.txt of a catalogue with count sections.
QByteArray catalogueNames(int count);
QByteArray catalogueFiles(int count);

} // namespace BenchDictionaries
