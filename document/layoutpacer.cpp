#include "document/layoutpacer.h"

#include <QAbstractEventDispatcher>
#include <QAbstractTextDocumentLayout>
#include <QElapsedTimer>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTimerEvent>

#include <algorithm>

namespace {

constexpr int minStride = 1024;
constexpr int maxStride = 1 << 20;

// A page of -1 pixels, endless to Qt's API, is one of 8,388,608 pixels to its
// layout; it is set anew whenever a view's width changes, and the layout says
// so by asking for an update.
void keepPagesFinite(QTextDocument *document)
{
    const QSizeF page = document->pageSize();
    if (page.height() < 0)
        document->setPageSize(QSizeF(page.width(), LayoutPacer::pageHeight));
}

constexpr char pagesKeptProperty[] = "talvirPagesKept";

} // namespace

bool LayoutPacer::isLaidOut(const QTextBlock &block)
{
    // A hidden block is never laid out; it stands in nobody's way.
    return !block.isVisible() || block.layout()->lineCount() > 0;
}

int LayoutPacer::laidOutBlocks(const QTextDocument &document)
{
    // The layout works from the start on: the laid-out blocks come first.
    int laidOut = 0;
    int notLaidOut = document.blockCount();
    while (laidOut < notLaidOut) {
        const int middle = laidOut + (notLaidOut - laidOut) / 2;
        if (isLaidOut(document.findBlockByNumber(middle)))
            laidOut = middle + 1;
        else
            notLaidOut = middle;
    }
    return laidOut;
}

QAbstractTextDocumentLayout *LayoutPacer::existingLayout(const QTextDocument &document)
{
    // Looked up, not asked for: documentLayout() would make one.
    return document.findChild<QAbstractTextDocumentLayout *>(QString(), Qt::FindDirectChildrenOnly);
}

LayoutPacer::LayoutPacer(QObject *parent) : QObject(parent)
{
    m_turn.setSingleShot(true);
    m_turn.setInterval(turnGapMs);
    connect(&m_turn, &QTimer::timeout, this, [this] {
        if (layOutFor(sliceMs) && isBehind())
            m_turn.start();
    });
}

LayoutPacer::~LayoutPacer() = default;

void LayoutPacer::watch(QTextDocument *document)
{
    if (document == m_document)
        return;
    detach();
    disconnect(m_layoutChanged);
    m_document = document;
    if (!document)
        return;
    // A view gives the document its layout when it first shows it.
    m_layoutChanged = connect(document, &QTextDocument::documentLayoutChanged, this,
                              &LayoutPacer::attach);
    attach();
}

void LayoutPacer::attach()
{
    detach();
    if (!m_document)
        return;
    QAbstractTextDocumentLayout *layout = existingLayout(*m_document);
    if (!layout || !layout->inherits(richLayoutClass))
        return;
    m_layout = layout;
    m_layout->installEventFilter(this);
    // Kept for good, as the filter is: a document let go may be shown again.
    if (!layout->property(pagesKeptProperty).toBool()) {
        layout->setProperty(pagesKeptProperty, true);
        connect(layout, &QAbstractTextDocumentLayout::update, layout,
                [layout] { keepPagesFinite(layout->document()); });
    }
}

// The filter stays on a layout let go: a document no longer shown may live on
// (on the clipboard, or to go back to), and its layout would go on in Qt's
// doubling steps, for nobody to see. Its background layout waits until the
// document is watched again.
void LayoutPacer::detach()
{
    m_turn.stop();
    m_layout = nullptr;
}

bool LayoutPacer::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Timer
        && isBackgroundLayoutTimer(watched, static_cast<QTimerEvent *>(event)->timerId())) {
        if (watched == m_layout && !m_turn.isActive())
            m_turn.start();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

bool LayoutPacer::isBackgroundLayoutTimer(QObject *layout, int timerId)
{
    if (!layout->inherits(richLayoutClass))
        return false;
    const QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance(layout->thread());
    if (!dispatcher)
        return false;
    const QList<QAbstractEventDispatcher::TimerInfo> timers = dispatcher->registeredTimers(layout);
    return std::any_of(timers.begin(), timers.end(), [timerId](const auto &timer) {
        return timer.timerId == timerId && timer.interval == backgroundLayoutIntervalMs;
    });
}

void LayoutPacer::layOutOnce(QTextDocument *document, qreal width, const std::function<void()> &attach)
{
    const QAbstractTextDocumentLayout *layout = existingLayout(*document);
    const bool settled = !layout
        || (layout->inherits(richLayoutClass) && laidOutBlocks(*document) == document->blockCount());
    if (!settled) {
        attach();
        return;
    }
    // Held back, the layout does nothing when the page is set; let go, it
    // lays the document out from the start on the page it has then.
    const bool enabled = document->isLayoutEnabled();
    document->setLayoutEnabled(false);
    attach();
    document->setPageSize(QSizeF(width, pageHeight));
    document->setLayoutEnabled(enabled);
}

bool LayoutPacer::isBehind() const
{
    return m_layout && m_document && laidOutBlocks(*m_document) < m_document->blockCount();
}

bool LayoutPacer::layOutFor(qint64 budgetMs)
{
    if (!m_layout || !m_document)
        return false;
    QElapsedTimer clock;
    clock.start();
    bool movedOn = false;
    int laidOut = laidOutBlocks(*m_document);
    while (laidOut < m_document->blockCount()) {
        const qint64 before = clock.nsecsElapsed();
        const int from = m_document->findBlockByNumber(laidOut).position();
        // The layout lays out in order up to the block asked for.
        const int last = m_document->characterCount() - 1;
        m_layout->blockBoundingRect(m_document->findBlock(std::min(from + m_stride, last)));
        const qint64 tookNs = clock.nsecsElapsed() - before;
        const int now = laidOutBlocks(*m_document);
        if (now == laidOut)
            break;
        movedOn = true;
        laidOut = now;
        if (tookNs * 4 < budgetMs * 1'000'000)
            m_stride = std::min(maxStride, m_stride * 2);
        else if (tookNs > budgetMs * 1'000'000)
            m_stride = std::max(minStride, m_stride / 2);
        if (clock.elapsed() >= budgetMs)
            break;
    }
    return movedOn;
}
