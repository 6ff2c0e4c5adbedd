#pragma once

#include <QByteArray>
#include <QList>

#include <memory>

class QIODevice;

// An ordered list of 8-bit items (Windows-1251 bytes), positions from 0, unsorted,
// duplicates allowed. Its file form has one item per line, CR LF after each.
// Used for names.txt, files.txt and font.dat; every operation either completes
// or throws Failure with the class library's message.
class LineList
{
public:
    LineList() = default;
    explicit LineList(QList<QByteArray> items) : m_items(std::move(items)) {}

    // Replaces all items with the lines of the file. CR LF, a lone LF and a lone
    // CR each end a line; a line break at the end adds no item; the first 0 byte
    // ends the list. A byte-order mark is not recognised.
    // Throws "Cannot open file %s" (the list keeps its items).
    void load(const QByteArray &path);
    // The same, for a file that may hold at most maxLines lines: false (the
    // list keeps its items) when it holds more. The file is read only as far
    // as that shows, up to its first 0 byte.
    [[nodiscard]] bool load(const QByteArray &path, qsizetype maxLines);

    // Reads an open file from where it stands up to its first 0 byte (or its
    // end), in pieces, into bytes: TooLong as soon as the bytes hold more than
    // maxLines lines, Failed when the system fails the reading.
    enum class Reading { Read, TooLong, Failed };
    static Reading readList(QIODevice &file, qsizetype maxLines, QByteArray &bytes);

    // Parses bytes as load() does; for data that is not in a file.
    static QList<QByteArray> splitLines(QByteArrayView bytes);
    // The number of items splitLines() gives, without making them.
    static qsizetype countLines(QByteArrayView bytes);
    // The offset just past the line break of the first count lines of bytes
    // (the list's end, at its first 0 byte or the bytes' end, when it has no
    // more lines): what is left of a file cut there is those lines.
    //   ("a\r\nb\nc", 2) => 6   ("a\r\nb", 5) => 4   ("a\0b", 1) => 1
    static qsizetype endOfLines(QByteArrayView bytes, qsizetype count);

    // Writes every item followed by CR LF. The text goes to a temporary file
    // beside the target, flushed to the disk, that is renamed into place, so a
    // failed save or a crash never leaves a half-written file. Throws "Cannot
    // create file %s" when the target cannot be replaced (read-only, missing
    // folder, or a folder that takes no new files: rewriting the file in place
    // could leave it empty after a crash) and "Stream write error" when not
    // every byte could be written; the old file stays intact.
    void save(const QByteArray &path) const;

    // The bytes save() writes.
    QByteArray toBytes() const;

    // False when save() refuses the path up front with "Cannot create file %s":
    // an empty name, a folder, or an existing file that may not be written.
    static bool mayReplace(const QString &name);

    // Of a loaded file not yet split, counted without splitting it.
    qsizetype count() const;
    // Throws "List index out of bounds (%d)" outside 0..count-1.
    const QByteArray &item(qsizetype i) const;
    // Puts s at position i; i == count appends. Throws "Unable to insert a line"
    // for any other position outside the list.
    void replace(qsizetype i, const QByteArray &s);
    void append(const QByteArray &s);

    const QList<QByteArray> &items() const { return lines(); }

private:
    // A loaded file is split into lines when its items are first asked for:
    // start-up reads names.txt and files.txt (and so reports a file it cannot
    // open) but the 100,000 lines of a big catalogue are made only when the
    // chooser's list first shows them or the first lookup runs. Copies of the
    // list share the file's bytes and the lines made of them, so the catalogue
    // that start-up read once for every window is split once, whichever copy
    // asks first; a change to a copy is its own.
    struct Unsplit;
    const QList<QByteArray> &lines() const;
    QList<QByteArray> &lines();

    mutable QList<QByteArray> m_items;
    mutable std::shared_ptr<Unsplit> m_unsplit; // null once this list's items are made
};
