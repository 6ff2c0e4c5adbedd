/*
 * Presents an editor's document to assistive technology as one plain string and turns requests
 * made in that string's offsets back into positions of the document. Qt calls the factory that
 * install() registers, and it makes a ViewAccessible for an editor whose parent is a TextView.
 * Offsets coming in pass through positionOf(), positions going out through offsetOf(), and both
 * use the document's text index. Changes of the selection go to TextView::select() rather than to
 * the editor, while reading by character, word, line or sentence rests on unitAt(). The list of
 * tables is cached and found again when the document or its revision changes.
 */
#include "ui/viewaccessible.h"

#include "document/documenttext.h"
#include "ui/shadowlabel.h"
#include "ui/textview.h"
#include "ui/viewtableaccessible.h"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>
#include <QTextTable>

#include <algorithm>

namespace {

// A null result declines the object, so that Qt goes on to its other factories and finally its own
// interface.
QAccessibleInterface *programInterface(const QString &className, QObject *object)
{
    // The view's editors carry no meta-object of their own: Qt asks by their
    // base class's name.
    if (className == u"QPlainTextEdit" || className == u"QTextEdit") {
        auto *editor = static_cast<QAbstractScrollArea *>(object);
        // A text editor with another parent, such as one in a dialog, keeps Qt's own interface,
        // since a ViewAccessible cannot do without a view.
        if (auto *view = qobject_cast<TextView *>(editor->parentWidget()))
            return new ViewAccessible(editor, view);
        return nullptr;
    }
    if (className == u"ShadowLabel")
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::StaticText);
    // The main window is a plain widget, which Qt presents as a filler.
    if (className == u"MainWindow")
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Window);
    return nullptr;
}

// The cursor is a copy: moving it leaves the editor's caret alone. An editor that is no
// QPlainTextEdit is taken for a QTextEdit, so no other kind may be passed.
QTextCursor cursorOf(const QAbstractScrollArea *editor)
{
    if (auto *plain = qobject_cast<const QPlainTextEdit *>(editor))
        return plain->textCursor();
    return static_cast<const QTextEdit *>(editor)->textCursor();
}

} // namespace

ViewAccessible::ViewAccessible(QAbstractScrollArea *editor, TextView *view)
    : QAccessibleWidget(editor, QAccessible::EditableText), m_view(view)
{
}

void ViewAccessible::install()
{
    // The initialiser of a local static runs on the first call alone; later calls of install()
    // register nothing more.
    static const bool installed = [] {
        QAccessible::installFactory(programInterface);
        return true;
    }();
    Q_UNUSED(installed);
}

QAbstractScrollArea *ViewAccessible::editor() const
{
    // The constructor accepts nothing but a QAbstractScrollArea, so the cast back from QWidget
    // holds.
    return static_cast<QAbstractScrollArea *>(widget());
}

const QTextDocument &ViewAccessible::document() const
{
    // The editor shows the view's document while it is the current one; the
    // other editor shows an empty one, which it reads as it is.
    if (auto *plain = qobject_cast<const QPlainTextEdit *>(editor()))
        return *plain->document();
    return *static_cast<const QTextEdit *>(editor())->document();
}

// The result owns no characters. Callers use it within one call and copy what they hand out; it
// must not be kept across a change of the document.
QStringView ViewAccessible::wholeText() const
{
    return DocumentTextIndex::of(document()).text();
}

int ViewAccessible::offsetOf(int position) const
{
    return int(DocumentTextIndex::of(document()).textIndex(position));
}

// Offsets come from outside and are clamped first: -1 becomes the start, and one past the end
// becomes the end. The text's size itself is allowed, because the caret may stand after the last
// character.
int ViewAccessible::positionOf(int offset) const
{
    const DocumentTextIndex &index = DocumentTextIndex::of(document());
    return int(index.documentPosition(std::clamp<qsizetype>(offset, 0, index.text().size())));
}

void *ViewAccessible::interface_cast(QAccessible::InterfaceType type)
{
    // The class has two bases, and the text interface lies at its own address within the object.
    // The cast has to adjust the pointer before it turns into void *, or Qt would call through the
    // wrong table of functions.
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface *>(this);
    return QAccessibleWidget::interface_cast(type);
}

const QList<QTextTable *> &ViewAccessible::tables() const
{
    // A screen reader walking the children asks for each: the list is made
    // once per change of the document, not once per child.
    const QTextDocument &shown = document();
    // m_tablesDocument is a QPointer, so a new document that happens to get a deleted one's
    // address, even with an equal revision, is not mistaken for it.
    if (m_tablesDocument != &shown || shown.revision() != m_tablesRevision) {
        m_tables = ViewTableAccessible::tablesOf(editor());
        m_tablesDocument = &shown;
        m_tablesRevision = shown.revision();
    }
    return m_tables;
}

int ViewAccessible::childCount() const
{
    return QAccessibleWidget::childCount() + int(tables().size());
}

QAccessibleInterface *ViewAccessible::child(int index) const
{
    // The widget's own children come first and the tables follow. With two own children, index 5
    // is the table at 3; an index past the last table gives null through value().
    const int own = QAccessibleWidget::childCount();
    if (index < own)
        return QAccessibleWidget::child(index);
    QTextTable *table = tables().value(index - own);
    if (!table)
        return nullptr;
    // A table is no widget: its interface is made here, once, and ends with it.
    if (QAccessibleInterface *known = QAccessible::queryAccessibleInterface(table))
        return known;
    auto *accessible = new ViewTableAccessible(table, editor());
    // Registering hands the interface to Qt's cache, where the query above finds it when the same
    // child is asked for again.
    QAccessible::registerAccessibleInterface(accessible);
    return accessible;
}

// The inverse of child(), so both must count the tables from the same start. A table missing from
// the list, such as one nested in a cell, gives -1.
int ViewAccessible::indexOfChild(const QAccessibleInterface *child) const
{
    if (child && child->role() == QAccessible::Table) {
        const qsizetype at = tables().indexOf(qobject_cast<QTextTable *>(child->object()));
        return at < 0 ? -1 : QAccessibleWidget::childCount() + int(at);
    }
    return QAccessibleWidget::indexOfChild(child);
}

QAccessible::State ViewAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    // readOnly and editable are set as a pair, so that the two never contradict each other
    // whatever the base reports.
    state.readOnly = true;
    state.editable = false;
    state.multiLine = true;
    state.selectableText = true;
    state.focusable = true;
    return state;
}

QString ViewAccessible::text(QAccessible::Text type) const
{
    switch (type) {
    case QAccessible::Name:
        // The editor that shows nothing now (the view keeps one of each kind)
        // has no name of what the view shows.
        return m_view->focusProxy() == editor() ? m_view->shownName() : QString();
    case QAccessible::Value:
        return wholeText().toString();
    default:
        return QAccessibleWidget::text(type);
    }
}

// The offsets come out in text order whichever end the caret is at. An index other than 0, or an
// empty selection, gives 0 and 0.
void ViewAccessible::selection(int selectionIndex, int *startOffset, int *endOffset) const
{
    const QTextCursor cursor = cursorOf(editor());
    if (selectionIndex != 0 || !cursor.hasSelection()) {
        *startOffset = *endOffset = 0;
        return;
    }
    *startOffset = offsetOf(cursor.selectionStart());
    *endOffset = offsetOf(cursor.selectionEnd());
}

int ViewAccessible::selectionCount() const
{
    return cursorOf(editor()).hasSelection() ? 1 : 0;
}

// The editor has a single selection, so adding one replaces what was selected.
void ViewAccessible::addSelection(int startOffset, int endOffset)
{
    setSelection(0, startOffset, endOffset);
}

void ViewAccessible::removeSelection(int selectionIndex)
{
    // The selection collapses at the caret's end, so the caret keeps its place.
    if (selectionIndex == 0)
        m_view->select(cursorOf(editor()).position(), 0);
}

void ViewAccessible::setSelection(int selectionIndex, int startOffset, int endOffset)
{
    if (selectionIndex != 0)
        return;
    // The offsets may come in either order: 9 and 4 select the same text as 4 and 9. Each end is
    // mapped by itself before the length is taken, because a distance in the text need not equal
    // the distance in the document.
    const int from = positionOf(std::min(startOffset, endOffset));
    const int to = positionOf(std::max(startOffset, endOffset));
    m_view->select(from, to - from);
}

int ViewAccessible::cursorPosition() const
{
    return offsetOf(cursorOf(editor()).position());
}

void ViewAccessible::setCursorPosition(int position)
{
    // A length of 0 moves the caret and drops any selection.
    m_view->select(positionOf(position), 0);
}

QString ViewAccessible::text(int startOffset, int endOffset) const
{
    const QStringView all = wholeText();
    // The end is clamped to no less than the start, so a reversed range is empty. In a text of 10
    // characters, (-2, 50) gives the whole text and (7, 3) gives nothing.
    const qsizetype from = std::clamp<qsizetype>(startOffset, 0, all.size());
    const qsizetype to = std::clamp<qsizetype>(endOffset, from, all.size());
    return all.sliced(from, to - from).toString();
}

int ViewAccessible::characterCount() const
{
    // Counts UTF-16 units, as offsets do: a character outside the basic plane counts as two.
    return int(wholeText().size());
}

// The line of the text (up to and with its "\n") around offset.
ViewAccessible::Span ViewAccessible::lineAt(int offset) const
{
    const QStringView all = wholeText();
    // The search back begins before offset, so a "\n" at offset belongs to the line it ends. In
    // "ab\ncd", offset 2 gives {0, 3} and offset 3 gives {3, 5}. Offset 0 is set apart because a
    // search from -1 would begin at the end of the text.
    const int start = offset > 0 ? int(all.lastIndexOf(u'\n', offset - 1)) + 1 : 0;
    const qsizetype end = all.indexOf(u'\n', offset);
    return {start, end < 0 ? int(all.size()) : int(end) + 1};
}

// The line as the view shows it, wrapped at the view's width, where it has
// been laid out; the line of the text where not, and in a table, whose row
// is one line of the text.
ViewAccessible::Span ViewAccessible::visualLineAt(int offset) const
{
    const int position = positionOf(offset);
    const QTextBlock block = document().findBlock(position);
    if (!block.isValid() || QTextCursor(block).currentTable())
        return lineAt(offset);
    const QTextLayout *layout = block.layout();
    // A layout with no lines has not been laid out yet; the invalid line then leads to the line of
    // the text.
    const QTextLine line = layout && layout->lineCount() > 0
        ? layout->lineForTextPosition(position - block.position())
        : QTextLine();
    if (!line.isValid())
        return lineAt(offset);
    const QStringView all = wholeText();
    const int start = offsetOf(block.position() + line.textStart());
    // The range may already hold its break, and then a "\n" at end belongs to the empty line
    // below. In "a\n\nb", {0, 1} grows to {0, 2}, {0, 2} stays, and the empty line {2, 2} becomes
    // {2, 3}.
    int end = offsetOf(block.position() + line.textStart() + line.textLength());
    // The line's own break goes with it, as the line of the text's does.
    if (end < all.size() && all[end] == u'\n' && (end == start || all[end - 1] != u'\n'))
        ++end;
    // The span returned has to hold offset, since the methods for the text before and after step
    // on from its edges.
    if (offset < start || offset >= end)
        return lineAt(offset);
    return {start, end};
}

// An empty span counts as blank.
bool ViewAccessible::isBlank(Span span) const
{
    const QStringView all = wholeText();
    for (int i = span.start; i < span.end; ++i)
        if (!all[i].isSpace())
            return false;
    return true;
}

// Finds the unit that holds offset, as a half-open span. An offset out of range is clamped, and at
// the end of the text the character unit is empty.
ViewAccessible::Span ViewAccessible::unitAt(int offset, QAccessible::TextBoundaryType type) const
{
    const QStringView all = wholeText();
    const int count = int(all.size());
    offset = qBound(0, offset, count);
    switch (type) {
    case QAccessible::CharBoundary: {
        if (offset >= count)
            return {count, count};
        // A surrogate pair is read as one character: a pair at 4 and 5 gives {4, 6} for offset 4.
        const int length = offset + 1 < count && all[offset].isHighSurrogate() ? 2 : 1;
        return {offset, offset + length};
    }
    case QAccessible::LineBoundary:
        // No character stands at count, so no laid-out line can hold it. After a final "\n" the
        // result is the empty last line.
        return offset >= count ? lineAt(count) : visualLineAt(offset);
    case QAccessible::ParagraphBoundary:
        return lineAt(offset);
    case QAccessible::NoBoundary:
        return {0, count};
    case QAccessible::WordBoundary:
    case QAccessible::SentenceBoundary: {
        // Words and sentences are found within their line, never the whole text.
        const Span line = lineAt(offset);
        const QString lineText = all.sliced(line.start, line.end - line.start).toString();
        QTextBoundaryFinder finder(type == QAccessible::WordBoundary ? QTextBoundaryFinder::Word
                                                                      : QTextBoundaryFinder::Sentence,
                                   lineText);
        // The finder counts from the line's start. In "red fox\n" beginning at 10, offset 15 is
        // position 5; the finder goes back to 4 and on to 7, which gives {14, 17}.
        finder.setPosition(offset - line.start);
        if (!finder.isAtBoundary())
            finder.toPreviousBoundary();
        const int start = int(std::max<qsizetype>(finder.position(), 0));
        const qsizetype next = finder.toNextBoundary();
        const int end = next < 0 ? int(lineText.size()) : int(next);
        return {line.start + start, line.start + end};
    }
    }
    // A boundary type not handled above gives an empty unit at offset.
    return {offset, offset};
}

QString ViewAccessible::textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                     int *startOffset, int *endOffset) const
{
    const Span unit = unitAt(offset, boundaryType);
    *startOffset = unit.start;
    *endOffset = unit.end;
    return text(unit.start, unit.end);
}

QString ViewAccessible::textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                         int *startOffset, int *endOffset) const
{
    // The word before is a word: the spaces and breaks between are passed.
    Span at = unitAt(offset, boundaryType);
    // Each round takes the unit holding the character before the current one. For words in "red
    // fox", offset 5 goes from {4, 7} over the blank {3, 4} to {0, 3}. Reaching the start of the
    // text ends the search with an empty string.
    do {
        if (at.start <= 0) {
            *startOffset = *endOffset = 0;
            return QString();
        }
        at = unitAt(at.start - 1, boundaryType);
    } while (boundaryType == QAccessible::WordBoundary && isBlank(at));
    return textAtOffset(at.start, boundaryType, startOffset, endOffset);
}

QString ViewAccessible::textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                        int *startOffset, int *endOffset) const
{
    Span at = unitAt(offset, boundaryType);
    do {
        // The second test stops at a unit that does not reach past offset, such as an empty one,
        // where stepping on from its end would find the same unit again. When nothing follows,
        // both offsets are the text's length.
        if (at.end >= characterCount() || at.end <= offset) {
            *startOffset = *endOffset = characterCount();
            return QString();
        }
        at = unitAt(at.end, boundaryType);
    } while (boundaryType == QAccessible::WordBoundary && isBlank(at));
    return textAtOffset(at.start, boundaryType, startOffset, endOffset);
}

QRect ViewAccessible::cursorRectAt(int position) const
{
    // QTextCursor takes a document that is not const; this cursor only measures and changes
    // nothing.
    QTextCursor cursor(const_cast<QTextDocument *>(&document()));
    // characterCount() includes the final paragraph mark, so one less is the last valid position.
    // characterRect() relies on this bound when it asks for the position after a character.
    cursor.setPosition(qBound(0, position, document().characterCount() - 1));
    if (auto *plain = qobject_cast<const QPlainTextEdit *>(editor()))
        return plain->cursorRect(cursor);
    return static_cast<const QTextEdit *>(editor())->cursorRect(cursor);
}

QRect ViewAccessible::characterRect(int offset) const
{
    if (offset < 0 || offset >= characterCount())
        return QRect();
    const int position = positionOf(offset);
    QRect rect = cursorRectAt(position);
    // At the end of a line the next position lies on another line, and the difference of the left
    // edges would say nothing; the average character width stands in. With edges at 40 and 48 on
    // one line, the width is 8.
    const QRect next = cursorRectAt(position + 1);
    // As wide as the way to the next character on the same line.
    rect.setWidth(next.top() == rect.top() && next.left() > rect.left()
                      ? next.left() - rect.left()
                      : editor()->fontMetrics().averageCharWidth());
    return rect.translated(editor()->viewport()->mapToGlobal(QPoint(0, 0)));
}

int ViewAccessible::offsetAtPoint(const QPoint &point) const
{
    const QPoint local = editor()->viewport()->mapFromGlobal(point);
    // cursorForPosition() gives the nearest position even for a point outside, so such points are
    // turned away first.
    if (!editor()->viewport()->rect().contains(local))
        return -1;
    QTextCursor cursor;
    if (auto *plain = qobject_cast<const QPlainTextEdit *>(editor()))
        cursor = plain->cursorForPosition(local);
    else
        cursor = static_cast<const QTextEdit *>(editor())->cursorForPosition(local);
    return offsetOf(cursor.position());
}

void ViewAccessible::scrollToSubstring(int startIndex, int endIndex)
{
    Q_UNUSED(endIndex);
    // Brings the start into view without moving the caret: moving it would
    // copy to the clipboard.
    const int position = positionOf(startIndex);
    const QRect rect = cursorRectAt(position);
    if (editor()->viewport()->rect().contains(rect))
        return;
    QScrollBar *bar = editor()->verticalScrollBar();
    if (qobject_cast<const QPlainTextEdit *>(editor())) {
        // The plain layout scrolls by lines.
        const QTextBlock block = document().findBlock(position);
        const QTextLayout *layout = block.layout();
        const QTextLine line = layout ? layout->lineForTextPosition(position - block.position()) : QTextLine();
        // The top line becomes the one that holds the start: a block whose first line is number
        // 120 and a start on its third line give 122.
        bar->setValue(block.firstLineNumber() + (line.isValid() ? line.lineNumber() : 0));
    } else {
        // The rich layout scrolls by pixels, and rect is relative to the viewport. The start lands
        // a third of the way down: at value 500, with rect's top at 900 and a height of 600, the
        // bar goes to 1200 and the start shows at 200.
        bar->setValue(bar->value() + rect.top() - editor()->viewport()->height() / 3);
    }
}

QString ViewAccessible::attributes(int offset, int *startOffset, int *endOffset) const
{
    // No attributes are told: the whole text is one run.
    Q_UNUSED(offset);
    *startOffset = 0;
    *endOffset = characterCount();
    return QString();
}
