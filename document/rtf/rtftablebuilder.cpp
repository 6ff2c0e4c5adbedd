#include "document/rtf/rtftablebuilder_p.h"

#include "document/rtf/rtfcolortable_p.h"
#include "document/rtf/rtfformats_p.h"

#include <QTextDocument>
#include <QTextTable>

#include <algorithm>
#include <cmath>
#include <utility>

namespace Rtf {

namespace {

// True when the cells from (row, column) over rows x columns can be merged
// into one: the block lies inside the table, starts where a cell starts, and
// every cell in it lies wholly inside it. Qt's QTextTable::mergeCells trusts
// its caller there: a block across the edge of a cell spanning several rows
// leaves the table's grid corrupt, and the next call on the table reads or
// writes past its cells.
bool mergesCleanly(const QTextTable &table, int row, int column, int rows, int columns)
{
    if (row < 0 || column < 0 || rows < 1 || columns < 1 || rows > table.rows() - row
        || columns > table.columns() - column)
        return false;
    const QTextTableCell corner = table.cellAt(row, column);
    if (corner.row() != row || corner.column() != column
        || (corner.rowSpan() == rows && corner.columnSpan() == columns))
        return false;
    for (int r = row; r < row + rows; ++r) {
        for (int c = column; c < column + columns; ++c) {
            const QTextTableCell cell = table.cellAt(r, c);
            if (!cell.isValid() || cell.row() < row || cell.column() < column
                || cell.row() + cell.rowSpan() > row + rows || cell.column() + cell.columnSpan() > column + columns)
                return false;
        }
    }
    return true;
}

// Merges the block of cells when it can be merged cleanly; a block that
// cannot (a merge the file asks for across the cells some row has) is dropped.
void merge(QTextTable *table, int row, int column, int rows, int columns)
{
    if (!mergesCleanly(*table, row, column, rows, columns))
        return;
    // Qt drops the format of the first paragraph of the merged cell when it
    // is empty: an empty cell beside one going on below lost its mark.
    const QTextBlockFormat kept = table->cellAt(row, column).firstCursorPosition().blockFormat();
    table->mergeCells(row, column, rows, columns);
    QTextCursor first = table->cellAt(row, column).firstCursorPosition();
    if (first.blockFormat() != kept)
        first.setBlockFormat(kept);
}

// True when no cell of column spans several rows: Qt's QTextTable inserts a
// column beside such a cell in the wrong rows. The table builder merges cells
// down only when a table closes, so a table being built has none.
bool columnSpansNoRows(const QTextTable &table, int column)
{
    for (int r = 0; r < table.rows(); ++r)
        if (table.cellAt(r, column).rowSpan() > 1)
            return false;
    return true;
}

} // namespace

// Where the content of the cell at (row, column) goes; a place outside the
// table's grid stands for its last cell.
QTextCursor TableBuilder::cellStart(QTextTable *table, int row, int column)
{
    QTextTableCell cell = table->cellAt(row, column);
    if (!cell.isValid())
        cell = table->cellAt(table->rows() - 1, table->columns() - 1);
    return cell.firstCursorPosition();
}

bool TableBuilder::leavingCell() const
{
    return !m_tables.empty() && (m_tables.back().cellDone || m_tables.back().rowDone);
}

void TableBuilder::moveOn()
{
    if (m_tables.empty())
        return;
    if (startsPart(m_tables.back())) {
        startPart();
        return;
    }
    TableLevel &t = m_tables.back();
    if (t.rowDone && t.row + 1 < maxTableRows) {
        if (++t.row >= t.rows) {
            const int more = std::max(4, t.rows / 32);
            t.table->appendRows(more);
            t.rows += more;
        }
        // The outermost row's definition comes before its cells; a nested
        // row's follows them, so the row before it tells.
        layOutRow(t, m_tables.size() == 1 ? &m_rowDef : &t.lastRowDef);
        m_cursor = cellStart(t.table, t.row, t.column);
        t.rowCost = 0;
    } else if (t.cellDone) {
        nextCell(t);
    }
    t.rowDone = t.cellDone = false;
}

// True when the next row of a long table starts its next part: the part is
// full, has its grid, and the next row continues no cell of this one.
bool TableBuilder::startsPart(const TableLevel &t) const
{
    if (m_tables.size() != 1 || !t.rowDone || (t.row + 1 < partRows && t.partCost < partBudget / 2)
        || t.rowsBefore + t.row + 1 >= maxTableRows)
        return false;
    if (t.edges.isEmpty() || t.edges.size() != t.columns)
        return false;
    return std::none_of(m_rowDef.cells.cbegin(), m_rowDef.cells.cend(),
                        [](const CellDef &cell) { return cell.merge & mergedDown; });
}

// Ends the part of a long table and starts the next with the same grid, its
// first row the row about to be filled.
void TableBuilder::startPart()
{
    TableLevel &full = m_tables.back();
    full.continues = true;
    TableLevel next;
    next.rowsBefore = full.rowsBefore + full.row + 1;
    next.continued = true;
    next.columns = full.columns;
    next.left = full.left;
    next.edges = full.edges;
    QTextTable *const fullTable = full.table;
    close();
    // The part takes the column widths the part above was given as it closed:
    // a table whose widths are known is laid out in one pass, not three.
    const QTextTableFormat format = fullTable->format();
    makeSeam(m_cursor);
    next.table = m_cursor.insertTable(1, next.columns, format);
    m_tables.push_back(next);
    layOutRow(m_tables.back(), &m_rowDef);
    m_cursor = cellStart(next.table, 0, m_tables.back().column);
}

namespace {

// Laying out a table cell's text costs Qt about a quarter of a microsecond per
// character and half a microsecond per line (measured on this machine class
// with Qt 6.4, cells cut into pieces as the reader cuts them): a unit of cost
// is half a microsecond. A line of a cell holds about its width in pixels
// over averageCharacterWidth characters, one at least.
constexpr qreal averageCharacterWidth = 8;
constexpr qreal unknownCellWidth = 100; // pixels, for a table without its grid
// Qt lays a nested table out again for every pass it makes over the cell that
// holds it: text in a nested table costs this many times as much.
constexpr qint64 nestedCostFactor = 8;

} // namespace

void TableBuilder::countText(qsizetype characters)
{
    if (m_tables.empty() || characters <= 0)
        return;
    TableLevel &t = m_tables.front();
    qreal width = cellWidth(t);
    qint64 weight = 1;
    if (m_tables.size() > 1) {
        width = std::min(width, cellWidth(m_tables.back()));
        weight = nestedCostFactor;
    }
    const qreal perLine = std::max(width / averageCharacterWidth, qreal(1));
    const qint64 cost = weight * (characters / 2 + qint64(std::ceil(qreal(characters) / perLine)));
    t.partCost += cost;
    t.rowCost += cost;
}

// The width in pixels of the text of the outermost table's cell being filled.
qreal TableBuilder::cellWidth(const TableLevel &t) const
{
    if (t.edges.size() != t.columns || t.column < 0 || t.columnEnd > t.columns || t.columnEnd <= t.column)
        return unknownCellWidth;
    const qint64 left = t.column > 0 ? t.edges.at(t.column - 1) : t.left;
    const qreal width = qreal(qint64(t.edges.at(t.columnEnd - 1)) - left) / twipsPerPixel - 2 * cellPadding;
    return std::clamp(width, qreal(4), maxColumnWidth);
}

// A cell goes on below in the next part, which takes the grid of this one: a
// table without its grid (no \cellx) cannot be cut into parts, and a row below
// in the same table would cost as much to lay out, so its cell stays whole.
void TableBuilder::makeSeam(QTextCursor &cursor, QTextBlockFormat format)
{
    format.setLineHeight(0, QTextBlockFormat::FixedHeight);
    format.setProperty(BlockMarks::tableSeam, true);
    cursor.setBlockFormat(format);
}

bool TableBuilder::canContinueCellBelow() const
{
    const TableLevel &t = m_tables.front();
    return !t.edges.isEmpty() && t.edges.size() == t.columns && t.rowsBefore + t.row + 1 < maxTableRows
        && qint64(m_cursor.document()->blockCount()) + 2 * qint64(t.columns) <= m_maxBlocks;
}

bool TableBuilder::nestedRowFull() const
{
    return m_tables.size() == 2 && m_tables.back().rowDone && m_tables.front().partCost >= partBudget
        && canContinueCellBelow();
}

bool TableBuilder::nestedCellFull() const
{
    return m_tables.size() == 2 && !m_tables.back().rowDone && !m_tables.back().cellDone
        && m_tables.front().partCost >= partBudget && canContinueCellBelow();
}

TableLevel TableBuilder::closeGoingOn()
{
    TableLevel &t = m_tables.back();
    markFillers(t, t.row, t.columnEnd, t.columns);
    t.continues = true;
    TableLevel before = t;
    close();
    return before;
}

void TableBuilder::openContinuing(const TableLevel &before)
{
    TableLevel next;
    next.columns = before.columns;
    next.left = before.left;
    next.edges = before.edges;
    next.lastRowDef = before.lastRowDef;
    next.continued = true;
    next.table = m_cursor.insertTable(1, next.columns, before.table->format());
    m_tables.push_back(next);
    TableLevel &t = m_tables.back();
    // The row left was laid out on the definition of the row before it.
    layOutRow(t, before.row > 0 ? &t.lastRowDef : nullptr);
    t.cell = before.cell;
    t.column = before.column;
    t.columnEnd = before.columnEnd;
    t.cellColumns = before.cellColumns;
    t.cellSpans = before.cellSpans;
    t.rowGoesOn = true;
    markFillers(t, 0, 0, t.column);
    m_cursor = cellStart(t.table, 0, t.column);
}

qreal TableBuilder::textWidth(qreal outside) const
{
    qreal width = outside;
    for (const TableLevel &t : m_tables)
        if (t.edges.size() == t.columns && t.column >= 0 && t.columnEnd <= t.columns && t.columnEnd > t.column)
            width = cellWidth(t);
    return width;
}

bool TableBuilder::continueCellBelow()
{
    if (m_tables.size() != 1 || !canContinueCellBelow())
        return false;
    TableLevel &t = m_tables.back();
    const int cell = t.cell;
    const int column = t.column;
    const int columnEnd = t.columnEnd;
    const QList<int> cellColumns = t.cellColumns;
    const QList<int> cellSpans = t.cellSpans;
    markFillers(t, t.row, columnEnd, t.columns);
    // The row so far has the borders and fills of its definition.
    const int lastRow = std::exchange(t.lastRow, t.row);
    formatRow(t, m_rowDef, false);
    t.lastRow = lastRow;
    startPart();
    TableLevel &below = m_tables.back();
    below.cell = cell;
    below.column = column;
    below.columnEnd = columnEnd;
    below.cellColumns = cellColumns;
    below.cellSpans = cellSpans;
    below.rowCost = 0;
    below.rowGoesOn = true;
    markFillers(below, below.row, 0, column);
    m_cursor = cellStart(below.table, below.row, column);
    return true;
}

// Marks the cells of row that start in [fromColumn, toColumn) as empty ones
// beside a cell going on below.
void TableBuilder::markFillers(TableLevel &t, int row, int fromColumn, int toColumn)
{
    for (int c = std::max(fromColumn, 0); c < toColumn; ++c) {
        const QTextTableCell cell = t.table->cellAt(row, c);
        if (!cell.isValid() || cell.row() != row || cell.column() != c)
            continue;
        QTextCursor start = cell.firstCursorPosition();
        QTextBlockFormat format = start.blockFormat();
        format.setProperty(BlockMarks::cellFiller, true);
        start.setBlockFormat(format);
    }
}

void TableBuilder::endCell()
{
    if (!m_tables.empty())
        m_tables.back().cellDone = true;
}

void TableBuilder::open()
{
    QTextTableFormat format;
    format.setCellPadding(cellPadding);
    format.setCellSpacing(0);
    format.setBorderCollapse(true);
    // Borders are the cells' own, drawn where the row definition asks for them.
    format.setBorder(0);
    TableLevel level;
    level.table = m_cursor.insertTable(1, 1, format);
    m_tables.push_back(level);
    layOutRow(m_tables.back(), m_tables.size() == 1 ? &m_rowDef : nullptr);
    m_cursor = cellStart(level.table, 0, 0);
}

// Puts the cells of the row about to be filled on the table's grid, adding the
// columns its boundaries bring, and merges the columns each cell covers. The
// row is still empty, so no text moves. Without a usable definition the cells
// take one column each, in order.
void TableBuilder::layOutRow(TableLevel &t, const RowDef *def)
{
    t.cell = 0;
    t.column = 0;
    t.columnEnd = 1;
    t.cellColumns = {0};
    t.cellSpans = {1};
    if (!def)
        return;
    const bool fresh = t.row == 0 && t.edges.isEmpty() && t.columns == 1;
    if (!fresh && t.edges.isEmpty())
        return; // a table without a grid keeps one column per cell
    QList<int> columns, spans;
    if (!placeCells(t, *def, fresh, t.row, columns, spans))
        return;
    t.cellColumns = columns;
    t.cellSpans = spans;
    for (qsizetype i = 0; i < columns.size(); ++i)
        if (spans.at(i) > 1)
            merge(t.table, t.row, columns.at(i), 1, spans.at(i));
    t.columnEnd = spans.at(0);
}

// Works out the first column and the span of each cell of a row definition
// (-1 and 0 for a cell merged into the one before), adding the boundaries it
// brings to the grid; rows from laidOut on are not laid out yet. False when the
// definition cannot be placed (no cells, boundaries out of order).
bool TableBuilder::placeCells(TableLevel &t, const RowDef &def, bool fresh, int laidOut,
                                    QList<int> &columns, QList<int> &spans)
{
    const int left = fresh ? def.left : t.left;
    // The right edge of each cell; a cell merged into the one before widens it.
    QList<int> rightEdges;
    int previous = left;
    for (const CellDef &cell : def.cells) {
        if (cell.cellx <= previous)
            return false;
        if ((cell.merge & mergedLeft) && !rightEdges.isEmpty())
            rightEdges.back() = cell.cellx;
        else
            rightEdges.append(cell.cellx);
        previous = cell.cellx;
    }
    if (rightEdges.isEmpty())
        return false;
    if (fresh)
        t.left = left;
    for (const int edge : std::as_const(rightEdges))
        addEdge(t, edge, laidOut);

    int start = 0;
    int group = 0;
    for (const CellDef &cell : def.cells) {
        if ((cell.merge & mergedLeft) && !columns.isEmpty()) {
            columns.append(-1);
            spans.append(0);
            continue;
        }
        const int edge = rightEdges.at(group++);
        const auto it = std::lower_bound(t.edges.cbegin(), t.edges.cend(), edge);
        const int end = std::min(int(it - t.edges.cbegin()), int(t.edges.size()) - 1) + 1;
        if (end <= start) {
            // Its boundary fell on the column before (the grid is full): it
            // shares the cell before it. (The first cell always has a column.)
            columns.append(-1);
            spans.append(0);
            continue;
        }
        columns.append(start);
        spans.append(end - start);
        start = end;
    }
    return true;
}

// A nested row's definition follows its cells, which were laid out as the row
// before: where the definition only widens cells (the columns they start in
// agree), the row takes its own boundaries and spans.
void TableBuilder::fitRow(TableLevel &t, const RowDef &def)
{
    const qsizetype filled = std::min(qsizetype(t.cell) + 1, t.cellColumns.size());
    if (t.edges.isEmpty() || def.cells.size() < filled)
        return;
    QList<int> columns, spans;
    if (!placeCells(t, def, false, t.row + 1, columns, spans))
        return;
    for (qsizetype i = 0; i < filled; ++i)
        if (columns.at(i) != t.cellColumns.at(i))
            return;
    for (qsizetype i = 0; i < filled; ++i) {
        if (spans.at(i) > t.cellSpans.at(i)) {
            merge(t.table, t.row, columns.at(i), 1, spans.at(i));
            t.cellSpans[i] = spans.at(i);
        }
    }
}

// Adds a column boundary to the grid, unless it is there already or cannot be
// added (the grid is full, or the table too long to split a column): the row's
// cells then end at the next boundary there is.
void TableBuilder::addEdge(TableLevel &t, int edge, int laidOut)
{
    const auto it = std::lower_bound(t.edges.begin(), t.edges.end(), edge);
    const int at = int(it - t.edges.begin());
    if (it != t.edges.end() && *it == edge)
        return;
    if (t.edges.isEmpty()) {
        t.edges.append(edge); // the new table's one column
        return;
    }
    if (t.columns >= maxTableColumns || (at < t.edges.size() && t.rowsBefore + t.row > maxRegridRows)
        || !roomForColumn(t) || !canAddColumn(t, std::min(at, t.columns - 1)))
        return;
    if (at == t.edges.size())
        t.table->appendColumns(1);
    else
        splitColumn(t, at, laidOut);
    ++t.columns;
    t.edges.insert(at, edge);
}

// Divides a column in two: a new column follows it, and every cell of the rows
// laid out that ended with the divided column widens over the new one.
void TableBuilder::splitColumn(TableLevel &t, int column, int laidOut)
{
    t.table->insertColumns(column + 1, 1);
    for (int r = 0; r < laidOut; ++r) {
        const QTextTableCell cell = t.table->cellAt(r, column);
        if (cell.row() == r && cell.column() + cell.columnSpan() - 1 == column)
            merge(t.table, r, cell.column(), cell.rowSpan(), cell.columnSpan() + 1);
    }
    const auto shift = [column](int &first, int &span) {
        if (first > column)
            ++first;
        else if (first >= 0 && first + span > column)
            ++span;
    };
    for (MergeRun &run : t.runs)
        shift(run.column, run.span);
    for (MergeRun &run : t.endedRuns)
        shift(run.column, run.span);
    if (laidOut > t.row) {
        for (qsizetype i = 0; i < t.cellColumns.size(); ++i)
            shift(t.cellColumns[i], t.cellSpans[i]);
        if (t.column > column)
            ++t.column;
        if (t.columnEnd > column)
            ++t.columnEnd;
    }
}

// Moves to the next cell of the row: the one its definition places, or for a
// cell beyond the definition the next column (a new one while there is room,
// which leaves the table without its grid).
void TableBuilder::nextCell(TableLevel &t)
{
    ++t.cell;
    int column = -1;
    if (t.cell < t.cellColumns.size()) {
        column = t.cellColumns.at(t.cell);
    } else {
        if (t.columnEnd >= t.columns && t.columns < maxTableColumns && roomForColumn(t)
            && canAddColumn(t, t.columns - 1)) {
            t.table->appendColumns(1);
            ++t.columns;
            t.edges.clear();
        }
        if (t.columnEnd < t.columns)
            column = t.columnEnd;
        if (t.cellColumns.size() < maxTableColumns) {
            t.cellColumns.append(column);
            t.cellSpans.append(column < 0 ? 0 : 1);
        }
    }
    if (column < 0)
        return; // its content joins the cell before
    t.column = column;
    t.columnEnd = column + std::max(t.cell < t.cellSpans.size() ? t.cellSpans.at(t.cell) : 1, 1);
    m_cursor = cellStart(t.table, t.row, t.column);
}

// True when a column can be added beside column: the builder's grid is the
// table's, and no cell there spans rows (see columnSpansNoRows).
bool TableBuilder::canAddColumn(const TableLevel &t, int column) const
{
    return t.table->columns() == t.columns && t.table->rows() == t.rows && column >= 0 && column < t.columns
        && columnSpansNoRows(*t.table, column) && (column + 1 >= t.columns || columnSpansNoRows(*t.table, column + 1));
}

bool TableBuilder::roomForColumn(const TableLevel &t) const
{
    return qint64(m_cursor.document()->blockCount()) + t.rows <= m_maxBlocks;
}

// Sets aside the runs of cells continuing down that ended before row
// endedBefore; they are merged when the table closes.
void TableBuilder::endRuns(TableLevel &t, int endedBefore)
{
    qsizetype kept = 0;
    for (qsizetype i = 0; i < t.runs.size(); ++i) {
        const MergeRun run = t.runs.at(i);
        if (run.lastRow >= endedBefore)
            t.runs[kept++] = run;
        else
            t.endedRuns.append(run);
    }
    t.runs.resize(kept);
}

// Merges every run of cells continuing down, in the order they started. A run
// that crosses a cell another merge made, or that some row's cells do not
// fill exactly, is dropped: its cells stay as they are.
void TableBuilder::mergeRuns(TableLevel &t)
{
    endRuns(t, maxTableRows + 1);
    std::stable_sort(t.endedRuns.begin(), t.endedRuns.end(),
                     [](const MergeRun &a, const MergeRun &b) { return a.firstRow < b.firstRow; });
    for (const MergeRun &run : std::as_const(t.endedRuns))
        merge(t.table, run.firstRow, run.column, run.lastRow - run.firstRow + 1, run.span);
    t.endedRuns.clear();
}

void TableBuilder::close()
{
    TableLevel level = m_tables.back();
    m_tables.pop_back();
    QTextTable *table = level.table;
    // The spare rows go, unless the table is not the one the builder made.
    const int spareFrom = level.row + 1;
    if (level.rows > spareFrom && table->rows() == level.rows) {
        bool whole = true;
        for (int c = 0; c < table->columns() && whole; ++c)
            whole = table->cellAt(spareFrom, c).row() == spareFrom;
        if (whole) {
            // Removing the spare rows, Qt drops the format of the last
            // paragraph above them when it is empty: an empty cell beside one
            // going on below lost its mark.
            QTextCursor last = table->cellAt(level.row, table->columns() - 1).lastCursorPosition();
            const QTextBlockFormat kept = last.blockFormat();
            table->removeRows(spareFrom, level.rows - spareFrom);
            if (last.blockFormat() != kept)
                last.setBlockFormat(kept);
        }
    }
    if (level.lastRow == level.row && !level.continues)
        formatRow(level, level.lastRowDef, true);
    mergeRuns(level);
    QTextTableFormat format = table->format();
    if (!level.edges.isEmpty() && level.edges.size() == level.columns) {
        QList<QTextLength> widths;
        int previous = level.left;
        for (const int x : std::as_const(level.edges)) {
            // In 64 bits: edges may lie anywhere in the int range (\trleft-2147483648).
            const qreal width = std::min(qreal(qint64(x) - previous) / twipsPerPixel, maxColumnWidth);
            widths.append(QTextLength(QTextLength::FixedLength, width));
            previous = x;
        }
        format.setColumnWidthConstraints(widths);
    }
    if (level.left > 0)
        format.setLeftMargin(std::min(qreal(level.left) / twipsPerPixel, maxColumnWidth));
    table->setFormat(format);
    m_cursor.setPosition(table->lastPosition() + 1);
}

void TableBuilder::endRow()
{
    if (m_tables.empty())
        return;
    TableLevel &t = m_tables.back();
    // A nested row's definition follows its cells; the outermost row's is
    // still in force.
    t.lastRowDef = m_tables.size() == 1 ? m_rowDef : m_nestedRowDef;
    t.lastRow = t.row;
    const RowDef &def = t.lastRowDef;
    // A first row laid out without a definition, one column per cell, takes
    // its boundaries from the definition that follows it.
    if (t.row == 0 && t.edges.isEmpty() && t.columns == t.cellColumns.size() && t.columns == def.cells.size()) {
        QList<int> edges;
        int previous = def.left;
        for (const CellDef &cell : def.cells) {
            if (cell.cellx <= previous || (cell.merge & mergedLeft)) {
                edges.clear();
                break;
            }
            edges.append(cell.cellx);
            previous = cell.cellx;
        }
        t.edges = edges;
        t.left = def.left;
    } else if (m_tables.size() > 1) {
        fitRow(t, def);
    }
    // Cells continuing the cell above extend its run or start one; a row that
    // went on below, or follows one, merges with no other.
    if (t.rowGoesOn)
        endRuns(t, maxTableRows + 1);
    const bool merges = !t.rowGoesOn && !t.afterRowGoingOn;
    t.afterRowGoingOn = std::exchange(t.rowGoesOn, false);
    for (qsizetype i = 0; merges && t.row > 0 && i < def.cells.size() && i < t.cellColumns.size(); ++i) {
        const int column = t.cellColumns.at(i);
        if (!(def.cells.at(i).merge & mergedDown) || column < 0)
            continue;
        const int span = t.cellSpans.at(i);
        const auto run = std::find_if(t.runs.begin(), t.runs.end(), [&](const MergeRun &r) {
            return r.column == column && r.span == span && r.lastRow == t.row - 1;
        });
        if (run != t.runs.end())
            run->lastRow = t.row;
        else if (t.runs.size() < maxTableColumns)
            t.runs.append({column, span, t.row - 1, t.row});
    }
    endRuns(t, t.row);
    formatRow(t, def, false);
    t.rowDone = true;
    t.cellDone = false;
}

// Gives the cells of the row just ended their fills and border sides. A cell's
// own side wins over the row's; the row's outer sides apply at the table's
// edges and its inside ones between cells. The bottom edge of the table is
// known when it closes (lastRow).
void TableBuilder::formatRow(TableLevel &level, const RowDef &def, bool lastRow)
{
    QTextTable *table = level.table;
    const int row = level.lastRow;
    const int cells = int(std::min(def.cells.size(), level.cellColumns.size()));
    if (row < 0 || row > level.row)
        return;
    for (int c = 0; c < cells; ++c) {
        const CellDef &cell = def.cells.at(c);
        const auto side = [&](CellSide own, RowSide fallback) -> const BorderSide & {
            return cell.sides[own].state != BorderSide::Unset ? cell.sides[own] : def.sides[fallback];
        };
        std::array<const BorderSide *, 4> sides = {
            &side(CellTop, row == 0 ? RowTop : RowInsideH),
            &side(CellLeft, c == 0 ? RowLeft : RowInsideV),
            &side(CellBottom, lastRow ? RowBottom : RowInsideH),
            &side(CellRight, c == cells - 1 ? RowRight : RowInsideV),
        };
        // The part of a long table above draws the line between the parts.
        if (row == 0 && level.continued)
            sides[CellTop] = nullptr;
        const QColor background = lastRow ? QColor() : shadingColor(cell.shading, m_colors);
        if (lastRow)
            sides = {nullptr, nullptr, sides[CellBottom], nullptr};
        const bool anySide = std::any_of(sides.begin(), sides.end(), [](const BorderSide *b) {
            return b && b->state != BorderSide::Unset;
        });
        if (!anySide && !background.isValid())
            continue;
        if (level.cellColumns.at(c) < 0)
            continue;
        QTextTableCell tableCell = table->cellAt(row, level.cellColumns.at(c));
        if (!tableCell.isValid())
            continue;
        QTextTableCellFormat format = tableCell.format().toTableCellFormat();
        if (background.isValid())
            format.setBackground(background);
        for (int i = 0; i < 4; ++i) {
            const BorderSide *b = sides[i];
            if (!b || b->state == BorderSide::Unset)
                continue;
            const bool drawn = b->state == BorderSide::Drawn;
            const qreal width = drawn ? std::clamp((b->width + twipsPerPixel / 2) / twipsPerPixel, 1, 8) : 0;
            const QTextFrameFormat::BorderStyle style = drawn ? b->style : QTextFrameFormat::BorderStyle_None;
            const QBrush brush(m_colors.at(b->color).isValid() ? m_colors.at(b->color) : QColor(Qt::black));
            switch (CellSide(i)) {
            case CellTop:
                format.setTopBorder(width);
                format.setTopBorderStyle(style);
                format.setTopBorderBrush(brush);
                break;
            case CellLeft:
                format.setLeftBorder(width);
                format.setLeftBorderStyle(style);
                format.setLeftBorderBrush(brush);
                break;
            case CellBottom:
                format.setBottomBorder(width);
                format.setBottomBorderStyle(style);
                format.setBottomBorderBrush(brush);
                break;
            case CellRight:
                format.setRightBorder(width);
                format.setRightBorderStyle(style);
                format.setRightBorderBrush(brush);
                break;
            }
        }
        tableCell.setFormat(format);
    }
}

} // namespace Rtf
