#pragma once

#include <QSizeF>
#include <QtGlobal>

#include <vector>

namespace Rtf {

// How a paragraph's lines are spaced (\sl, \slmult), in the terms of Qt's
// QTextBlockFormat line height.
struct LineSpacing
{
    enum Kind { Natural, Proportional, AtLeast, Exact };
    Kind kind = Natural;
    qreal value = 0; // per cent of the natural line for Proportional, pixels for AtLeast and Exact
};

// What spaces a paragraph out vertically, in pixels.
struct ParagraphSpacing
{
    qreal before = 0;
    qreal after = 0;
    LineSpacing lines;
};

// A running estimate of how tall the document being built is laid out in a
// given width, whatever face its fonts turn out to be: from below for the
// room of width-independent things (space before and after, line spacing, at
// least one line of a paragraph's font, pictures), and near the mark for the
// lines its text needs at that width, with the average character of ordinary
// text (a face narrower than that needs fewer lines than are counted). A few
// operations a run of text and a paragraph; it reads nothing back from the
// document.
//
// Between two paragraphs Qt keeps the larger of the space after the first
// and the space before the second, and none before the first paragraph of a
// cell or the document or after its last; a table row is as tall as its tallest
// cell, a table is as tall as its rows, and a table counts in the cell or the
// document that holds it.
//   12,000 paragraphs of "a" after \sb31680 (2,112 pixels each) => 25.5 million
class HeightEstimate
{
public:
    // A character of an n-pixel font is taken to be this many n wide (an
    // ordinary line holds 0.5 to 0.65 n a character, its spaces and the room
    // its wrap leaves counted), and its line this many high (1.13 to 1.22 for
    // common faces).
    static constexpr qreal characterWidth = 0.55;
    static constexpr qreal lineHeight = 1.1;
    static constexpr qreal pixelsPerPoint = 96.0 / 72.0;
    // A table cell's padding above and below its text, in pixels, as the
    // table builder gives it (TableBuilder::cellPadding).
    static constexpr qreal cellPadding = 3;

    explicit HeightEstimate(qreal budget) : m_budget(budget) {}

    // Adds characters of a font of points, of which lineBreaks are line
    // breaks (U+2028), to the open paragraph, laid out in width pixels.
    void addText(qsizetype characters, qsizetype lineBreaks, qreal points, qreal width);
    // Adds a picture shown at size to the open paragraph.
    void addPicture(QSizeF size, qreal width);
    // How many of characters can be added to the open paragraph, spaced by
    // spacing, with the estimate staying within the budget (all of them when
    // it does). With lineBreaks among them, each is counted as a line break.
    qsizetype charactersWithin(qsizetype characters, qsizetype lineBreaks, qreal points, qreal width,
                               const ParagraphSpacing &spacing) const;

    // The open paragraph ends at table depth depth (0: outside any table),
    // spaced by spacing; markPoints is the font size of its paragraph mark,
    // which sets the height of a paragraph with no text.
    void endParagraph(int depth, const ParagraphSpacing &spacing, qreal markPoints);
    // The cell or the row of the table at depth ended.
    void endCell(int depth);
    void endRow(int depth);
    // The content that follows stands at table depth depth: the tables
    // deeper are closed (each counts in what holds it), the new ones open.
    void setDepth(int depth);
    // A new paragraph (or cell) starts; until then, the paragraph ended last
    // may get its format again without counting twice.
    void startParagraph();
    // The paragraph ended last lost its space after (contextual spacing).
    void forgetSpaceAfter();

    // The estimate of everything built so far, in pixels: the tables still
    // open as they stand, the open paragraph with natural spacing.
    qreal height() const;
    qreal budget() const { return m_budget; }
    // The estimate passed the budget: nothing more should be built.
    bool isOver() const { return m_over; }

private:
    // What the open paragraph holds: the width of its content, its area
    // (width by line height) and its tallest line, in pixels.
    struct Content
    {
        qreal width = 0;
        qreal area = 0;
        qreal tallest = 0;
        qreal containerWidth = 0;
        bool empty = true;
    };
    // A cell, or the document: the paragraphs ended in it.
    struct Container
    {
        qreal height = 0;
        qreal lastAfter = 0;
        bool empty = true; // no paragraph or table in it yet
    };
    struct Table
    {
        Container cell;
        qreal rows = 0;       // the rows ended
        qreal rowTallest = 0; // the tallest cell ended of the row being filled
    };

    static qreal contentHeight(const Content &content, const LineSpacing &lines, qreal markPoints);
    qreal openParagraph(const Content &content, const ParagraphSpacing &spacing, qreal markPoints) const;
    qreal heightWith(qreal open) const;
    Container &container() { return m_tables.empty() ? m_document : m_tables.back().cell; }
    const Container &container() const { return m_tables.empty() ? m_document : m_tables.back().cell; }
    static void addTo(Content &content, qreal itemWidth, qreal itemHeight, qreal width);
    void updateOver();

    qreal m_budget;
    bool m_over = false;
    bool m_counted = false; // the open paragraph was counted: it has no content since
    Content m_open;
    Container m_document;
    std::vector<Table> m_tables;
};

} // namespace Rtf
