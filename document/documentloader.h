#pragma once

#include "common/viewcapacity.h"
#include "document/readingmode.h"

#include <QByteArray>

#include <memory>

class QIODevice;
class QTextDocument;

// A file loaded whole, for the tools and the benchmark (rtfdump shows what
// the view shows): the same readings as the view's load, which opens its file
// here and reads it a piece at a time (ViewContent).
struct LoadedDocument
{
    std::shared_ptr<QTextDocument> document; // built without a layout
    ReadingMode mode = ReadingMode::PlainText; // the reading that succeeded
    bool truncated = false; // the text was cut at the view's capacity
    bool tooTall = false;   // where it would have grown past the view's height (RTF)
    qreal estimatedHeight = 0; // see DocumentReading::estimatedHeight()
};

namespace DocumentLoader {

// The tools' loads cut a file where the view does.
inline constexpr qsizetype capacity = ViewCapacity::characters;

// Opens the file at path (Windows-1251 bytes, used as given) for reading.
// Throws "Cannot open file %s" with the path as given.
std::unique_ptr<QIODevice> open(const QByteArray &path);

// Loads the file at path (Windows-1251 bytes, used as given) whole, through
// the same piece loop as a view's reading (see DocumentReading). Picks the
// reading mode by extension; when that reading fails, reads the file once more
// in the other mode. Plain text gets its line ends folded and its link
// addresses marked; text beyond the capacity is dropped. Throws Failure:
// "Cannot open file %s" when the file cannot be opened, "Failed to Load
// Stream" when both readings fail.
LoadedDocument load(const QByteArray &path);

// The two readings of load() on an open device: first in mode, then, from the
// same starting position, in the other mode. Throws "Failed to Load Stream"
// when both fail.
LoadedDocument load(QIODevice &device, ReadingMode mode);

} // namespace DocumentLoader
