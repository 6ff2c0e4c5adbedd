#pragma once

#include <QString>
#include <QStringView>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>

#include <vector>

class QTextDocument;

// Builds a plain document through one cursor: text in the default format (so
// it always shows in the document's default font), link addresses (http://,
// https://, ftp://, www., mailto:) as anchors, at most capacity characters
// and the line end after them.
//
// The document's paragraphs are display blocks, not the file's lines, so that
// the cost of laying the text out follows its size and not its number of lines
// or the length of its longest line:
// - short lines are gathered into one block, each line but the block's last
//   ended by U+2028 (QChar::LineSeparator), until the block holds about
//   gatherCharacters; a new block then starts at the next line end. A
//   U+2028 is a line end of the text, like the break between two blocks.
//   "a\nb\nc" => one block "a\u2028b\u2028c"
// - a line longer than longestLine is shown in pieces: the next piece starts a
//   block marked BlockMarks::lineContinuation, whose break is not in the text.
//   The cut comes after a space near the limit where there is one, else at the
//   limit.
// A file of millions of empty or short lines thus makes some thousands of
// blocks, and one line of megabytes some thousands of blocks of a few
// thousand characters, which Qt lays out one at a time.
class PlainTextBuilder
{
public:
    // A block gathers lines until it holds at least this many characters.
    static constexpr qsizetype gatherCharacters = 1024;
    // A line longer than this is cut into display blocks.
    static constexpr qsizetype longestLine = 4096;
    // How far back from the limit a cut looks for a space.
    static constexpr qsizetype spaceReach = 512;

    PlainTextBuilder(QTextDocument *document, qsizetype capacity);

    // Some text did not fit and was dropped (a line end right after the
    // capacity's last character fits: it only ends that line).
    bool truncated() const { return m_truncated; }

    // Takes the next stretch of text, line ends as '\n'. The text after its
    // last white space may be the start of an address that the next stretch
    // completes, so it waits.
    void add(QStringView text);
    // Writes what was held back.
    void finish();

private:
    static constexpr qsizetype maxHeldBack = 4096;

    void write(QStringView text);
    qsizetype insert(QStringView text);
    void flushRun();
    void endLine();
    void cutLine();

    QTextCursor m_cursor;
    QTextCharFormat m_plainFormat; // empty: the document's default font and colour
    QTextCharFormat m_linkFormat;
    QTextBlockFormat m_blockFormat;        // a block that starts with a line
    QTextBlockFormat m_continuationFormat; // a block that goes on with the line before
    QString m_pending;
    QString m_run; // the text of one insertion, line ends turned into U+2028
    qsizetype m_capacity;
    qsizetype m_count = 0;   // characters of the text taken, line ends included
    qsizetype m_blockLength = 0; // characters in the current block
    qsizetype m_lineLength = 0;  // characters of the current line in the current block
    int m_textStart = 0;         // where the text being inserted starts
    std::vector<qsizetype> m_cuts; // the cuts in the text being inserted (see insert())
    bool m_truncated = false;
};
