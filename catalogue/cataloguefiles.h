#pragma once

#include <QString>
#include <QtGlobal>

// The catalogue's files in its folder, and how long a catalogue may be.
namespace CatalogueFiles {

inline const QString names = QStringLiteral("names.txt");
inline const QString files = QStringLiteral("files.txt");
// Held while the catalogue is read at start or written, by two copies of the
// program that could otherwise interleave.
inline const QString lock = QStringLiteral("catalogue.lock");

// A catalogue of more lines than this is refused, read at start or on "OK",
// before its lines cost memory: ten times the biggest catalogue a person
// keeps, and far below what would make the chooser or "OK" slow.
constexpr qsizetype maxLines = 1'000'000;

} // namespace CatalogueFiles
