#pragma once

#include "ui/selectionbar.h"

#include "document/blockmarks.h"
#include "document/layoutpacer.h"
#include "document/textsearch.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QBasicTimer>
#include <QContextMenuEvent>
#include <QCursor>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QResizeEvent>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextLayout>
#include <QTimerEvent>

#include <functional>
#include <optional>
#include <type_traits>

// What both of the view's editors add to Qt's: read-only with keyboard
// selection, Tab kept in the editor, no context menu, the selection bar at the
// left, word-wise drag selection, and copying handed to the view. Base is
// QPlainTextEdit or QTextEdit, which share the members used here.
template <class Base>
class ViewEditor : public Base
{
public:
    explicit ViewEditor(QWidget *parent) : Base(parent)
    {
        this->setReadOnly(true);
        this->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        this->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        this->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        this->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        this->setAcceptDrops(false);
        m_bar = new SelectionBar([this](int y, bool extend) { selectLinesAt(y, extend); }, this);
        this->setViewportMargins(SelectionBar::barWidth, 0, 0, 0);
    }

    // Ctrl+C in the editor; the view's own copy, never the editor's.
    std::function<void()> copyRequested;
    // The clipboard form of the current selection (for the X11 selection and
    // dragging text out).
    std::function<QMimeData *()> selectionMimeData;

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->matches(QKeySequence::Copy)) {
            if (copyRequested)
                copyRequested();
            event->accept();
            return;
        }
        // Tab and Shift+Tab belong to the view; read-only, they insert nothing.
        if ((event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab)
            && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            event->accept();
            return;
        }
        const Move move = horizontalMove(event);
        if (move == Move::None) {
            Base::keyPressEvent(event);
            return;
        }
        moveAcrossHiddenBreaks(event, move);
    }

    bool focusNextPrevChild(bool) override { return false; }

    void contextMenuEvent(QContextMenuEvent *event) override { event->accept(); }

    QMimeData *createMimeDataFromSelection() const override
    {
        return selectionMimeData ? selectionMimeData() : Base::createMimeDataFromSelection();
    }

    void resizeEvent(QResizeEvent *event) override
    {
        Base::resizeEvent(event);
        const QRect area = this->contentsRect();
        m_bar->setGeometry(area.left(), area.top(), SelectionBar::barWidth, area.height());
    }

    void mousePressEvent(QMouseEvent *event) override
    {
        const bool tripleClick = event->button() == Qt::LeftButton && m_doubleClick.isValid()
            && m_doubleClick.elapsed() < QApplication::doubleClickInterval()
            && (event->position().toPoint() - m_doubleClickAt).manhattanLength()
                < QApplication::startDragDistance();
        m_doubleClick.invalidate();
        Base::mousePressEvent(event);
        if constexpr (std::is_same_v<Base, QPlainTextEdit>) {
            // The base selects the block, which holds several lines of a
            // plain text; a triple click selects the line.
            if (tripleClick) {
                const Span line = textLineAt(this->cursorForPosition(event->position().toPoint()).position());
                QTextCursor cursor = this->textCursor();
                cursor.setPosition(line.start);
                cursor.setPosition(line.end, QTextCursor::KeepAnchor);
                this->setTextCursor(cursor);
                m_dragging = false;
                return;
            }
        }
        // A press inside a selection may start dragging the text out; a Shift
        // press extends by characters. Word-wise growth is for a fresh drag.
        m_dragging = event->button() == Qt::LeftButton
            && !(event->modifiers() & Qt::ShiftModifier) && !this->textCursor().hasSelection();
        m_dragAnchor = this->textCursor().position();
    }

    void mouseDoubleClickEvent(QMouseEvent *event) override
    {
        m_dragging = false; // the base grows a double-click drag by words itself
        Base::mouseDoubleClickEvent(event);
        selectWordAcrossHiddenBreaks();
        m_doubleClick.start();
        m_doubleClickAt = event->position().toPoint();
    }

    void mouseMoveEvent(QMouseEvent *event) override
    {
        if (!m_dragging || !(event->buttons() & Qt::LeftButton)) {
            Base::mouseMoveEvent(event);
            return;
        }
        if (!dragByWords(event->position().toPoint()))
            Base::mouseMoveEvent(event);
    }

    void mouseReleaseEvent(QMouseEvent *event) override
    {
        m_dragging = false;
        m_autoScroll.stop();
        Base::mouseReleaseEvent(event);
    }

    void timerEvent(QTimerEvent *event) override
    {
        if (event->timerId() != m_autoScroll.timerId()) {
            Base::timerEvent(event);
            return;
        }
        if (!m_dragging) {
            m_autoScroll.stop();
            return;
        }
        const QPoint pos = this->viewport()->mapFromGlobal(QCursor::pos());
        QScrollBar *bar = this->verticalScrollBar();
        if (pos.y() < 0)
            bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
        else if (pos.y() >= this->viewport()->height())
            bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        dragByWords(pos);
    }

private:
    struct Span
    {
        int start;
        int end;
        bool operator==(const Span &) const = default;
    };

    // The find dialog's word characters: a word that a drag takes whole is
    // one that whole-word search finds.
    static bool isWordCharacter(QChar c) { return TextSearch::isWordCharacter(c.unicode()); }

    static bool continuesLine(const QTextBlock &block)
    {
        return block.isValid() && block.blockFormat().boolProperty(BlockMarks::lineContinuation);
    }

    // A long line is shown in pieces, one block each (document/blockmarks.h):
    // the end of a piece and the start of the next are two cursor positions
    // for one place of the text. hiddenBreakAt() tells whether position is
    // one of the two, and gives the first (the end of the piece before).
    std::optional<int> hiddenBreakAt(int position) const
    {
        const QTextBlock block = this->document()->findBlock(position);
        if (!block.isValid())
            return std::nullopt;
        if (position == block.position() && continuesLine(block))
            return position - 1;
        if (position == block.position() + block.length() - 1 && continuesLine(block.next()))
            return position;
        return std::nullopt;
    }

    // The characters on either side of the hidden break whose first position
    // is end.
    QChar characterBefore(int end) const
    {
        const QTextBlock block = this->document()->findBlock(end);
        const QString text = block.text();
        return text.isEmpty() ? QChar() : text.back();
    }
    QChar characterAfter(int end) const
    {
        const QString text = this->document()->findBlock(end + 1).text();
        return text.isEmpty() ? QChar() : text.front();
    }
    bool breaksWord(int end) const
    {
        return isWordCharacter(characterBefore(end)) && isWordCharacter(characterAfter(end));
    }

    enum class Move { None, Character, Word };

    static Move horizontalMove(QKeyEvent *event)
    {
        using K = QKeySequence;
        for (K::StandardKey key : {K::MoveToNextChar, K::MoveToPreviousChar, K::SelectNextChar,
                                   K::SelectPreviousChar}) {
            if (event->matches(key))
                return Move::Character;
        }
        for (K::StandardKey key : {K::MoveToNextWord, K::MoveToPreviousWord, K::SelectNextWord,
                                   K::SelectPreviousWord}) {
            if (event->matches(key))
                return Move::Word;
        }
        return Move::None;
    }

    // Left, Right and the word moves, with and without Shift, pass a hidden
    // break as if the line were one. Qt's own move stops there: a press that
    // passes no character (from one of the break's two positions to the
    // other) or a word move that stops where no word starts is made again; a
    // word move that stops inside a word cut by the break goes on from inside
    // the word's far end, so that one press takes the whole word however many
    // pieces it spans. The editor announces only where the caret ends up.
    void moveAcrossHiddenBreaks(QKeyEvent *event, Move move)
    {
        const QTextCursor start = this->textCursor();
        const auto mode = event->modifiers() & Qt::ShiftModifier ? QTextCursor::KeepAnchor
                                                                 : QTextCursor::MoveAnchor;
        {
            const QSignalBlocker quiet(this);
            for (int round = 0; round < maxMovesPerPress; ++round) {
                const int before = this->textCursor().position();
                Base::keyPressEvent(event);
                const int after = this->textCursor().position();
                const std::optional<int> stop = hiddenBreakAt(after);
                if (after == before || !stop)
                    break;
                if (hiddenBreakAt(before) == stop)
                    continue; // passed nothing
                if (move != Move::Word)
                    break;
                // A word move stops at a break that starts a word: the move
                // goes on from one that white space follows (as over any
                // spaces) and from inside a word cut there.
                if (characterAfter(*stop).isSpace())
                    continue;
                if (!breaksWord(*stop))
                    break;
                const bool forward = after > before;
                const Span word = wordAt(forward ? *stop + 1 : *stop - 1);
                QTextCursor cursor = this->textCursor();
                cursor.setPosition(forward ? word.end - 1 : word.start + 1, mode);
                this->setTextCursor(cursor);
            }
        }
        const QTextCursor end = this->textCursor();
        if (end.anchor() == start.anchor() && end.position() == start.position())
            return;
        {
            const QSignalBlocker quiet(this);
            this->setTextCursor(start);
        }
        this->setTextCursor(end);
    }

    // A double click selects the word under the pointer; a word that goes
    // on past a hidden break is selected whole. The text stays where it was
    // under the pointer, though the word's far end may be off screen.
    void selectWordAcrossHiddenBreaks()
    {
        QTextCursor cursor = this->textCursor();
        if (!cursor.hasSelection())
            return;
        const Span word = wordAt(cursor.selectionStart());
        if (word.start >= cursor.selectionStart() && word.end <= cursor.selectionEnd())
            return; // nothing past a break
        const bool forward = cursor.position() >= cursor.anchor();
        cursor.setPosition(forward ? std::min(word.start, cursor.selectionStart())
                                   : std::max(word.end, cursor.selectionEnd()));
        cursor.setPosition(forward ? std::max(word.end, cursor.selectionEnd())
                                   : std::min(word.start, cursor.selectionStart()),
                           QTextCursor::KeepAnchor);
        QScrollBar *bar = this->verticalScrollBar();
        const int scroll = bar->value();
        this->setTextCursor(cursor);
        bar->setValue(scroll);
    }

    // The word that the character at position belongs to, or the empty span at
    // position when that character is no letter. A word goes on across the
    // hidden breaks of a line shown in pieces.
    Span wordAt(int position) const
    {
        const QTextBlock at = this->document()->findBlock(position);
        QString text = at.text();
        int i = position - at.position();
        if (i < 0 || i >= text.size() || !isWordCharacter(text.at(i)))
            return {position, position};
        QTextBlock block = at;
        int start = i;
        while (true) {
            while (start > 0 && isWordCharacter(text.at(start - 1)))
                --start;
            if (start > 0 || !continuesLine(block) || !breaksWord(block.position() - 1))
                break;
            block = block.previous();
            text = block.text();
            start = int(text.size());
        }
        const int from = block.position() + start;
        block = at;
        text = block.text();
        int end = i + 1;
        while (true) {
            while (end < text.size() && isWordCharacter(text.at(end)))
                ++end;
            const int blockEnd = block.position() + int(text.size());
            if (end < text.size() || !continuesLine(block.next()) || !breaksWord(blockEnd))
                break;
            block = block.next();
            text = block.text();
            end = 0;
        }
        return {from, block.position() + end};
    }

    // Once the pointer has left the word where the drag began, the selection
    // covers whole words from that word to the word under the pointer.
    // Returns false while the pointer is still in that word.
    bool dragByWords(QPoint viewportPos)
    {
        const int position = this->cursorForPosition(viewportPos).position();
        const Span from = wordAt(m_dragAnchor);
        const Span to = wordAt(position);
        if (from == to)
            return false;
        QTextCursor cursor = this->textCursor();
        if (position >= m_dragAnchor) {
            cursor.setPosition(from.start);
            cursor.setPosition(to.end, QTextCursor::KeepAnchor);
        } else {
            cursor.setPosition(from.end);
            cursor.setPosition(to.start, QTextCursor::KeepAnchor);
        }
        if (cursor.anchor() != this->textCursor().anchor()
            || cursor.position() != this->textCursor().position())
            this->setTextCursor(cursor);
        if (this->viewport()->rect().contains(viewportPos))
            m_autoScroll.stop();
        else if (!m_autoScroll.isActive())
            m_autoScroll.start(50, this);
        return true;
    }

    // The line of the text around position, with its line end: a plain
    // document's block holds several short lines (each but the last ended by
    // U+2028), and a long line goes on in the blocks marked as continuing it.
    Span textLineAt(int position) const
    {
        const auto continues = [](const QTextBlock &block) {
            return block.blockFormat().boolProperty(BlockMarks::lineContinuation);
        };
        const QTextBlock at = this->document()->findBlock(position);
        QTextBlock block = at;
        QString text = block.text();
        int i = position - block.position();
        while (true) {
            while (i > 0 && text.at(i - 1) != QChar::LineSeparator)
                --i;
            if (i > 0 || !continues(block) || !block.previous().isValid())
                break;
            block = block.previous();
            text = block.text();
            i = int(text.size());
        }
        const int start = block.position() + i;
        block = at;
        text = block.text();
        int j = position - block.position();
        while (true) {
            while (j < text.size() && text.at(j) != QChar::LineSeparator)
                ++j;
            if (j < text.size() || !block.next().isValid() || !continues(block.next()))
                break;
            block = block.next();
            text = block.text();
            j = 0;
        }
        // Past the line end: U+2028 or the block's paragraph mark.
        const int end = std::min(block.position() + j + 1, this->document()->characterCount() - 1);
        return {start, end};
    }

    // The visual line at y (selection-bar coordinates) from its first
    // character to the next line's first, so a paragraph's last line takes
    // its line break along.
    Span lineAt(int y) const
    {
        const QPoint inViewport = this->viewport()->mapFrom(this, m_bar->mapTo(this, QPoint(0, y)));
        const QTextCursor cursor = this->cursorForPosition(QPoint(0, inViewport.y()));
        const QTextBlock block = cursor.block();
        const int at = cursor.position();
        QTextLayout *layout = block.layout();
        const QTextLine line = layout ? layout->lineForTextPosition(cursor.positionInBlock())
                                      : QTextLine();
        if (!line.isValid())
            return {at, at};
        const int start = block.position() + line.textStart();
        int end = start + line.textLength();
        const int last = this->document()->characterCount() - 1;
        if (line.lineNumber() == layout->lineCount() - 1)
            end = block.position() + block.length(); // past the paragraph mark
        return {start, std::min(end, last)};
    }

    void selectLinesAt(int y, bool extend)
    {
        const Span line = lineAt(y);
        if (!extend)
            m_barAnchor = line;
        QTextCursor cursor = this->textCursor();
        if (line.start >= m_barAnchor.start) {
            cursor.setPosition(m_barAnchor.start);
            cursor.setPosition(line.end, QTextCursor::KeepAnchor);
        } else {
            cursor.setPosition(m_barAnchor.end);
            cursor.setPosition(line.start, QTextCursor::KeepAnchor);
        }
        this->setTextCursor(cursor);
        if (!this->hasFocus())
            this->setFocus(Qt::MouseFocusReason);
    }

    // A press stops at most twice at a break (its two positions, or a word
    // cut there), and a word move goes on past the word's pieces at once.
    static constexpr int maxMovesPerPress = 8;

    SelectionBar *m_bar = nullptr;
    QBasicTimer m_autoScroll;
    bool m_dragging = false;
    int m_dragAnchor = 0;
    QElapsedTimer m_doubleClick; // since the last double click, for a third
    QPoint m_doubleClickAt;
    Span m_barAnchor{0, 0};
};

class PlainEditor : public ViewEditor<QPlainTextEdit>
{
public:
    explicit PlainEditor(QWidget *parent) : ViewEditor(parent)
    {
        setObjectName(QStringLiteral("plainEditor"));
    }
};

// Qt's editor lays the screen out on the endless page whenever it is given a
// document or a new width, and the pacer lays it out again on a finite page
// (document/layoutpacer.h): twice the first screen's layout, which on a table
// of long cells is most of the pick's stall. This one sets the finite page
// itself, so that the screen is laid out once.
class RichEditor : public ViewEditor<QTextEdit>
{
public:
    explicit RichEditor(QWidget *parent) : ViewEditor(parent)
    {
        setObjectName(QStringLiteral("richEditor"));
        setAcceptRichText(true);
        // The reader's own moves end the hold on the place (keepPlace()).
        connect(this, &QTextEdit::cursorPositionChanged, this, [this] { forgetPlace(); });
        connect(verticalScrollBar(), &QScrollBar::actionTriggered, this, [this] { forgetPlace(); });
    }

    // Keeps the text on screen where it is across a layout begun again from
    // the top (a new width, zoom or font): Qt's layout starts over, the
    // document is only as tall as what is laid out again, and the view
    // would show its beginning. The first character on screen comes back to
    // the top once the layout has reached it, and stays there until the
    // layout is done (a zoom that follows a new width lays out once more);
    // the reader's keys, clicks, wheel and scroll bar, or a move of the
    // caret, end the hold. A hold under way keeps its place.
    void keepPlace()
    {
        if (m_place || !document() || verticalScrollBar()->value() == 0)
            return;
        const QTextCursor top = cursorForPosition(QPoint(0, 1));
        m_place = Place{top.position(), cursorRect(top).top()};
        m_placeLaidOut.invalidate();
        m_placeTimer.start(placeCheckMs, this);
        // Far down, the view waits at the top: painting there would lay
        // everything above out again at once (a table of long cells: seconds).
        if (m_place->position > farPlace)
            verticalScrollBar()->setValue(0);
    }

    // Ends the hold on the place: the caret or the view moved.
    void forgetPlace()
    {
        m_place.reset();
        m_placeTimer.stop();
    }

    // QTextEdit's, the document laid out once at this editor's width. The
    // scroll bar stays meanwhile: Qt's editor would hide it while the layout
    // is held back (the document has no height yet), and show it again for
    // a tall one, changing the width twice.
    void setDocument(QTextDocument *document)
    {
        forgetPlace();
        const Qt::ScrollBarPolicy policy = verticalScrollBarPolicy();
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        LayoutPacer::layOutOnce(document, viewport()->width(),
                                [&] { ViewEditor::setDocument(document); });
        setVerticalScrollBarPolicy(policy);
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        if (lineWrapMode() != WidgetWidth || event->oldSize().width() == event->size().width()) {
            ViewEditor::resizeEvent(event);
            return;
        }
        // Qt's editor would set the endless page here and lay out on it; the
        // page set here is finite, and Qt's editor, told of no new width,
        // only adjusts its scroll bars. A scroll bar that the layout shows or
        // hides changes the width once more meanwhile: Qt's editor lays the
        // document out at that width as soon as this returns (the pacer
        // keeps that page finite), not this one as well.
        if (!m_settingPage) {
            const QScopedValueRollback setting(m_settingPage, true);
            keepPlace();
            setFinitePage();
            if (document()->pageSize().width() != viewport()->width())
                setFinitePage();
        }
        QResizeEvent sameWidth(event->size(), QSize(event->size().width(), event->oldSize().height()));
        ViewEditor::resizeEvent(&sameWidth);
    }

    void timerEvent(QTimerEvent *event) override
    {
        if (event->timerId() == m_placeTimer.timerId())
            bringBackPlace();
        else
            ViewEditor::timerEvent(event);
    }

    void keyPressEvent(QKeyEvent *event) override
    {
        forgetPlace();
        ViewEditor::keyPressEvent(event);
    }

    void mousePressEvent(QMouseEvent *event) override
    {
        forgetPlace();
        ViewEditor::mousePressEvent(event);
    }

    void wheelEvent(QWheelEvent *event) override
    {
        forgetPlace();
        ViewEditor::wheelEvent(event);
    }

private:
    // The first character on screen, and how far below the view's top its
    // line began.
    struct Place
    {
        int position = 0;
        int offset = 0;
    };
    static constexpr int placeCheckMs = 10;
    // Characters before a place whose layout may cost more than a moment.
    static constexpr int farPlace = 50'000;
    // Once the layout has passed the place, the scroll bar's range follows
    // within a turn or two; past this, the place is shown as far as it goes.
    static constexpr qint64 rangeWaitMs = 2000;

    void bringBackPlace()
    {
        const QTextBlock block = document()->findBlock(m_place->position);
        if (!block.isValid()) {
            forgetPlace();
            return;
        }
        if (!LayoutPacer::isLaidOut(block)) {
            m_placeLaidOut.invalidate();
            return; // not laid out again yet
        }
        if (!m_placeLaidOut.isValid())
            m_placeLaidOut.start();
        QTextCursor place(document());
        place.setPosition(m_place->position);
        QScrollBar *bar = verticalScrollBar();
        const int target = bar->value() + cursorRect(place).top() - m_place->offset;
        if (target > bar->maximum() && !m_placeLaidOut.hasExpired(rangeWaitMs))
            return;
        if (target != bar->value())
            bar->setValue(target);
        if (LayoutPacer::isLaidOut(document()->lastBlock()))
            forgetPlace();
    }

    void setFinitePage()
    {
        const QSizeF page(viewport()->width(), LayoutPacer::pageHeight);
        if (document()->pageSize() != page)
            document()->setPageSize(page);
    }

    bool m_settingPage = false;
    std::optional<Place> m_place;
    QBasicTimer m_placeTimer;
    QElapsedTimer m_placeLaidOut;
};
