#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>

class QAbstractTextDocumentLayout;
class QTextBlock;
class QTextDocument;

// Lays a rich document out from the event loop a few milliseconds at a time.
// Qt's rich-text layout lays out what is on screen at once and the rest in the
// background, after every width or font change too; but its background steps
// double on every turn, up to 200,000 characters, which on a dictionary of
// tables is a second and more during which the window cannot answer. The
// pacer holds that background timer back and lays out what follows the
// laid-out part itself, for at most a slice of milliseconds per turn of the
// event loop, until the document is laid out to its end. A document it has
// stopped watching is not laid out in the background at all.
//
// Only Qt's rich-text layout is paced: a document with another layout (the
// plain-text one lays a block out when it is shown) or none is left alone.
//
// Qt has no word for its background layout: the pacer knows it by the
// layout's class and its timer's interval, both Qt's own choices (Qt 6.4's
// QTextDocumentLayout starts its background steps on a timer of 10 ms; the
// other timer it keeps, which reports the document's size, has none). A Qt
// that names or times them otherwise fails tst_layoutpacer's
// backgroundLayout_recognisedOnThisQt, which says what it looked for.
//
// The pacer also keeps the document's pages finite. Qt's rich-text layout
// takes a page height of -1 (what QTextEdit sets on every resize) for one
// page of 8,388,608 pixels, a quarter of its fixed-point range, and a layout
// that runs past that page's end in one go never ends: 5,000 paragraphs with
// two inches of space before each, a file of 30 KB, froze the window for
// good. On pages of pageHeight pixels it lays the same text out to the same
// height, up to about 25 million pixels: past that (measured between 21.3
// and 25.6 million), its steps never end again.
class LayoutPacer : public QObject
{
    Q_OBJECT

public:
    static constexpr qint64 sliceMs = 8;
    // Between two of its own turns the pacer waits this long. Started again
    // at once (0 ms), the turns left the window system's events waiting on
    // X11: the window manager's pings went unanswered for two turns in a
    // row (100 ms after a change of width on a table of long cells, whose
    // parts take 55 ms each; 65 ms with the gap).
    static constexpr int turnGapMs = 1;
    // How Qt's rich-text layout and its background timer are recognised.
    static constexpr const char *richLayoutClass = "QTextDocumentLayout";
    static constexpr int backgroundLayoutIntervalMs = 10;
    // The page height the watched documents are laid out in, far taller
    // than any screen and well inside the layout's range.
    static constexpr qreal pageHeight = 4'000'000;

    explicit LayoutPacer(QObject *parent = nullptr);
    ~LayoutPacer() override;

    // Paces the layout that document has, or gets later; null: none.
    void watch(QTextDocument *document);

    // Part of the watched document is still to be laid out.
    bool isBehind() const;
    // Lays out what follows the laid-out part for about budgetMs. Returns false
    // when nothing could be laid out (caught up, or a layout that does not
    // move on, say for want of a width): nobody need wait for it then.
    bool layOutFor(qint64 budgetMs);

    // QTextEdit sets the endless page and lays the first screen out on it
    // whenever it is given a document (and the pacer then lays it out again
    // on a finite page). layOutOnce() runs attach, such a call, with the
    // document's layout held back, then gives the document a page width
    // pixels wide and pageHeight high and lays it out once. A layout left
    // part-way through is not held back: held, Qt would go on with it on the
    // endless page, as far down as the view stood; the pacer's reset stands
    // there.
    static void layOutOnce(QTextDocument *document, qreal width, const std::function<void()> &attach);

    // The block is laid out (or hidden, which Qt never lays out).
    static bool isLaidOut(const QTextBlock &block);
    // How many blocks of document are laid out, from its start.
    static int laidOutBlocks(const QTextDocument &document);
    // The layout document has, or null: unlike documentLayout(), makes none.
    static QAbstractTextDocumentLayout *existingLayout(const QTextDocument &document);

    // timerId is the background layout's timer of layout, Qt's rich-text
    // layout (as the pacer tells it).
    static bool isBackgroundLayoutTimer(QObject *layout, int timerId);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void attach();
    void detach();

    QPointer<QTextDocument> m_document;
    QPointer<QAbstractTextDocumentLayout> m_layout;
    QMetaObject::Connection m_layoutChanged;
    QTimer m_turn;
    // How far past the laid-out part one request reaches, in characters; it
    // grows while requests are quick and shrinks when one is slow.
    int m_stride = 4096;
};
