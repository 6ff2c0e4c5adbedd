#pragma once

#include <QAccessible>
#include <QHash>
#include <QPointer>

class QAbstractScrollArea;
class QTextTable;
class QTextTableCell;

// A table of the rich view as a screen reader's table: rows, columns and
// cells, each cell named by its one text (DocumentText). The view's text
// gives the same table as lines of tab-separated cells; this is the same
// table for reading cell by cell. A table ends with its document, and its
// cells with it.
class ViewTableAccessible : public QAccessibleInterface, public QAccessibleTableInterface
{
public:
    ViewTableAccessible(QTextTable *table, QAbstractScrollArea *editor);
    ~ViewTableAccessible() override;

    // The view's top-level tables in editor's document, in their order.
    static QList<QTextTable *> tablesOf(const QAbstractScrollArea *editor);

    bool isValid() const override;
    QObject *object() const override;
    QWindow *window() const override;
    QAccessibleInterface *focusChild() const override { return nullptr; }
    QAccessibleInterface *childAt(int x, int y) const override;
    QAccessibleInterface *parent() const override;
    QAccessibleInterface *child(int index) const override;
    int childCount() const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QString text(QAccessible::Text type) const override;
    void setText(QAccessible::Text, const QString &) override {}
    QRect rect() const override;
    QAccessible::Role role() const override { return QAccessible::Table; }
    QAccessible::State state() const override;
    void *interface_cast(QAccessible::InterfaceType type) override;

    QAccessibleInterface *caption() const override { return nullptr; }
    QAccessibleInterface *summary() const override { return nullptr; }
    QAccessibleInterface *cellAt(int row, int column) const override;
    int selectedCellCount() const override { return 0; }
    QList<QAccessibleInterface *> selectedCells() const override { return {}; }
    QString columnDescription(int) const override { return QString(); }
    QString rowDescription(int) const override { return QString(); }
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override { return 0; }
    int columnCount() const override;
    int rowCount() const override;
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override { return {}; }
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int) const override { return false; }
    bool selectRow(int) override { return false; }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    void modelChange(QAccessibleTableModelChangeEvent *) override {}

    // For the cells: the table, the editor and where a cell is on screen.
    QTextTable *table() const { return m_table; }
    QAbstractScrollArea *editor() const { return m_editor; }
    QRect screenRect(const QTextTableCell &cell) const;

private:
    QPointer<QTextTable> m_table;
    QPointer<QAbstractScrollArea> m_editor;
    // The cells asked for so far, by their first row and column, and their
    // ids with QAccessible (they have no object of their own).
    mutable QHash<QPair<int, int>, QAccessible::Id> m_cells;
};
