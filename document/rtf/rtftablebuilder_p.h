#pragma once

#include "document/blockmarks.h"
#include "document/rtf/rtfrowdefinition_p.h"

#include <QList>
#include <QTextCursor>
#include <QTextFormat>

#include <climits>
#include <vector>

class QTextTable;

namespace Rtf {

class ColorTable;

// Cells of one grid column (and span) that continue the cell above (\clvmrg),
// from the cell they continue down to the last of them.
struct MergeRun
{
    int column = 0;
    int span = 1;
    int firstRow = 0;
    int lastRow = 0;
};

// A table being read. Its columns are the union of the boundaries (\cellx) of
// its rows: a cell covers the columns between its row's boundaries, so rows
// that divide the width differently share one grid. The table grows by a few
// rows at a time (Qt recounts a table's grid after every change of its shape,
// so a row at a time would cost the whole table per row); the spare rows go
// when it closes.
struct TableLevel
{
    QTextTable *table = nullptr;
    int row = 0;     // the row being filled
    int rows = 1;    // the table's rows, the spare ones included
    int columns = 1; // the table's columns
    int cell = 0;    // the cell of the row being filled, in the order of the file
    int column = 0;  // its first column
    int columnEnd = 1;
    bool cellDone = false; // the next content goes to the next cell
    bool rowDone = false;  // the next content starts a new row
    int left = 0;          // twips, the table's left edge
    QList<int> edges;      // twips, the right edge of each column; empty: no grid
    // The first column and the span of each cell of the row being filled; -1
    // for a cell merged into the one before it (\clmrg).
    QList<int> cellColumns;
    QList<int> cellSpans;
    // Cells continuing down: the runs still open, and those ended, which are
    // merged when the table closes (Qt's QTextTable cannot take a column
    // beside a cell spanning rows).
    QList<MergeRun> runs;
    QList<MergeRun> endedRuns;
    // The last row ended and its definition: the table's bottom edge is drawn
    // when the table closes.
    int lastRow = -1;
    RowDef lastRowDef;
    // A long table is built as consecutive tables (see TableBuilder): the
    // rows before this part, and whether a part follows, or one went before.
    int rowsBefore = 0;
    bool continues = false;
    bool continued = false;
    // What laying out this part and its row being filled costs, in the units
    // of TableBuilder::layoutCost (the outermost table's only).
    qint64 partCost = 0;
    qint64 rowCost = 0;
    // The row being filled went on below (continueCellBelow), or the row
    // before did: such rows take no part in cells merged down.
    bool rowGoesOn = false;
    bool afterRowGoingOn = false;
};

// Builds the tables of a document through the reader's cursor. RTF lists the
// cells of a row one after another (\cell ends a cell, \row a row; \intbl
// marks the paragraphs inside, \itapN their nesting level), and the tables
// grow as those cells arrive. A cell or row ended is only left when the next
// content arrives (moveOn), so that the last \cell of a row adds no column.
// Bounded: at most maxTableDepth levels, maxTableColumns columns, maxTableRows rows.
//
// Qt lays a table out whole, several times, at a cost per row that grows with
// the table, so a long outermost table is built as consecutive tables of
// partRows rows or a few more: each part takes the grid of the one before (the
// same columns and widths), a row that continues a cell above (\clvmrg) stays
// in its part, and no border is doubled where the parts meet. Qt keeps a
// paragraph between two tables; that one is flattened to no height and
// marked with BlockMarks::tableSeam (the document's text, DocumentText, leaves it out).
//
// A part also ends, at the end of a row, once laying it out would cost half
// of partBudget (long cells); and a row that would make its part cost more
// than partBudget (cells of thousands of characters in narrow columns) goes
// on in the next part: the cell being filled continues in the same column of the next part's
// first row, its first paragraph marked BlockMarks::lineContinuation, and the
// cells after it in the row above and before it in the row below stand empty,
// marked BlockMarks::cellFiller. The document's text reads such a cell as one.
class TableBuilder
{
public:
    static constexpr int partRows = 20;
    static constexpr int maxTableRows = 1'000'000;
    // A row that brings a new column boundary past this many rows lays its cells
    // on the columns the table has: splitting a column re-merges every row above.
    static constexpr int maxRegridRows = 512;
    static constexpr qreal maxColumnWidth = 4000; // pixels
    static constexpr qreal cellPadding = 3;       // pixels

    // maxBlocks: a new column is added only while the document stays within
    // that many blocks (a column adds a cell to every row of the table).
    TableBuilder(QTextCursor &cursor, const ColorTable &colors, int maxBlocks = INT_MAX)
        : m_cursor(cursor), m_colors(colors), m_maxBlocks(maxBlocks)
    {
    }

    // The row definition the row-definition words describe: the outermost
    // table's, which comes before its cells, or the last nested row's
    // (\nesttableprops), which follows them.
    RowDef &definition(bool nested) { return nested ? m_nestedRowDef : m_rowDef; }

    // A part's layout costs about this many units at most (about 40 ms of
    // Qt's time on a fast machine; see layoutCost).
    static constexpr qint64 partBudget = 60'000;

    // Counts characters inserted where the cursor is: what laying them out
    // adds to the outermost table's part and row.
    void countText(qsizetype characters);
    // True when the cell being filled, directly in the outermost table, has
    // made its part cost more than a part may.
    bool rowFull() const
    {
        return m_tables.size() == 1 && m_tables.front().partCost >= partBudget;
    }
    // The cell being filled goes on in the same column of a row below, in the
    // next part; the cursor moves there. False when it cannot (a table without
    // its grid, or the table or the document at its bounds).
    bool continueCellBelow();
    // True when a table nested directly in the outermost one has ended a row
    // and the outermost row holding it has made its part cost more than a
    // part may: Qt lays an outer row out whole, nested tables and all, so the
    // nested table goes on in the outer cell below (the reader closes it,
    // continues the cell below and opens it again there).
    bool nestedRowFull() const;
    // The same within a row of that nested table: its cell being filled has
    // made the outermost part cost more than a part may.
    bool nestedCellFull() const;
    // Closes the nested table whose cell goes on below, the cells after that
    // cell in its row left empty (BlockMarks::cellFiller); the cursor moves to
    // the paragraph after it. What the table was, for openContinuing().
    TableLevel closeGoingOn();
    // Opens a nested table at the cursor that goes on with the one closeGoingOn()
    // closed: the same grid, its first row the row left, the cursor in the
    // cell that went on and the cells before it empty.
    void openContinuing(const TableLevel &before);

    // The width in pixels of the text of the innermost cell being filled,
    // where what holds the outermost table is outside wide: a cell the grid
    // gives a width has that width (Qt keeps a fixed column's width in any
    // window), one without is taken to have all of what holds it.
    qreal textWidth(qreal outside) const;

    // Flattens the paragraph at cursor to no height and marks it as one Qt
    // keeps after a table, which the text leaves out (BlockMarks::tableSeam);
    // format is what it has besides.
    static void makeSeam(QTextCursor &cursor, QTextBlockFormat format = QTextBlockFormat());

    // The tables open, the innermost last.
    int depth() const { return int(m_tables.size()); }
    // True when the innermost table's next content goes to a new cell or row.
    bool leavingCell() const;
    // True inside a table, past the first row of the current part: a view lays
    // an open table out whole again with every addition to it. Within a
    // nested table too, where the outermost table cannot go on below (its
    // part would grow without end); where it can, its part stays within
    // partBudget, and a read that runs on to the part's end would take in
    // parts by the dozen as one change.
    bool midPart() const
    {
        if (m_tables.empty())
            return false;
        return m_tables.front().row > 0 || (m_tables.size() > 1 && !canContinueCellBelow());
    }

    // Opens a table one level deeper at the cursor, which moves to its first cell.
    void open();
    // Closes the innermost table: its spare rows go, its cells merge and its
    // columns get their widths; the cursor moves after it.
    void close();
    // Moves the cursor to where the innermost table's next content goes: the
    // next cell or the next row, when one ended.
    void moveOn();
    // The innermost table's cell ended.
    void endCell();
    // The innermost table's row ended (the deeper tables are closed).
    void endRow();

private:
    bool startsPart(const TableLevel &level) const;
    bool canContinueCellBelow() const;
    void markFillers(TableLevel &level, int row, int fromColumn, int toColumn);
    qreal cellWidth(const TableLevel &level) const;
    void startPart();
    void layOutRow(TableLevel &level, const RowDef *def);
    bool placeCells(TableLevel &level, const RowDef &def, bool fresh, int laidOut, QList<int> &columns,
                    QList<int> &spans);
    void fitRow(TableLevel &level, const RowDef &def);
    void addEdge(TableLevel &level, int edge, int laidOut);
    void splitColumn(TableLevel &level, int column, int laidOut);
    void nextCell(TableLevel &level);
    bool roomForColumn(const TableLevel &level) const;
    bool canAddColumn(const TableLevel &level, int column) const;
    static QTextCursor cellStart(QTextTable *table, int row, int column);
    void endRuns(TableLevel &level, int endedBefore);
    void mergeRuns(TableLevel &level);
    void formatRow(TableLevel &level, const RowDef &def, bool lastRow);

    QTextCursor &m_cursor;
    const ColorTable &m_colors;
    int m_maxBlocks;
    std::vector<TableLevel> m_tables;
    RowDef m_rowDef;       // the outermost table's row in force
    RowDef m_nestedRowDef; // the last nested row's, which follows its cells
};

} // namespace Rtf
