#include "ui/textview.h"

#include "common/cp1251.h"
#include "common/failure.h"
#include "document/documentloader.h"
#include "document/documentreading.h"
#include "document/documenttext.h"
#include "document/viewcontent.h"
#include "ui/matchhighlight.h"
#include "ui/richzoom.h"
#include "ui/selectionmimedata.h"
#include "ui/viewaccessible.h"
#include "ui/viewpalette.h"
#include "ui/vieweditor_p.h"
#include "ui/viewzoom.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QAbstractTextDocumentLayout>
#include <QPlainTextDocumentLayout>
#include <QScrollBar>
#include <QShortcut>
#include <QWheelEvent>
#include <QStackedLayout>
#include <QTextDocument>
#include <QTimer>
#include <QToolTip>

namespace {

// The plain-text editor shows only documents laid out by Qt's plain-text
// layout; the loader builds documents without one.
void attachPlainLayout(QTextDocument *document)
{
    // QPlainTextEdit refuses a document with another kind of layout. The layout is looked for
    // among the document's children because documentLayout() would create a rich-text one where
    // none exists. One that is found is kept, so calling this again for the same document costs no
    // new layout.
    if (!document->findChild<QPlainTextDocumentLayout *>(QString(), Qt::FindDirectChildrenOnly))
        document->setDocumentLayout(new QPlainTextDocumentLayout(document));
}

// Each shown document carries the name it is shown under, so that a document
// brought back after a failed load brings its name back too.
constexpr char shownNameProperty[] = "talvirShownName";

std::shared_ptr<QTextDocument> emptyDocument(ReadingMode mode)
{
    auto document = DocumentReading::emptyDocument();
    if (mode == ReadingMode::PlainText)
        attachPlainLayout(document.get());
    return document;
}

} // namespace

struct TextView::Private
{
    TextView *q = nullptr;
    QStackedLayout *stack = nullptr;
    PlainEditor *plain = nullptr;
    RichEditor *rich = nullptr;

    // The shown document and its loading; the editor of the other kind
    // shows an empty document, so that it holds no old text.
    ViewContent content;
    // The editors get only raw pointers, so these two must be held here for as long as the editors
    // live.
    std::shared_ptr<QTextDocument> idlePlain = emptyDocument(ReadingMode::PlainText);
    std::shared_ptr<QTextDocument> idleRich = emptyDocument(ReadingMode::RichText);
    bool isRich = false;

    QFont font;
    // The zoom's steps and the font it shows. A rich document may show
    // fewer steps than the user chose (see stepsThatFit()); the next
    // document picked shows those chosen again.
    int zoomSteps = 0;
    int chosenSteps = 0;
    QFont shown;
    // A rich document picked while zoomed is shown unzoomed until its
    // layout can tell how tall it is going to be. Showing fewer steps than
    // chosen, it may take more of them once per pick and change of width,
    // when it is laid out whole and its height known: an estimate early in
    // a load or a layout can be far too high.
    bool zoomAfterPick = false;
    bool zoomWhenLaidOut = false;
    bool zoomedWhenLaidOut = false;
    // Looks again, while a zoomed rich document is read and laid out, at
    // whether its height stays within the zoom's budget.
    QTimer zoomWatch;
    // Invalid means that no colour was chosen, and applyPalette() then uses the readable one.
    QColor color;

    // What a showRange() still waiting for its text waits with.
    std::unique_ptr<QObject> rangeWait;

    // The search window's query, marked on screen; a pass of the event loop
    // gathers the scrolls, resizes and growth that call for marking anew.
    SearchQuery highlight;
    QTimer highlightTimer;
    // The first block on screen at the last marking of a rich text.
    QTextCursor markedTop;

    // The selection last announced, so that a change that moves both caret
    // and selection is announced once.
    int lastAnchor = 0;
    int lastPosition = 0;
    bool quiet = false;
    // The shown document was empty when shown; see putCaretBackToStart().
    bool caretBackToStart = false;
    // The name the load under way gives what it shows, and the one that
    // load(path, shownName) hands to the next load.
    QString loadingName;
    QString pendingName;

    // Shows the view's text in the chosen font zoomed by steps: the editors
    // and every document they show take it as their default, and a rich
    // document is laid out at the zoomed resolution.
    void showZoom(int steps)
    {
        if (isRich)
            rich->keepPlace();
        zoomSteps = steps;
        shown = ViewZoom::zoomed(font, steps);
        plain->setFont(shown);
        rich->setFont(richDefaultFont());
        if (isRich)
            RichZoom::setFactor(*content.document(), ViewZoom::factor(font, steps), rich->logicalDpiY());
        else
            content.document()->setDefaultFont(shown);
        watchZoom();
    }

    // Rich text gives its characters sizes of their own, in points, zoomed
    // by the resolution its layout measures points in (RichZoom). Its
    // default font is zoomed with them only where points do not measure it
    // (a size in pixels, as font.dat's).
    QFont richDefaultFont() const { return font.pixelSize() > 0 ? shown : font; }

    // The most steps, up to steps, at which the shown rich document's
    // estimated height stays within the budget, going by what its layout
    // tells now: none fewer than 0, where the document shows the sizes its
    // file gives. Everything fits where nothing can be told yet.
    // A document's height grows with the factor at least (its spacing,
    // pictures and lines of text are taller) and at most with its square
    // (its text wraps more, too): a larger factor is reckoned by the square,
    // a smaller one by the factor.
    int stepsThatFit(int steps, const RichZoom::Height &height) const
    {
        if (!isRich || height.estimate <= 0)
            return steps;
        const double laidOutAt = RichZoom::factor(*content.document());
        for (; steps > 0; --steps) {
            const double ratio = ViewZoom::factor(font, steps) / laidOutAt;
            if (height.estimate * (ratio > 1 ? ratio * ratio : ratio) <= RichZoom::heightBudget)
                break;
        }
        return steps;
    }

    RichZoom::Height shownHeight() const
    {
        return RichZoom::estimatedHeight(*content.document(), content.readShare());
    }

    // A zoomed rich document is watched while its height is not known:
    // while it is read, laid out after a zoom or a change of width. Its
    // first look comes before the pacer's first slice: the layout has laid
    // out its first step, and a slice could lay out all the rest at once.
    void watchZoom()
    {
        if (isRich && (zoomSteps > 0 || zoomAfterPick || zoomWhenLaidOut)) {
            if (!zoomWatch.isActive())
                zoomWatch.start();
        } else {
            zoomWatch.stop();
        }
    }

    // A rich document picked while zoomed takes the steps chosen, or those
    // that fit, once its layout has laid out enough to tell. The zoom of a
    // rich document whose estimated height has gone past the budget (more of
    // it read, a narrower window, an estimate that grew as more was laid
    // out) goes down to the steps that fit, well before the layout reaches a
    // height that would never end.
    void checkZoom()
    {
        if (zoomAfterPick && isRich) {
            const RichZoom::Height height = shownHeight();
            if (height.estimate <= 0)
                return;
            zoomAfterPick = false;
            const int fitting = stepsThatFit(chosenSteps, height);
            zoomWhenLaidOut = fitting < chosenSteps && !zoomedWhenLaidOut;
            if (fitting > zoomSteps)
                showZoom(fitting);
            return;
        }
        zoomAfterPick = false;
        if (!isRich || (zoomSteps <= 0 && !zoomWhenLaidOut)) {
            zoomWatch.stop();
            return;
        }
        const RichZoom::Height height = shownHeight();
        if (height.final && zoomWhenLaidOut) {
            // Once: the height known, the steps chosen that fit by it.
            zoomWhenLaidOut = false;
            zoomedWhenLaidOut = true;
            if (const int fitting = stepsThatFit(chosenSteps, height); fitting > zoomSteps) {
                showZoom(fitting);
                return;
            }
        }
        const int fitting = stepsThatFit(zoomSteps, height);
        if (fitting < zoomSteps) {
            zoomWhenLaidOut = !zoomedWhenLaidOut;
            showZoom(fitting);
        } else if (height.final)
            zoomWatch.stop();
    }

    QTextCursor cursor() const { return isRich ? rich->textCursor() : plain->textCursor(); }

    void setCursor(const QTextCursor &cursor)
    {
        if (isRich) {
            rich->forgetPlace(); // a move of the view's own, even to where the caret is
            rich->setTextCursor(cursor);
        } else {
            plain->setTextCursor(cursor);
        }
    }

    QAbstractScrollArea *current() const
    {
        return isRich ? static_cast<QAbstractScrollArea *>(rich) : plain;
    }

    // Scrolls the caret's line to the middle of the view, as far as the text
    // lets it.
    void centreCaret()
    {
        if (!isRich) {
            plain->centerCursor();
            return;
        }
        QScrollBar *bar = rich->verticalScrollBar();
        bar->setValue(bar->value() + rich->cursorRect().center().y() - rich->viewport()->height() / 2);
    }

    // Reached from two signals of each editor. Extending a selection from 5 to 6 fires both: the
    // first call stores anchor 5, position 6 and announces it, and the second finds nothing new.
    void noteSelection()
    {
        if (quiet)
            return;
        const QTextCursor c = cursor();
        if (c.anchor() == lastAnchor && c.position() == lastPosition)
            return;
        // Stored before the signal goes out, so a slot that leads back here is compared with the
        // new selection and not announced twice.
        lastAnchor = c.anchor();
        lastPosition = c.position();
        emit q->selectionChanged();
    }

    void applyPalette()
    {
        const QColor tooltipBase = QToolTip::palette().color(QPalette::Active, QPalette::ToolTipBase);
        for (QWidget *editor : {static_cast<QWidget *>(plain), static_cast<QWidget *>(rich)}) {
            // Starts from the application's palette, not the editor's own, so a colour set by an
            // earlier call does not linger once it is changed or made invalid.
            QPalette palette = QApplication::palette(editor);
            const ViewPalette::Colours readable =
                ViewPalette::colours(tooltipBase, palette.color(QPalette::Active, QPalette::Text));
            palette.setColor(QPalette::Base, readable.base);
            palette.setColor(QPalette::Text, color.isValid() ? color : readable.text);
            // The selection stays as visible while the view is not focused
            // (for instance while the find dialog is active).
            for (QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText})
                palette.setColor(QPalette::Inactive, role,
                                 palette.color(QPalette::Active, role));
            editor->setPalette(palette);
        }
    }

    // The caller takes ownership. Passing the content lets a snapshot that reaches the end of a
    // file still being read follow its growth.
    QMimeData *selectionMimeData()
    {
        const QTextCursor c = cursor();
        return new SelectionMimeData(content.document(), c.selectionStart(),
                                     c.selectionEnd() - c.selectionStart(), &content);
    }

    // A template, because the two editor classes share no base that declares these signals. The
    // callbacks capture this object, so the editors must be gone before it is.
    template <class Editor>
    void wire(Editor *editor)
    {
        QObject::connect(editor, &Editor::cursorPositionChanged, q, [this] { noteSelection(); });
        QObject::connect(editor, &Editor::selectionChanged, q, [this] { noteSelection(); });
        editor->copyRequested = [this] { q->copySelection(); };
        editor->selectionMimeData = [this] { return selectionMimeData(); };
    }

    // Puts document in the editor of its kind, the other editor idle. The
    // document is attached while small (its first screen): the plain layout
    // lays out every block again when a document is attached, which for a
    // whole dictionary costs as much time as reading it and doubles its memory.
    void present(const std::shared_ptr<QTextDocument> &document, bool richText)
    {
        // The steps chosen come back with each document shown, where the
        // one before showed fewer; a rich one zooms in once its layout can
        // tell how tall it is going to be (checkZoom()).
        zoomAfterPick = richText && chosenSteps > 0;
        zoomWhenLaidOut = false;
        zoomedWhenLaidOut = false;
        const int steps = zoomAfterPick ? 0 : chosenSteps;
        const bool rezoom = zoomSteps != steps;
        if (rezoom) {
            zoomSteps = steps;
            shown = ViewZoom::zoomed(font, zoomSteps);
        }
        document->setDefaultFont(richText ? richDefaultFont() : shown);
        // A rich document shown again after a failed load had a zoom of its
        // own; a new one has none yet (and no layout, which the editor gives
        // it on its page). Zoomed out, it takes its factor once it has one.
        if (richText && steps >= 0)
            RichZoom::setFactor(*document, 1, rich->logicalDpiY());
        const bool hadFocus = plain->hasFocus() || rich->hasFocus();
        quiet = true;
        // Marks are cursors into the document they were made in, which may go
        // once the editor lets it go; the next marking makes new ones.
        plain->setExtraSelections({});
        rich->setExtraSelections({});
        isRich = richText;
        QAbstractScrollArea *editor = current();
        // Shown first: a hidden editor has yet to get its size, and would
        // lay the document out at the size it had.
        stack->setCurrentWidget(editor);
        if (richText) {
            rich->setDocument(document.get());
            plain->setDocument(idlePlain.get());
        } else {
            attachPlainLayout(document.get());
            plain->setDocument(document.get());
            rich->setDocument(idleRich.get());
        }
        // Zooming out never makes a document taller than the budget.
        if (richText && steps < 0)
            RichZoom::setFactor(*document, ViewZoom::factor(font, steps), rich->logicalDpiY());
        if (rezoom) {
            // Only now: an editor given a font lays its document out again.
            plain->setFont(shown);
            rich->setFont(richDefaultFont());
        }
        watchZoom();
        checkZoom();
        q->setFocusProxy(editor);
        if (hadFocus)
            editor->setFocus();
        quiet = false;
        if (QAccessible::isActive()) {
            QAccessibleEvent renamed(editor, QAccessible::NameChanged);
            QAccessible::updateAccessibility(&renamed);
        }
    }

    // Shows the start of the document with an empty selection, announced.
    void showStart(const std::shared_ptr<QTextDocument> &document, bool richText)
    {
        document->setProperty(shownNameProperty, loadingName);
        present(document, richText);
        quiet = true;
        setCursor(QTextCursor(document.get()));
        // The text of a document shown still empty comes in at the caret's
        // place and carries the caret to its end: the caret goes back to the
        // start once the first text is in.
        caretBackToStart = document->characterCount() <= 1;
        current()->verticalScrollBar()->setValue(0);
        quiet = false;
        lastAnchor = 0;
        lastPosition = 0;
        emit q->selectionChanged();
    }

    // The first text of a document shown empty is in: the caret it carried
    // along goes back to the start, where a load leaves it.
    void putCaretBackToStart()
    {
        if (!caretBackToStart || content.document()->characterCount() <= 1)
            return;
        caretBackToStart = false;
        setCursor(QTextCursor(content.document().get()));
        noteSelection();
    }

    // Shows document again where the view stood in it.
    void showAt(const std::shared_ptr<QTextDocument> &document, bool richText,
                const ViewContent::Place &place)
    {
        present(document, richText);
        quiet = true;
        caretBackToStart = false;
        QTextCursor cursor(document.get());
        cursor.setPosition(place.anchor);
        cursor.setPosition(place.position, QTextCursor::KeepAnchor);
        setCursor(cursor);
        current()->verticalScrollBar()->setValue(place.scroll);
        lastAnchor = place.anchor;
        lastPosition = place.position;
        quiet = false;
    }

    // The positions [first, last] shown in the editor's viewport.
    std::pair<int, int> visiblePositions(PlainEditor *editor)
    {
        const QRect area = editor->viewport()->rect();
        return {editor->cursorForPosition(area.topLeft()).position(),
                editor->cursorForPosition(area.bottomRight()).position()};
    }

    // The rich layout finds the text at a point by going through the
    // document from its start (30 ms in 2,000 tables): the blocks on screen
    // are found from those of the last marking instead, block by block, as
    // long as that is near.
    std::pair<int, int> visiblePositions(RichEditor *editor)
    {
        constexpr int nearBlocks = 2000;
        const QTextDocument *document = editor->document();
        QAbstractTextDocumentLayout *layout = document->documentLayout();
        const int top = editor->verticalScrollBar()->value();
        const int bottom = top + editor->viewport()->height();
        const auto rect = [layout](const QTextBlock &block) { return layout->blockBoundingRect(block); };
        QTextBlock first = !markedTop.isNull() && markedTop.document() == document
            ? document->findBlock(markedTop.position())
            : QTextBlock();
        int steps = 0;
        while (first.isValid() && first.previous().isValid() && rect(first).top() > top
               && ++steps < nearBlocks)
            first = first.previous();
        while (first.isValid() && first.next().isValid() && rect(first).bottom() < top
               && ++steps < nearBlocks)
            first = first.next();
        if (!first.isValid() || steps >= nearBlocks)
            first = editor->cursorForPosition(QPoint(0, 0)).block();
        markedTop = QTextCursor(first);
        QTextBlock last = first;
        steps = 0;
        while (last.next().isValid() && rect(last.next()).top() <= bottom && ++steps < nearBlocks)
            last = last.next();
        const int end = steps < nearBlocks
            ? last.position() + last.length() - 1
            : editor->cursorForPosition(editor->viewport()->rect().bottomRight()).position();
        return {first.position(), end};
    }

    template <class Editor>
    void markMatches(Editor *editor)
    {
        QList<QTextEdit::ExtraSelection> marks;
        const QTextDocument *document = editor->document();
        if (!highlight.text.isEmpty() && document == content.document().get()) {
            const auto [first, last] = visiblePositions(editor);
            const DocumentTextIndex &index = DocumentTextIndex::of(*document);
            const qsizetype from = index.textIndex(first);
            const qsizetype to = index.textIndex(last + 1);
            QTextCharFormat format;
            format.setBackground(MatchHighlight::background(
                editor->palette().color(QPalette::Active, QPalette::Base)));
            for (const TextMatch &match : MatchHighlight::matchesBetween(index.text(), from, to, highlight)) {
                const qsizetype start = index.documentPosition(match.start);
                const qsizetype end = index.documentPosition(match.end() - 1) + 1;
                QTextCursor cursor(editor->document());
                cursor.setPosition(int(start));
                cursor.setPosition(int(end), QTextCursor::KeepAnchor);
                marks.append({cursor, format});
            }
        }
        if (!marks.isEmpty() || !editor->extraSelections().isEmpty())
            editor->setExtraSelections(marks);
    }

    void markMatches()
    {
        // The idle editor shows an empty document: it keeps no marks.
        if (isRich) {
            markMatches(rich);
            plain->setExtraSelections({});
        } else {
            markMatches(plain);
            rich->setExtraSelections({});
        }
    }

    // Keeps anchor and caret apart, not start and end, so that showAt() can restore a selection
    // made backwards.
    ViewContent::Place place() const
    {
        const QTextCursor c = cursor();
        return {c.anchor(), c.position(), current()->verticalScrollBar()->value()};
    }
};

TextView::TextView(QWidget *parent) : QWidget(parent), d(std::make_unique<Private>())
{
    ViewAccessible::install();
    d->q = this;
    d->font = font();
    d->shown = d->font;
    d->stack = new QStackedLayout(this);
    d->stack->setContentsMargins(0, 0, 0, 0);
    d->plain = new PlainEditor(this);
    d->rich = new RichEditor(this);
    d->stack->addWidget(d->plain);
    d->stack->addWidget(d->rich);
    d->wire(d->plain);
    d->wire(d->rich);
    d->applyPalette();
    const std::shared_ptr<QTextDocument> &start = d->content.document();
    attachPlainLayout(start.get());
    start->setDefaultFont(d->shown);
    d->plain->setDocument(start.get());
    d->rich->setDocument(d->idleRich.get());
    d->stack->setCurrentWidget(d->plain);
    setFocusProxy(d->plain);
    setFocusPolicy(Qt::StrongFocus);

    // Zoom: Ctrl+= is Ctrl++ without Shift on most keyboards.
    const auto zoomKeys = [this](const QList<QKeySequence> &keys, auto zoom) {
        for (const QKeySequence &key : keys) {
            auto *shortcut = new QShortcut(key, this, zoom);
            shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        }
    };
    zoomKeys({QKeySequence(Qt::CTRL | Qt::Key_Equal), QKeySequence(Qt::CTRL | Qt::Key_Plus),
              QKeySequence(Qt::ControlModifier | Qt::KeypadModifier | Qt::Key_Plus)},
             [this] { zoomBy(1); });
    zoomKeys({QKeySequence(Qt::CTRL | Qt::Key_Minus), QKeySequence(Qt::ControlModifier | Qt::KeypadModifier | Qt::Key_Minus)},
             [this] { zoomBy(-1); });
    zoomKeys({QKeySequence(Qt::CTRL | Qt::Key_0), QKeySequence(Qt::ControlModifier | Qt::KeypadModifier | Qt::Key_0)},
             [this] { resetZoom(); });
    d->plain->viewport()->installEventFilter(this);
    d->rich->viewport()->installEventFilter(this);
    d->zoomWatch.setInterval(20);
    connect(&d->zoomWatch, &QTimer::timeout, this, [this] { d->checkZoom(); });

    ViewContent *content = &d->content;
    connect(content, &ViewContent::documentShown, this,
            [this](const std::shared_ptr<QTextDocument> &document, ReadingMode mode) {
                d->showStart(document, mode == ReadingMode::RichText);
            });
    connect(content, &ViewContent::documentRestored, this,
            [this](const std::shared_ptr<QTextDocument> &document, ReadingMode mode,
                   const ViewContent::Place &place) {
                d->showAt(document, mode == ReadingMode::RichText, place);
            });
    connect(content, &ViewContent::grown, this, [this] { d->putCaretBackToStart(); });
    connect(content, &ViewContent::grown, this, &TextView::grown);
    connect(content, &ViewContent::grown, this, [this] {
        d->watchZoom();
        d->checkZoom();
    });

    // The marks follow what is on screen.
    d->highlightTimer.setSingleShot(true);
    d->highlightTimer.setInterval(0);
    connect(&d->highlightTimer, &QTimer::timeout, this, [this] { d->markMatches(); });
    const auto remark = [this] {
        if (!d->highlight.text.isEmpty())
            d->highlightTimer.start();
    };
    for (QAbstractScrollArea *editor : {static_cast<QAbstractScrollArea *>(d->plain),
                                        static_cast<QAbstractScrollArea *>(d->rich)}) {
        connect(editor->verticalScrollBar(), &QScrollBar::valueChanged, this, remark);
        connect(editor->verticalScrollBar(), &QScrollBar::rangeChanged, this, remark);
    }
    // The plain editor pages (Page Down, a click beside the bar's handle)
    // with its bar's signals held back; it tells of the scroll itself.
    connect(d->plain, &QPlainTextEdit::updateRequest, this, [remark](const QRect &, int dy) {
        if (dy != 0)
            remark();
    });
    connect(content, &ViewContent::grown, this, remark);
    connect(content, &ViewContent::documentShown, this, remark);
    connect(content, &ViewContent::documentRestored, this, remark);
    connect(content, &ViewContent::loadingChanged, this, &TextView::loadingChanged);
    connect(content, &ViewContent::loadFailed, this, &TextView::loadFailed);
    connect(content, &ViewContent::loadCut, this, &TextView::loadCut);
}

// Left to QWidget's destructor, the editors would be deleted only after d and its documents were
// gone, as members are destroyed before the base class.
TextView::~TextView()
{
    // The editors point at documents that d owns: they go first.
    d->quiet = true;
    delete d->plain;
    delete d->rich;
}

void TextView::load(const QByteArray &path, PlainTextEncoding encoding)
{
    load(path, QString(), encoding);
}

void TextView::load(const QByteArray &path, const QString &shownName, PlainTextEncoding encoding)
{
    const QString name = Cp1251::decode(path);
    std::unique_ptr<QIODevice> device = DocumentLoader::open(path);
    d->pendingName = shownName;
    load(std::move(device), readingModeFor(name), name, encoding);
}

void TextView::load(std::unique_ptr<QIODevice> device, ReadingMode mode, const QString &name,
                    PlainTextEncoding encoding)
{
    // The name stays with the load under way: a second reading shown later
    // takes it too. A load that fails at once leaves the one under way its own.
    const QString given = std::exchange(d->pendingName, QString());
    QString previousName = std::exchange(d->loadingName, given.isEmpty() ? name : given);
    try {
        d->content.load(std::move(device), mode, name, d->place(), encoding);
    } catch (...) {
        d->loadingName = std::move(previousName);
        throw;
    }
}

QString TextView::shownName() const
{
    return d->content.document()->property(shownNameProperty).toString();
}

bool TextView::isLoading() const
{
    return d->content.isLoading();
}
QFont TextView::viewFont() const
{
    return d->font;
}

void TextView::setViewFont(const QFont &font)
{
    d->font = font;
    d->chosenSteps = 0;
    d->zoomAfterPick = false;
    d->zoomWhenLaidOut = false;
    d->showZoom(0);
}

void TextView::zoomBy(int steps)
{
    d->zoomAfterPick = false;
    d->zoomWhenLaidOut = false;
    int wanted = ViewZoom::clampedSteps(d->font, d->zoomSteps + steps);
    // A rich document zooms in only as far as its height stays within the
    // budget; zooming out always works.
    if (wanted > d->zoomSteps)
        wanted = std::max(d->zoomSteps, d->stepsThatFit(wanted, d->shownHeight()));
    if (wanted == d->zoomSteps)
        return;
    d->chosenSteps = wanted;
    d->showZoom(wanted);
}

void TextView::resetZoom()
{
    d->chosenSteps = 0;
    d->zoomAfterPick = false;
    d->zoomWhenLaidOut = false;
    if (d->zoomSteps == 0)
        return;
    d->showZoom(0);
}

int TextView::zoomSteps() const
{
    return d->zoomSteps;
}

QFont TextView::shownFont() const
{
    return d->shown;
}

bool TextView::eventFilter(QObject *watched, QEvent *event)
{
    // A resized viewport shows other lines: their matches are marked anew.
    if (event->type() == QEvent::Resize && !d->highlight.text.isEmpty())
        d->highlightTimer.start();
    // A narrower rich text grows taller, a wider one less tall: looked at
    // once the editor has begun its layout at the new width.
    if (event->type() == QEvent::Resize && watched == d->rich->viewport() && d->isRich
        && d->chosenSteps > 0) {
        const auto *resize = static_cast<QResizeEvent *>(event);
        if (resize->size().width() != resize->oldSize().width()) {
            d->zoomedWhenLaidOut = false;
            d->zoomWhenLaidOut = d->zoomSteps < d->chosenSteps;
        }
        d->watchZoom();
        QTimer::singleShot(0, this, [this] { d->checkZoom(); });
    }
    if (event->type() == QEvent::Wheel) {
        auto *wheel = static_cast<QWheelEvent *>(event);
        if (wheel->modifiers() & Qt::ControlModifier) {
            // A notch is 120; touchpads send smaller deltas, which add up.
            m_wheelZoom += wheel->angleDelta().y();
            const int notches = m_wheelZoom / 120;
            m_wheelZoom -= notches * 120;
            if (notches != 0)
                zoomBy(notches);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

QColor TextView::viewColor() const
{
    return d->color;
}

void TextView::setViewColor(const QColor &color)
{
    // An invalid colour brings back the readable default.
    d->color = color;
    d->applyPalette();
}

const QTextDocument *TextView::document() const
{
    return d->content.document().get();
}

bool TextView::isRich() const
{
    return d->isRich;
}

qsizetype TextView::selectionStart() const
{
    return d->cursor().selectionStart();
}

qsizetype TextView::selectionLength() const
{
    const QTextCursor c = d->cursor();
    return c.selectionEnd() - c.selectionStart();
}

QString TextView::selectedText() const
{
    const QTextCursor c = d->cursor();
    // The same call as the clipboard snapshot makes, so both give the same text for a range.
    return DocumentText::text(*d->content.document(), c.selectionStart(),
                              c.selectionEnd() - c.selectionStart());
}

// The start is clamped first and the length counted from there. With the last position at 100,
// select(90, 50) gives 90 to 100, select(-5, 10) gives 0 to 10, and select(120, 5) leaves an empty
// selection at 100, as a negative length would at its start. The editors' signals announce the
// change.
void TextView::select(qsizetype start, qsizetype length)
{
    const qsizetype last = d->content.document()->characterCount() - 1;
    const qsizetype from = qBound<qsizetype>(0, start, last);
    const qsizetype to = qBound<qsizetype>(from, from + std::max<qsizetype>(length, 0), last);
    QTextCursor cursor(d->content.document().get());
    cursor.setPosition(int(from));
    cursor.setPosition(int(to), QTextCursor::KeepAnchor);
    d->setCursor(cursor);
    if (d->isRich)
        d->rich->ensureCursorVisible();
    else
        d->plain->ensureCursorVisible();
}

bool TextView::hasTextThrough(qsizetype through) const
{
    return d->content.hasTextThrough(through);
}

void TextView::whenTextThrough(qsizetype through, QObject *context, std::function<void()> ready)
{
    d->content.whenTextThrough(through, context, std::move(ready));
}

void TextView::showRange(qsizetype start, qsizetype length)
{
    d->rangeWait = std::make_unique<QObject>();
    d->content.whenTextThrough(start + std::max<qsizetype>(length, 0), d->rangeWait.get(),
                               [this, start, length] {
                                   d->rangeWait.reset();
                                   // A range brought in from off screen
                                   // comes to the middle, with what is
                                   // around it, not to the bottom line.
                                   QScrollBar *bar = d->current()->verticalScrollBar();
                                   const int before = bar->value();
                                   select(start, length);
                                   if (bar->value() != before)
                                       d->centreCaret();
                               });
}

void TextView::copySelection() const
{
    const QTextCursor c = d->cursor();
    if (!c.hasSelection())
        return;
    const auto *held = qobject_cast<const SelectionMimeData *>(QGuiApplication::clipboard()->mimeData());
    if (held && held->isServing()) {
        // The snapshot on the clipboard is waiting for the rest of the file
        // for a program that asked for it; it must not go away meanwhile.
        auto *view = const_cast<TextView *>(this);
        held->whenServed(view, [view] { view->copySelection(); });
        return;
    }
    // A selection that grows with the file it reaches the end of is on the
    // clipboard already.
    if (held && held->covers(d->content.document().get(), c.selectionStart(),
                             c.selectionEnd() - c.selectionStart()))
        return;
    QGuiApplication::clipboard()->setMimeData(d->selectionMimeData());
}

void TextView::setHighlight(const SearchQuery &query)
{
    const auto same = [](const SearchQuery &a, const SearchQuery &b) {
        return a.text == b.text && a.caseSensitive == b.caseSensitive
               && a.wholeWord == b.wholeWord && a.lineStart == b.lineStart;
    };
    if (same(query, d->highlight))
        return;
    d->highlight = query;
    d->markMatches();
}

QList<std::pair<qsizetype, qsizetype>> TextView::highlightedRanges() const
{
    QList<std::pair<qsizetype, qsizetype>> ranges;
    const auto selections = d->isRich ? d->rich->extraSelections() : d->plain->extraSelections();
    for (const QTextEdit::ExtraSelection &mark : selections)
        ranges.append({mark.cursor.selectionStart(),
                       mark.cursor.selectionEnd() - mark.cursor.selectionStart()});
    return ranges;
}

// Gives screen coordinates: cursorRect() answers relative to the viewport, whose global origin is
// added. A position out of range is clamped, and one scrolled out of sight gives a rectangle
// outside the viewport. The local cursor leaves the user's caret alone.
QRect TextView::characterRect(qsizetype position) const
{
    const qsizetype last = d->content.document()->characterCount() - 1;
    QTextCursor cursor(d->content.document().get());
    cursor.setPosition(int(qBound<qsizetype>(0, position, last)));
    const QRect local = d->isRich ? d->rich->cursorRect(cursor) : d->plain->cursorRect(cursor);
    return local.translated(d->current()->viewport()->mapToGlobal(QPoint(0, 0)));
}
