#pragma once

#include <QString>
#include <QStringView>

#include <vector>

class QTextDocument;

// The text of a built document as the user reads it: what goes on the
// clipboard, what the search looks through and what rtfdump prints. Positions
// are the document's cursor positions; each character of the text stands for
// one of them, and positions that stand for nothing of the text are left out:
//   paragraph marks and line breaks             => "\n"
//   a table: its cells                          => one line per row, cells separated by "\t"
//   pictures (U+FFFC), Qt's frame markers
//   (U+FDD0-U+FDEF) where no break falls         => nothing
//   the paragraph between two parts of a long
//   table, the break before a line shown in
//   pieces, the breaks around the empty cells
//   beside a cell that goes on in the row below
//   (document/blockmarks.h)                      => nothing
//   the empty paragraph Qt keeps before a table
//   at the start of the text or of a cell         => nothing
// A table reads as a spreadsheet or a text editor expects it pasted: a row on
// one line, its cells in columns.
//   "before", table [A1|B1][A2|B2], "after" => "before\nA1\tB1\nA2\tB2\nafter"
namespace DocumentText {

// The text of [start, start + length) of document.
QString text(const QTextDocument &document, qsizetype start, qsizetype length);
// The whole text.
QString text(const QTextDocument &document);

} // namespace DocumentText

// The whole text of one document with the map between its characters and the
// document's positions, built as the document grows: update() takes in only
// what was added at the end since the last call (and the last paragraph or
// table again, which may have grown). A document the view shows only ever
// grows at its end; one changed elsewhere needs a new index.
class DocumentTextIndex
{
public:
    // Takes in what document holds now; cheap when nothing was added.
    void update(const QTextDocument &document);

    QStringView text() const { return m_text; }
    // The document position of the text's character at index; text().size()
    // gives the position just after the last character.
    qsizetype documentPosition(qsizetype index) const;
    // The index of the first character of the text at or after position.
    qsizetype textIndex(qsizetype position) const;

    // The index kept with document (made on first use, dropped with the
    // document), brought up to date. Must be called on the document's thread.
    static const DocumentTextIndex &of(const QTextDocument &document);

private:
    // From here on, the text goes on at consecutive positions.
    struct Anchor
    {
        qsizetype index;
        qsizetype position;
    };

    void truncate(qsizetype index);

    QString m_text;
    std::vector<Anchor> m_anchors;
    // What the last update saw, and the document position where the next
    // one starts again.
    int m_characterCount = 0;
    int m_revision = -1;
    qsizetype m_tailPosition = 0;
};
