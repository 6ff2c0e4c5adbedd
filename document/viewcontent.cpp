#include "document/viewcontent.h"

#include "common/failure.h"
#include "common/viewcapacity.h"
#include "document/documentreading.h"
#include "document/documenttext.h"

#include <QElapsedTimer>
#include <QIODevice>
#include <QScopeGuard>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <limits>

namespace {

// Reading stops for the first screen once this much text is in, or after
// firstScreenMs; the rest is read in slices of sliceMs between two turns of
// the event loop.
constexpr int firstScreenCharacters = 24 * 1024;
constexpr qint64 firstScreenMs = 40;
constexpr qint64 sliceMs = 20;
// A slice reads what its time allows, its layout by a view included: how much
// follows from what the slices before it cost. What one slice reads is one
// change to the document, since each change costs a view some work whatever
// its size (all the more, the more tables the document holds: Qt passes over
// the whole document after each change that adds one).
constexpr qint64 smallestRead = 1024;
constexpr qint64 largestRead = 2 * 1024 * 1024;
// Part of what a change costs does not shrink with it: on a document of tables
// Qt's pass takes 15-20 ms at 17 MB, and slices of 20 ms would be little else
// (2,000 tables loaded in 10 s against 4 s for a bare QTextEdit). A slice
// lasts this many times what the last change cost, up to longestSliceMs.
constexpr double sliceToChange = 2.5;
constexpr qint64 longestSliceMs = 40;
// A paragraph longer than this is no dictionary line (see readSlice()).
constexpr int longLine = 64 * 1024;

} // namespace

qint64 ViewContent::ReadRate::bytesFor(qint64 ms) const
{
    return std::clamp(qint64(bytesPerMs * double(ms)), smallestRead, largestRead);
}

qint64 ViewContent::ReadRate::sliceFor(qint64 ms) const
{
    return std::clamp(qint64(changeMs * sliceToChange), ms, longestSliceMs);
}

void ViewContent::ReadRate::noteRead(qint64 bytes, qint64 ns)
{
    // A view lays out what a read added when the read ends: a piece of table
    // rows costs many times what a piece of dictionary lines does.
    const double measured = double(bytes) * 1e6 / double(std::max<qint64>(ns, 1000));
    bytesPerMs = (bytesPerMs + measured) / 2;
}

void ViewContent::readFor(DocumentReading &reading, ReadRate &rate, qint64 budgetMs,
                          qsizetype untilCharacters)
{
    QElapsedTimer clock;
    clock.start();
    const qint64 wanted = rate.bytesFor(budgetMs);
    const qint64 start = reading.bytesTaken();
    qint64 done = 0;
    {
        QTextCursor change(reading.document().get());
        change.beginEditBlock();
        do {
            reading.read(std::min(wanted - done, DocumentReading::pieceSize));
            done = reading.bytesTaken() - start;
        } while (reading.state() == DocumentReading::State::Reading && done < wanted
                 && reading.document()->characterCount() < untilCharacters
                 && clock.elapsed() < budgetMs);
        const qint64 read = clock.nsecsElapsed();
        change.endEditBlock();
        rate.changeMs = double(clock.nsecsElapsed() - read) / 1e6;
    }
    rate.noteRead(done, clock.nsecsElapsed());
}

ViewContent::ViewContent(QObject *parent)
    : QObject(parent), m_document(DocumentReading::emptyDocument())
{
    m_sliceTimer.setSingleShot(true);
    m_sliceTimer.setInterval(0);
    connect(&m_sliceTimer, &QTimer::timeout, this, &ViewContent::readSlice);
}

ViewContent::~ViewContent() = default;

void ViewContent::load(std::unique_ptr<QIODevice> device, ReadingMode mode, const QString &name,
                       const Place &current, PlainTextEncoding encoding)
{
    auto reading = std::make_unique<DocumentReading>(std::move(device), mode,
                                                     ViewCapacity::characters, encoding);
    ReadRate readRate;
    readFor(*reading, readRate, firstScreenMs, firstScreenCharacters);
    if (reading->state() == DocumentReading::State::Failed)
        throw Failure(Messages::failedToLoadStream());

    // Whoever waits for the whole of the file being replaced gets it whole
    // (a snapshot on the clipboard), though no longer from this content.
    if (wantsWholeText())
        readRestAtOnce();
    const bool wasLoading = isLoading();
    if (!m_before)
        m_before = Shown{m_document, m_mode, current, estimatedHeight()};
    m_sliceTimer.stop();
    m_reading = std::move(reading);
    // The first screen was read with no view attached: what a read costs with
    // one is yet to be seen.
    m_readRate = ReadRate();
    m_readingName = name;
    show(m_reading->document(), m_reading->mode());
    holdLayoutForWholeText(false);
    if (!wasLoading)
        emit loadingChanged(true);
    if (m_reading->state() == DocumentReading::State::Reading)
        m_sliceTimer.start();
    else
        endReading();
}

double ViewContent::readShare() const
{
    return m_reading ? m_reading->shareTaken() : 1;
}

bool ViewContent::hasTextThrough(qsizetype through) const
{
    if (!m_reading)
        return true;
    // The reading turned to the other mode: its document is yet to be shown.
    if (through == wholeText || m_reading->document() != m_document)
        return false;
    const DocumentTextIndex &index = DocumentTextIndex::of(*m_document);
    // The text's character at through or the first one after it (positions
    // that stand for nothing of the text, such as the break before a line's
    // next piece, are skipped).
    return through < 0 || index.textIndex(through) < index.text().size();
}

void ViewContent::whenTextThrough(qsizetype through, QObject *context, std::function<void()> ready)
{
    if (hasTextThrough(through)) {
        ready();
        return;
    }
    m_waits.push_back({m_document.get(), through, context, std::move(ready)});
    if (through == wholeText)
        holdLayoutForWholeText(true);
}

bool ViewContent::wantsWholeText() const
{
    return std::any_of(m_waits.begin(), m_waits.end(), [this](const Wait &wait) {
        return wait.through == wholeText && wait.context && wait.document == m_document.get();
    });
}

// Calls the waits whose text is in, in the order they were asked for, and
// drops those of a document no longer shown and of a context gone. A wait may
// ask for another, or load another file.
void ViewContent::serveWaits()
{
    std::vector<Wait> ready;
    std::vector<Wait> waiting;
    for (Wait &wait : m_waits) {
        if (!wait.context || wait.document != m_document.get())
            continue;
        (hasTextThrough(wait.through) ? ready : waiting).push_back(std::move(wait));
    }
    m_waits = std::move(waiting);
    if (!wantsWholeText())
        holdLayoutForWholeText(false);
    for (Wait &wait : ready)
        if (wait.context && wait.document == m_document.get())
            wait.ready();
}

void ViewContent::dropWaitsOfOtherDocuments()
{
    std::erase_if(m_waits, [this](const Wait &wait) { return wait.document != m_document.get(); });
}

// Someone waits for the whole text, or nobody does any more: the rest is read
// slice after slice from the event loop with the layout held back, or a held
// layout is let go.
void ViewContent::holdLayoutForWholeText(bool wanted)
{
    if (wanted && (!m_reading || m_reading->state() != DocumentReading::State::Reading))
        return;
    if (wanted == m_layoutHold.isKept())
        return;
    m_layoutHold.keep(wanted);
    holdLayout(wanted);
    if (wanted)
        m_sliceTimer.start();
}

void ViewContent::finishLoading()
{
    if (!m_reading || m_reading->state() != DocumentReading::State::Reading)
        return;
    readRestAtOnce();
    if (m_reading->state() == DocumentReading::State::Finished)
        announceWhatWasRead(m_reading->document(), m_reading->mode());
    // The load's end and what it reports follow from the event loop, so that
    // no message interrupts whoever wanted the text.
    m_sliceTimer.start();
}

void ViewContent::readRestAtOnce()
{
    holdLayout(true);
    const auto layOutAgain = qScopeGuard([this] {
        if (!m_layoutHold.isKept())
            holdLayout(false);
    });
    while (m_reading->readPieces(16) == DocumentReading::State::Reading) {
    }
}

// Only a rich document's layout is held back (see LayoutHold).
void ViewContent::holdLayout(bool held)
{
    if (held && m_reading && m_reading->mode() == ReadingMode::RichText)
        m_layoutHold.hold(m_reading->document(), m_document.get());
    else
        m_layoutHold.letGo(m_document.get());
}

void ViewContent::show(const std::shared_ptr<QTextDocument> &document, ReadingMode mode)
{
    // The document shown until now lives on until the view has let it go.
    const std::shared_ptr<QTextDocument> previous = std::exchange(m_document, document);
    m_mode = mode;
    m_estimatedHeight = 0; // until its reading ends, the reading's
    dropWaitsOfOtherDocuments();
    DocumentTextIndex::of(*m_document);
    m_pacer.watch(m_document == m_layoutHold.held() ? nullptr : m_document.get());
    emit documentShown(m_document, m_mode);
}

// Shows what a read brought in: grown(), or the other reading's document.
void ViewContent::announceWhatWasRead(const std::shared_ptr<QTextDocument> &document,
                                      ReadingMode mode)
{
    // A read error turned the reading to the other mode: its new document
    // takes the place of the failed one.
    if (document != m_document) {
        show(document, mode);
        return;
    }
    DocumentTextIndex::of(*m_document);
    emit grown();
    serveWaits();
}

void ViewContent::readSlice()
{
    if (!m_reading)
        return;
    if (m_reading->state() != DocumentReading::State::Reading) {
        endReading();
        return;
    }
    // What was read must be laid out before more is added: a view lays out
    // everything up to an addition at once. After a change of width or font,
    // that is the whole document.
    if (m_layoutHold.isKept())
        holdLayout(true); // the second reading's document, if the first failed
    else if (m_pacer.isBehind() && m_pacer.layOutFor(sliceMs)) {
        m_sliceTimer.start();
        return;
    }
    if (m_reading->document()->lastBlock().length() > longLine) {
        // A view lays out a changed paragraph whole after every slice: a line
        // of megabytes would cost that many times over. It is read to its end
        // (or the file's) as one change instead.
        QTextCursor batch(m_reading->document().get());
        batch.beginEditBlock();
        while (m_reading->state() == DocumentReading::State::Reading
               && m_reading->document().get() == batch.document()
               && batch.document()->lastBlock().length() > longLine)
            m_reading->readPieces(1);
        batch.endEditBlock();
    } else {
        readFor(*m_reading, m_readRate, m_readRate.sliceFor(sliceMs),
                std::numeric_limits<qsizetype>::max());
    }
    if (m_reading->state() == DocumentReading::State::Failed) {
        endReading();
        return;
    }
    announceWhatWasRead(m_reading->document(), m_reading->mode());
    if (!m_reading)
        return; // a wait loaded another file, which read to its end at once
    if (m_reading->state() == DocumentReading::State::Finished)
        endReading();
    else
        m_sliceTimer.start();
}

void ViewContent::endReading()
{
    holdLayoutForWholeText(false);
    const std::unique_ptr<DocumentReading> done = std::move(m_reading);
    const QString name = std::exchange(m_readingName, QString());
    if (done->state() == DocumentReading::State::Failed) {
        if (m_before) {
            Shown old = std::move(*m_before);
            m_before.reset();
            const std::shared_ptr<QTextDocument> failed = std::exchange(m_document, old.document);
            m_mode = old.mode;
            m_estimatedHeight = old.estimatedHeight;
            dropWaitsOfOtherDocuments();
            m_pacer.watch(m_document.get());
            emit documentRestored(m_document, m_mode, old.place);
        }
        emit loadingChanged(false);
        emit loadFailed(Messages::failedToLoadStream());
        return;
    }
    if (done->document() != m_document)
        show(done->document(), done->mode());
    m_estimatedHeight = done->estimatedHeight();
    m_before.reset();
    emit loadingChanged(false);
    // The whole file is in.
    const QTextDocument *read = m_document.get();
    serveWaits();
    if (m_document.get() != read)
        return; // a wait loaded another file
    if (done->tooTall())
        emit loadCut(Messages::fileTooTall(name, qsizetype(ViewCapacity::height)));
    else if (done->truncated())
        emit loadCut(Messages::fileCut(name, ViewCapacity::characters));
}

qreal ViewContent::estimatedHeight() const
{
    // The reading under way builds the shown document.
    if (m_reading && m_reading->document() == m_document)
        return m_reading->estimatedHeight();
    return m_estimatedHeight;
}
