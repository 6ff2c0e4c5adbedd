/*
 * Presents the tables of a rich text view to assistive technology as a table interface whose
 * children are its cells. A cell interface is made when first asked for, registered with
 * QAccessible and kept by id under the cell's top-left position, so repeated requests give the
 * same one. Cells hold little but that position and a pointer back to the table interface; text
 * and screen rectangle are worked out from the live document on each call. The table interface
 * must therefore outlive its cells, and its destructor deletes them.
 */
#include "ui/viewtableaccessible.h"

#include "document/documenttext.h"

#include <QAbstractTextDocumentLayout>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextFrame>
#include <QTextTable>
#include <QWidget>

namespace {

// One cell of a table: its place, its spans, and its text as its name.
class ViewTableCellAccessible : public QAccessibleInterface, public QAccessibleTableCellInterface
{
public:
    ViewTableCellAccessible(const ViewTableAccessible *table, int row, int column)
        : m_table(table), m_row(row), m_column(column)
    {
    }

    // Looked up afresh on each call instead of being stored. Without a table the result is an
    // invalid cell, which isValid(), text() and the table's screenRect() test for.
    QTextTableCell cell() const
    {
        return m_table->table() ? m_table->table()->cellAt(m_row, m_column) : QTextTableCell();
    }

    bool isValid() const override { return m_table->isValid() && cell().isValid(); }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_table->window(); }
    QAccessibleInterface *focusChild() const override { return nullptr; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *parent() const override { return const_cast<ViewTableAccessible *>(m_table); }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }

    QString text(QAccessible::Text type) const override
    {
        const QTextTableCell at = cell();
        if ((type != QAccessible::Name && type != QAccessible::Value) || !at.isValid())
            return QString();
        // The last position is the cursor place after the cell's last character, so the difference
        // is the text length: a cell holding "ab" from position 5 ends at 7, which gives 2.
        return DocumentText::text(*m_table->table()->document(), at.firstPosition(),
                                  at.lastPosition() - at.firstPosition());
    }

    void setText(QAccessible::Text, const QString &) override {}
    QRect rect() const override { return m_table->screenRect(cell()); }
    QAccessible::Role role() const override { return QAccessible::Cell; }

    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.readOnly = true;
        return state;
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        // The cast must come before the conversion to void*: with two base classes, the table cell
        // part lies at another address than this object's start.
        return type == QAccessible::TableCellInterface ? static_cast<QAccessibleTableCellInterface *>(this)
                                                       : nullptr;
    }

    bool isSelected() const override { return false; }
    QList<QAccessibleInterface *> columnHeaderCells() const override { return {}; }
    QList<QAccessibleInterface *> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return m_column; }
    int rowIndex() const override { return m_row; }
    int columnExtent() const override { return std::max(1, cell().columnSpan()); }
    int rowExtent() const override { return std::max(1, cell().rowSpan()); }
    QAccessibleInterface *table() const override { return const_cast<ViewTableAccessible *>(m_table); }

private:
    // Not owned. The table interface deletes its cells when it goes.
    const ViewTableAccessible *m_table;
    int m_row;
    int m_column;
};

} // namespace

ViewTableAccessible::ViewTableAccessible(QTextTable *table, QAbstractScrollArea *editor)
    : m_table(table), m_editor(editor)
{
}

ViewTableAccessible::~ViewTableAccessible()
{
    // The cells have no QObject whose end would make QAccessible drop them, so they are deleted
    // here by id; left registered, they would point to a table interface that is gone.
    for (QAccessible::Id id : std::as_const(m_cells))
        QAccessible::deleteAccessibleInterface(id);
}

// Takes only the direct children of the root frame, so a table nested in another table's cell is
// not listed. An editor that is not a QTextEdit gives an empty list.
QList<QTextTable *> ViewTableAccessible::tablesOf(const QAbstractScrollArea *editor)
{
    QList<QTextTable *> tables;
    const auto *rich = qobject_cast<const QTextEdit *>(editor);
    if (!rich)
        return tables;
    const QList<QTextFrame *> frames = rich->document()->rootFrame()->childFrames();
    for (QTextFrame *frame : frames)
        if (auto *table = qobject_cast<QTextTable *>(frame))
            tables.append(table);
    return tables;
}

bool ViewTableAccessible::isValid() const
{
    return m_table && m_editor;
}

QObject *ViewTableAccessible::object() const
{
    return m_table;
}

QWindow *ViewTableAccessible::window() const
{
    // Asks the top-level widget, since a child widget often has no native window handle of its
    // own.
    return m_editor ? m_editor->window()->windowHandle() : nullptr;
}

QAccessibleInterface *ViewTableAccessible::parent() const
{
    return m_editor ? QAccessible::queryAccessibleInterface(m_editor) : nullptr;
}

int ViewTableAccessible::rowCount() const
{
    return m_table ? m_table->rows() : 0;
}

int ViewTableAccessible::columnCount() const
{
    return m_table ? m_table->columns() : 0;
}

QAccessibleInterface *ViewTableAccessible::cellAt(int row, int column) const
{
    if (!m_table || row < 0 || column < 0 || row >= rowCount() || column >= columnCount())
        return nullptr;
    // A merged cell is one cell wherever it is asked for.
    const QTextTableCell cell = m_table->cellAt(row, column);
    // For a position inside a merged cell, Qt returns the cell with its top-left row and column.
    // If a cell spans columns 0 and 1 of row 2, both (2, 0) and (2, 1) lead to the key (2, 0).
    const QPair<int, int> origin(cell.row(), cell.column());
    if (const auto found = m_cells.constFind(origin); found != m_cells.cend())
        return QAccessible::accessibleInterface(*found);
    auto *accessible = new ViewTableCellAccessible(this, origin.first, origin.second);
    // Registering hands the interface to QAccessible's cache; only the id is kept here, for later
    // lookups and for the destructor.
    m_cells.insert(origin, QAccessible::registerAccessibleInterface(accessible));
    return accessible;
}

QAccessibleInterface *ViewTableAccessible::child(int index) const
{
    const int columns = columnCount();
    // Children count row by row: with 4 columns, index 6 is row 1, column 2. The column test also
    // prevents a division by zero, and an index past the end gives a row that cellAt() refuses.
    return columns > 0 && index >= 0 ? cellAt(index / columns, index % columns) : nullptr;
}

int ViewTableAccessible::childCount() const
{
    // Counts grid positions, so a merged cell is returned for several indexes, while
    // indexOfChild() gives only that of its top-left position.
    return rowCount() * columnCount();
}

int ViewTableAccessible::indexOfChild(const QAccessibleInterface *child) const
{
    // Role and parent are checked first, so that a cell of another table is not given an index in
    // this one.
    if (!child || child->role() != QAccessible::Cell || child->parent() != this)
        return -1;
    auto *cell = const_cast<QAccessibleInterface *>(child)->tableCellInterface();
    return cell ? cell->rowIndex() * columnCount() + cell->columnIndex() : -1;
}

QAccessibleInterface *ViewTableAccessible::childAt(int x, int y) const
{
    // Tries the positions row by row and stops at the first hit. Without a table there are no rows
    // to try, and without an editor the rectangles are empty and contain no point.
    for (int row = 0; row < rowCount(); ++row)
        for (int column = 0; column < columnCount(); ++column)
            if (screenRect(m_table->cellAt(row, column)).contains(x, y))
                return cellAt(row, column);
    return nullptr;
}

QString ViewTableAccessible::text(QAccessible::Text) const
{
    return QString();
}

QAccessible::State ViewTableAccessible::state() const
{
    QAccessible::State state;
    state.readOnly = true;
    if (!m_editor || !m_editor->isVisible())
        state.invisible = true;
    return state;
}

void *ViewTableAccessible::interface_cast(QAccessible::InterfaceType type)
{
    return type == QAccessible::TableInterface ? static_cast<QAccessibleTableInterface *>(this) : nullptr;
}

QRect ViewTableAccessible::screenRect(const QTextTableCell &cell) const
{
    if (!m_table || !m_editor || !cell.isValid())
        return QRect();
    QAbstractTextDocumentLayout *layout = m_table->document()->documentLayout();
    QRectF area;
    // Unites the rectangles of the cell's paragraphs. The comparison includes the last position
    // because an empty cell starts and ends at the same one, and its single block must still
    // count.
    for (QTextBlock block = m_table->document()->findBlock(cell.firstPosition());
         block.isValid() && block.position() <= cell.lastPosition(); block = block.next())
        area |= layout->blockBoundingRect(block);
    const QPoint scrolled(m_editor->horizontalScrollBar()->value(), m_editor->verticalScrollBar()->value());
    // From document to screen: take off the scroll offset, then add the viewport's screen origin.
    // A top edge at 500, scrolled by 450 in a viewport at screen height 200, lands at 250.
    return area.toAlignedRect().translated(-scrolled).translated(
        m_editor->viewport()->mapToGlobal(QPoint(0, 0)));
}

QRect ViewTableAccessible::rect() const
{
    if (!m_table || !m_editor)
        return QRect();
    // The layout gives the frame of the whole table, borders included, so no walk over the cells
    // is needed; the way to screen coordinates is the same as in screenRect().
    const QRectF area = m_table->document()->documentLayout()->frameBoundingRect(m_table);
    const QPoint scrolled(m_editor->horizontalScrollBar()->value(), m_editor->verticalScrollBar()->value());
    return area.toAlignedRect().translated(-scrolled).translated(
        m_editor->viewport()->mapToGlobal(QPoint(0, 0)));
}
