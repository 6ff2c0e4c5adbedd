#pragma once

#include <QAccessibleWidget>
#include <QPointer>

class QAbstractScrollArea;
class QTextDocument;
class QTextTable;
class TextView;

// What a screen reader reads of the view: one of the view's editors, named by
// what the view shows (a section's name, "Справка", "Начальная страница"),
// whose text is the one text of the document (DocumentText: "\n" between
// lines, "\t" between a row's cells, none of Qt's internal characters), with
// the caret and the selection at their places in that text. Qt's own
// interface of a text editor gives the document's characters as they are
// stored (U+2028 between lines, U+FDD0 and U+FDD1 around cells).
//
// Offsets are indexes into that text; the view's positions map to them
// through the document's text index (DocumentTextIndex). The tables of rich
// text are the editor's children besides, each a table of cells.
class ViewAccessible : public QAccessibleWidget, public QAccessibleTextInterface
{
public:
    ViewAccessible(QAbstractScrollArea *editor, TextView *view);

    // Makes Qt ask for this interface for the view's editors, for a named
    // static text for the about window's painted title and for a window for
    // the main window; installed once.
    static void install();

    void *interface_cast(QAccessible::InterfaceType type) override;
    QAccessible::State state() const override;
    // The editor's own children (its scroll bars), then the rich text's
    // top-level tables as tables (ViewTableAccessible).
    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QString text(QAccessible::Text type) const override;

    void selection(int selectionIndex, int *startOffset, int *endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(int startOffset, int endOffset) const override;
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                             int *startOffset, int *endOffset) const override;
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                            int *startOffset, int *endOffset) const override;
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                         int *startOffset, int *endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint &point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    QString attributes(int offset, int *startOffset, int *endOffset) const override;

private:
    struct Span
    {
        int start;
        int end;
    };

    QAbstractScrollArea *editor() const;
    const QTextDocument &document() const;
    QStringView wholeText() const;
    int offsetOf(int position) const;
    int positionOf(int offset) const;
    QRect cursorRectAt(int position) const;
    bool isBlank(Span span) const;
    Span unitAt(int offset, QAccessible::TextBoundaryType type) const;
    Span lineAt(int offset) const;
    Span visualLineAt(int offset) const;

    // The rich text's top-level tables, found again when the document changes.
    const QList<QTextTable *> &tables() const;

    TextView *m_view;
    mutable QList<QTextTable *> m_tables;
    mutable QPointer<const QTextDocument> m_tablesDocument; // null once that document ended
    mutable int m_tablesRevision = -1;
};
