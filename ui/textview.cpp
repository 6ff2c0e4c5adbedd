#include "ui/textview.h"

#include "common/cp1251.h"
#include "common/failure.h"
#include "document/documentreading.h"
#include "ui/selectionmimedata.h"
#include "ui/vieweditor_p.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QLocale>
#include <QPlainTextDocumentLayout>
#include <QStackedLayout>
#include <QTextDocument>
#include <QTimer>
#include <QToolTip>

#include <limits>
#include <optional>

namespace {

// The plain-text editor shows only documents laid out by Qt's plain-text
// layout; the loader builds documents without one.
void attachPlainLayout(QTextDocument *document)
{
    if (!document->findChild<QPlainTextDocumentLayout *>(QString(), Qt::FindDirectChildrenOnly))
        document->setDocumentLayout(new QPlainTextDocumentLayout(document));
}

std::shared_ptr<QTextDocument> emptyDocument(ReadingMode mode)
{
    auto document = DocumentLoader::emptyDocument();
    if (mode == ReadingMode::PlainText)
        attachPlainLayout(document.get());
    return document;
}

// Reading stops for the first screen once this much text is in, or after
// firstScreenMs; the rest is read in slices of sliceMs between two turns of
// the event loop, so that the window never waits long for it.
constexpr int firstScreenCharacters = 24 * 1024;
constexpr qint64 firstScreenMs = 40;
constexpr qint64 sliceMs = 20;
// A paragraph longer than this is no dictionary line (see readSlice()).
constexpr int longLine = 64 * 1024;

} // namespace

struct TextView::Private
{
    TextView *q = nullptr;
    QStackedLayout *stack = nullptr;
    PlainEditor *plain = nullptr;
    RichEditor *rich = nullptr;

    // The shown document, and an empty one of the other kind for the hidden
    // editor, so that it holds no old text.
    std::shared_ptr<QTextDocument> shown = emptyDocument(ReadingMode::PlainText);
    std::shared_ptr<QTextDocument> idlePlain = emptyDocument(ReadingMode::PlainText);
    std::shared_ptr<QTextDocument> idleRich = emptyDocument(ReadingMode::RichText);
    bool isRich = false;

    QFont font;
    QColor color;

    // The selection last announced, so that a change that moves both caret
    // and selection is announced once.
    int lastAnchor = 0;
    int lastPosition = 0;
    bool quiet = false;

    // The load under way: its reading, the file's name for messages, and the
    // timer that reads the next slice.
    std::unique_ptr<DocumentReading> reading;
    QString readingName;
    QTimer readingTimer;

    // What the view showed before the load under way, to go back to when its
    // reading fails late. A load that replaces an unfinished one keeps the
    // state from before the first: a half-read text is nothing to go back to.
    struct Shown
    {
        std::shared_ptr<QTextDocument> document;
        bool rich = false;
        int anchor = 0;
        int position = 0;
        int scroll = 0;
    };
    std::optional<Shown> before;

    QTextCursor cursor() const { return isRich ? rich->textCursor() : plain->textCursor(); }

    void setCursor(const QTextCursor &cursor)
    {
        if (isRich)
            rich->setTextCursor(cursor);
        else
            plain->setTextCursor(cursor);
    }

    QAbstractScrollArea *current() const
    {
        return isRich ? static_cast<QAbstractScrollArea *>(rich) : plain;
    }

    void noteSelection()
    {
        if (quiet)
            return;
        const QTextCursor c = cursor();
        if (c.anchor() == lastAnchor && c.position() == lastPosition)
            return;
        lastAnchor = c.anchor();
        lastPosition = c.position();
        emit q->selectionChanged();
    }

    void applyPalette()
    {
        const QColor base = QToolTip::palette().color(QPalette::Active, QPalette::ToolTipBase);
        for (QWidget *editor : {static_cast<QWidget *>(plain), static_cast<QWidget *>(rich)}) {
            QPalette palette = QApplication::palette(editor);
            palette.setColor(QPalette::Base, base);
            if (color.isValid())
                palette.setColor(QPalette::Text, color);
            // The selection stays as visible while the view is not focused
            // (for instance while the find dialog is active).
            for (QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText})
                palette.setColor(QPalette::Inactive, role,
                                 palette.color(QPalette::Active, role));
            editor->setPalette(palette);
        }
    }

    QMimeData *selectionMimeData() const
    {
        const QTextCursor c = cursor();
        return new SelectionMimeData(shown, c.selectionStart(),
                                     c.selectionEnd() - c.selectionStart());
    }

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
    void present(std::shared_ptr<QTextDocument> document, bool richText)
    {
        document->setDefaultFont(font);
        const bool hadFocus = plain->hasFocus() || rich->hasFocus();
        quiet = true;
        if (richText) {
            rich->setDocument(document.get());
            plain->setDocument(idlePlain.get());
        } else {
            attachPlainLayout(document.get());
            plain->setDocument(document.get());
            rich->setDocument(idleRich.get());
        }
        shown = std::move(document);
        isRich = richText;
        QAbstractScrollArea *editor = current();
        stack->setCurrentWidget(editor);
        q->setFocusProxy(editor);
        if (hadFocus)
            editor->setFocus();
        quiet = false;
    }

    // Shows the start of the document with an empty selection, announced.
    void showStart(std::shared_ptr<QTextDocument> document, bool richText)
    {
        present(std::move(document), richText);
        quiet = true;
        setCursor(QTextCursor(shown.get()));
        current()->verticalScrollBar()->setValue(0);
        quiet = false;
        lastAnchor = 0;
        lastPosition = 0;
        emit q->selectionChanged();
    }

    // Reads on until the reading has ended, untilCharacters are in (once its
    // document can be shown) or budgetMs have passed.
    static void readFor(DocumentReading &reading, qint64 budgetMs, qsizetype untilCharacters)
    {
        QElapsedTimer clock;
        clock.start();
        do
            reading.readPieces(1);
        while (reading.state() == DocumentReading::State::Reading
               && reading.document()->characterCount() < untilCharacters
               && clock.elapsed() < budgetMs);
    }

    void readSlice()
    {
        if (!reading)
            return;
        if (reading->document()->lastBlock().length() > longLine) {
            // The shown editor lays out a changed paragraph whole after every
            // slice: a line of megabytes would cost that many times over. It
            // is read to its end (or the file's) as one change instead.
            QTextCursor batch(reading->document().get());
            batch.beginEditBlock();
            while (reading->state() == DocumentReading::State::Reading
                   && reading->document().get() == batch.document()
                   && batch.document()->lastBlock().length() > longLine)
                reading->readPieces(1);
            batch.endEditBlock();
        } else {
            readFor(*reading, sliceMs, std::numeric_limits<qsizetype>::max());
        }
        if (reading->state() != DocumentReading::State::Reading) {
            endReading();
            return;
        }
        // A read error turned the reading to the other mode: its new document
        // takes the place of the failed one.
        if (reading->document() != shown)
            showStart(reading->document(), reading->mode() == ReadingMode::RichText);
        readingTimer.start();
    }

    void endReading()
    {
        const std::unique_ptr<DocumentReading> done = std::move(reading);
        const QString name = readingName;
        readingName.clear();
        if (done->state() == DocumentReading::State::Failed) {
            restoreBefore();
            emit q->loadingChanged(false);
            emit q->loadFailed(Messages::failedToLoadStream());
            return;
        }
        if (done->document() != shown)
            showStart(done->document(), done->mode() == ReadingMode::RichText);
        before.reset();
        emit q->loadingChanged(false);
        if (done->truncated())
            emit q->loadCut(QStringLiteral("Файл %1 длиннее, чем вмещает окно (%2 знаков): "
                                               "показано только его начало")
                                .arg(name, QLocale(QLocale::Russian)
                                               .toString(DocumentLoader::capacity)));
    }

    void restoreBefore()
    {
        if (!before)
            return;
        Shown old = std::move(*before);
        before.reset();
        present(old.document, old.rich);
        quiet = true;
        QTextCursor cursor(shown.get());
        cursor.setPosition(old.anchor);
        cursor.setPosition(old.position, QTextCursor::KeepAnchor);
        setCursor(cursor);
        current()->verticalScrollBar()->setValue(old.scroll);
        lastAnchor = old.anchor;
        lastPosition = old.position;
        quiet = false;
    }
};

TextView::TextView(QWidget *parent) : QWidget(parent), d(std::make_unique<Private>())
{
    d->q = this;
    d->font = font();
    d->stack = new QStackedLayout(this);
    d->stack->setContentsMargins(0, 0, 0, 0);
    d->plain = new PlainEditor(this);
    d->rich = new RichEditor(this);
    d->stack->addWidget(d->plain);
    d->stack->addWidget(d->rich);
    d->wire(d->plain);
    d->wire(d->rich);
    d->applyPalette();
    d->shown->setDefaultFont(d->font);
    d->plain->setDocument(d->shown.get());
    d->rich->setDocument(d->idleRich.get());
    d->stack->setCurrentWidget(d->plain);
    setFocusProxy(d->plain);
    setFocusPolicy(Qt::StrongFocus);
    d->readingTimer.setSingleShot(true);
    d->readingTimer.setInterval(0);
    connect(&d->readingTimer, &QTimer::timeout, this, [this] { d->readSlice(); });
}

TextView::~TextView()
{
    // The editors point at documents that d owns: they go first.
    d->quiet = true;
    d->readingTimer.stop();
    delete d->plain;
    delete d->rich;
}

void TextView::load(const QByteArray &path)
{
    const QString name = Cp1251::decode(path);
    load(DocumentLoader::open(path), readingModeFor(name), name);
}

void TextView::load(std::unique_ptr<QIODevice> device, ReadingMode mode, const QString &name)
{
    // The first screen is read before anything in the view changes, so that
    // a file that cannot be read at all leaves the view (and a load still
    // under way) as they were.
    auto reading = std::make_unique<DocumentReading>(std::move(device), mode,
                                                     DocumentLoader::capacity);
    Private::readFor(*reading, firstScreenMs, firstScreenCharacters);
    if (reading->state() == DocumentReading::State::Failed)
        throw Failure(Messages::failedToLoadStream());

    const bool wasLoading = isLoading();
    if (!d->before) {
        const QTextCursor cursor = d->cursor();
        d->before = Private::Shown{d->shown, d->isRich, cursor.anchor(), cursor.position(),
                                   d->current()->verticalScrollBar()->value()};
    }
    d->readingTimer.stop();
    d->reading = std::move(reading);
    d->readingName = name;
    d->showStart(d->reading->document(), d->reading->mode() == ReadingMode::RichText);
    if (!wasLoading)
        emit loadingChanged(true);
    if (d->reading->state() == DocumentReading::State::Reading)
        d->readingTimer.start();
    else
        d->endReading();
}

bool TextView::isLoading() const
{
    return d->reading != nullptr;
}
QFont TextView::viewFont() const
{
    return d->font;
}

void TextView::setViewFont(const QFont &font)
{
    d->font = font;
    d->plain->setFont(font);
    d->rich->setFont(font);
    d->shown->setDefaultFont(font);
}

QColor TextView::viewColor() const
{
    return d->color;
}

void TextView::setViewColor(const QColor &color)
{
    d->color = color;
    d->applyPalette();
}

const QTextDocument *TextView::document() const
{
    return d->shown.get();
}

std::shared_ptr<QTextDocument> TextView::sharedDocument() const
{
    return d->shown;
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
    return SelectionMimeData::plainText(*d->shown, c.selectionStart(),
                                        c.selectionEnd() - c.selectionStart());
}

void TextView::select(qsizetype start, qsizetype length)
{
    const qsizetype last = d->shown->characterCount() - 1;
    const qsizetype from = qBound<qsizetype>(0, start, last);
    const qsizetype to = qBound<qsizetype>(from, from + std::max<qsizetype>(length, 0), last);
    QTextCursor cursor(d->shown.get());
    cursor.setPosition(int(from));
    cursor.setPosition(int(to), QTextCursor::KeepAnchor);
    d->setCursor(cursor);
    if (d->isRich)
        d->rich->ensureCursorVisible();
    else
        d->plain->ensureCursorVisible();
}

void TextView::copySelection() const
{
    if (!d->cursor().hasSelection())
        return;
    QGuiApplication::clipboard()->setMimeData(d->selectionMimeData());
}

QRect TextView::characterRect(qsizetype position) const
{
    const qsizetype last = d->shown->characterCount() - 1;
    QTextCursor cursor(d->shown.get());
    cursor.setPosition(int(qBound<qsizetype>(0, position, last)));
    const QRect local = d->isRich ? d->rich->cursorRect(cursor) : d->plain->cursorRect(cursor);
    return local.translated(d->current()->viewport()->mapToGlobal(QPoint(0, 0)));
}
