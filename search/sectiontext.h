#pragma once

#include <QByteArray>
#include <QString>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class DocumentTextIndex;
struct SearchQuery;

// The one text of one section's file (DocumentText: what copy gives, "\n"
// between lines, "\t" between table cells) kept for searching, with what
// turns an index in it into the document position the view selects and into
// a line number. A text of at most 128 characters besides ASCII (any
// Windows-1251 file; RTF with Greek or a phonetic transcription beside its
// Cyrillic) is kept at one byte a character, any other at two.
class SectionText
{
public:
    // The line of a match as a list shows it.
    struct Line
    {
        int number = 0;     // 1-based
        QString text;       // cut around the match when long, "…" where cut
        qsizetype matchStart = 0; // where the match starts in text
    };

    // Reads the file at path (Windows-1251 bytes) into a document on the
    // calling thread, as the view's load reads it: the reading mode by its
    // extension, the other when that fails, the view's capacity. Throws
    // Failure with the load's messages ("Cannot open file %s", "Failed to
    // Load Stream"). Returns null when stop was set before the end.
    static std::shared_ptr<const SectionText> read(const QByteArray &path,
                                                   const std::atomic_bool &stop);

    // The text of index, the index of a built document.
    explicit SectionText(const DocumentTextIndex &index);

    qsizetype size() const;
    // The characters of [start, start + length) of the text.
    QString text(qsizetype start, qsizetype length) const;
    // The document position of the text's character at index.
    qsizetype documentPosition(qsizetype index) const;
    // Where the last line was found: a later one is counted on from there.
    struct LineCursor
    {
        qsizetype index = 0;
        int linesBefore = 0; // line ends before index
    };
    // The line of the match at [index, index + length); with cursor, counted
    // on from it when it stands at or before index, and moved to index.
    Line line(qsizetype index, qsizetype length, LineCursor *cursor = nullptr) const;
    // What the text and its maps take in memory, in bytes.
    qsizetype memoryBytes() const;

    // Calls found(index) for each match of query, in order, each one starting
    // after the end of the one before (those the find dialog steps through
    // from the start). Ends early, returning false, when stop is set.
    bool forEachMatch(const SearchQuery &query, const std::atomic_bool &stop,
                      const std::function<void(qsizetype index)> &found) const;

private:
    // From index on, the text stands for consecutive document positions.
    struct Anchor
    {
        qsizetype index;
        qsizetype position;
    };

    template <class Char> const Char *chars() const;
    template <class Char> Line lineOf(qsizetype index, qsizetype length, LineCursor *cursor) const;
    bool encodeNarrow(QStringView text);
    void countLines();

    QByteArray m_narrow; // a byte a character, when the text has few enough
    std::array<char16_t, 256> m_alphabet; // the character of each byte
    QString m_wide;      // otherwise
    bool m_isNarrow = false;
    std::vector<Anchor> m_anchors;
    // The number of line ends before each checkpoint, every checkpointStep
    // characters.
    std::vector<int> m_linesBefore;
};
