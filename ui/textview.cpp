#include "ui/textview.h"

#include "ui/selectionmimedata.h"
#include "ui/vieweditor_p.h"

#include <QApplication>
#include <QClipboard>
#include <QPlainTextDocumentLayout>
#include <QStackedLayout>
#include <QTextDocument>
#include <QToolTip>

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

// Both kinds of line break that a text document holds become "\n".
QString withLineFeeds(QString text)
{
    for (QChar &c : text) {
        if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator)
            c = u'\n';
    }
    return text;
}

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
                                     c.selectionEnd() - c.selectionStart(),
                                     withLineFeeds(c.selectedText()));
    }

    template <class Editor>
    void wire(Editor *editor)
    {
        QObject::connect(editor, &Editor::cursorPositionChanged, q, [this] { noteSelection(); });
        QObject::connect(editor, &Editor::selectionChanged, q, [this] { noteSelection(); });
        editor->copyRequested = [this] { q->copySelection(); };
        editor->selectionMimeData = [this] { return selectionMimeData(); };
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
}

TextView::~TextView()
{
    // The editors point at documents that d owns: they go first.
    d->quiet = true;
    delete d->plain;
    delete d->rich;
}

void TextView::load(const QByteArray &path)
{
    // Nothing in the view changes until the file has been read.
    show(DocumentLoader::load(path));
}

void TextView::show(LoadedDocument loaded)
{
    const bool rich = loaded.mode == ReadingMode::RichText;
    if (!loaded.document)
        loaded.document = emptyDocument(loaded.mode);
    loaded.document->setDefaultFont(d->font);

    const bool hadFocus = d->plain->hasFocus() || d->rich->hasFocus();
    d->quiet = true;
    if (rich) {
        d->rich->setDocument(loaded.document.get());
        d->plain->setDocument(d->idlePlain.get());
    } else {
        attachPlainLayout(loaded.document.get());
        d->plain->setDocument(loaded.document.get());
        d->rich->setDocument(d->idleRich.get());
    }
    d->shown = std::move(loaded.document);
    d->isRich = rich;
    QAbstractScrollArea *editor = d->current();
    d->stack->setCurrentWidget(editor);
    setFocusProxy(editor);
    if (hadFocus)
        editor->setFocus();

    d->setCursor(QTextCursor(d->shown.get()));
    editor->verticalScrollBar()->setValue(0);
    d->quiet = false;
    d->lastAnchor = 0;
    d->lastPosition = 0;
    emit selectionChanged();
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
    return withLineFeeds(d->cursor().selectedText());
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
