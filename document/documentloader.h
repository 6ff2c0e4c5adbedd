#pragma once

#include "document/readingmode.h"

#include <QByteArray>

#include <memory>

class QIODevice;
class QTextDocument;

// The one way a file becomes a document, shared by the view and the tools.
struct LoadedDocument
{
    std::shared_ptr<QTextDocument> document; // built without a layout: the view attaches its own
    ReadingMode mode = ReadingMode::PlainText; // the reading that succeeded
    bool truncated = false; // the text was cut at the view's capacity
};

namespace DocumentLoader {

// The view holds at most this many characters; a longer file is cut there.
inline constexpr qsizetype capacity = 16'777'215;
// Files are read in pieces of this size, never whole.
inline constexpr qint64 pieceSize = 64 * 1024;

// A new empty document as every reading builds one: no undo history, no layout.
std::shared_ptr<QTextDocument> emptyDocument();

// Opens the file at path (Windows-1251 bytes, used as given) for reading.
// Throws "Cannot open file %s" with the path as given.
std::unique_ptr<QIODevice> open(const QByteArray &path);

// Loads the file at path (Windows-1251 bytes, used as given) whole, through
// the same piece loop as a view's reading (see DocumentReading). Picks the
// reading mode by extension; when that reading fails, reads the file once more
// in the other mode. Throws Failure: "Cannot open file %s" when the file cannot
// be opened, "Failed to Load Stream" when both readings fail.
LoadedDocument load(const QByteArray &path);

// The two readings of load() on an open device: first in mode, then, from the
// same starting position, in the other mode. Throws "Failed to Load Stream"
// when both fail.
LoadedDocument load(QIODevice &device, ReadingMode mode);

// Reads an open device in one mode; returns nullptr when the data cannot be
// read in that mode (not RTF, or a read error). The device is read from its
// current position. Plain text is decoded with its line ends folded (PlainTextDecoder)
// and its link addresses (http://, https://, ftp://, www., mailto:) marked as
// anchors; its formats never name a face or size, so it always shows in the
// document's default font. Text beyond the capacity is dropped and *truncated
// is set.
std::shared_ptr<QTextDocument> read(QIODevice &device, ReadingMode mode, bool *truncated = nullptr);

} // namespace DocumentLoader
