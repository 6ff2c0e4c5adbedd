#include "document/viewcontent.h"

#include "common/failure.h"
#include "document/documentloader.h"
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

void ViewContent::ReadRate::took(qint64 bytes, qint64 ns)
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
    rate.took(done, clock.nsecsElapsed());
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
                                                     DocumentLoader::capacity, encoding);
    ReadRate readRate;
    readFor(*reading, readRate, firstScreenMs, firstScreenCharacters);
    if (reading->state() == DocumentReading::State::Failed)
        throw Failure(Messages::failedToLoadStream());

    // Whoever waits for the rest of the file being replaced gets it whole.
    if (m_hurried)
        readRestAtOnce();
    const bool wasLoading = isLoading();
    if (!m_before)
        m_before = Shown{m_document, m_mode, current};
    m_sliceTimer.stop();
    m_reading = std::move(reading);
    // The first screen was read with no view attached: what a read costs with
    // one is yet to be seen.
    m_readRate = ReadRate();
    m_readingName = name;
    show(m_reading->document(), m_reading->mode());
    stopHurrying();
    if (!wasLoading)
        emit loadingChanged(true);
    if (m_reading->state() == DocumentReading::State::Reading)
        m_sliceTimer.start();
    else
        endReading();
}

void ViewContent::hurry()
{
    if (!m_reading || m_reading->state() != DocumentReading::State::Reading || m_hurried)
        return;
    m_hurried = true;
    holdLayout(true);
    m_sliceTimer.start();
}

// Nobody waits any more: a held layout is let go.
void ViewContent::stopHurrying()
{
    m_hurried = false;
    holdLayout(false);
}

void ViewContent::finishLoading()
{
    if (!m_reading || m_reading->state() != DocumentReading::State::Reading)
        return;
    readRestAtOnce();
    if (m_reading->state() == DocumentReading::State::Finished)
        took(m_reading->document(), m_reading->mode());
    // The load's end and what it reports follow from the event loop, so that
    // no message interrupts whoever wanted the text.
    m_sliceTimer.start();
}

void ViewContent::readRestAtOnce()
{
    holdLayout(true);
    const auto layOutAgain = qScopeGuard([this] {
        if (!m_hurried)
            holdLayout(false);
    });
    while (m_reading->readPieces(16) == DocumentReading::State::Reading) {
    }
}

// A view's rich-text layout lays out every piece as it comes: for a dictionary
// of tables that is many times the reading. While it is held back, the
// document is only read; let go, it is laid out again from the event loop (see
// LayoutPacer). The plain-text layout lays out only what is shown and is never
// held.
void ViewContent::holdLayout(bool held)
{
    const std::shared_ptr<QTextDocument> wanted =
        held && m_reading && m_reading->mode() == ReadingMode::RichText ? m_reading->document()
                                                                        : nullptr;
    if (wanted == m_heldLayout)
        return;
    if (m_heldLayout) {
        m_heldBatch.endEditBlock();
        m_heldBatch = QTextCursor();
        // A document no longer shown is laid out by nobody: it stays as it is.
        if (m_heldLayout == m_document) {
            m_pacer.watch(m_document.get());
            m_heldLayout->setLayoutEnabled(true);
        }
    }
    m_heldLayout = wanted;
    if (m_heldLayout) {
        m_heldLayout->setLayoutEnabled(false);
        // Every change to a document of tables costs Qt a pass over all of
        // it: what is read meanwhile becomes one change.
        m_heldBatch = QTextCursor(m_heldLayout.get());
        m_heldBatch.beginEditBlock();
        // Nor does the pacer lay out what is held back.
        if (m_heldLayout == m_document)
            m_pacer.watch(nullptr);
    }
}

void ViewContent::show(const std::shared_ptr<QTextDocument> &document, ReadingMode mode)
{
    // The document shown until now lives on until the view has let it go.
    const std::shared_ptr<QTextDocument> previous = std::exchange(m_document, document);
    m_mode = mode;
    DocumentTextIndex::of(*m_document);
    m_pacer.watch(m_document == m_heldLayout ? nullptr : m_document.get());
    emit documentShown(m_document, m_mode);
}

void ViewContent::took(const std::shared_ptr<QTextDocument> &document, ReadingMode mode)
{
    // A read error turned the reading to the other mode: its new document
    // takes the place of the failed one.
    if (document != m_document) {
        show(document, mode);
        return;
    }
    DocumentTextIndex::of(*m_document);
    emit grown();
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
    if (m_hurried)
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
    took(m_reading->document(), m_reading->mode());
    if (m_reading->state() == DocumentReading::State::Finished)
        endReading();
    else
        m_sliceTimer.start();
}

void ViewContent::endReading()
{
    stopHurrying();
    const std::unique_ptr<DocumentReading> done = std::move(m_reading);
    const QString name = std::exchange(m_readingName, QString());
    if (done->state() == DocumentReading::State::Failed) {
        if (m_before) {
            Shown old = std::move(*m_before);
            m_before.reset();
            const std::shared_ptr<QTextDocument> failed = std::exchange(m_document, old.document);
            m_mode = old.mode;
            m_pacer.watch(m_document.get());
            emit documentRestored(m_document, m_mode, old.place);
        }
        emit loadingChanged(false);
        emit loadFailed(Messages::failedToLoadStream());
        return;
    }
    if (done->document() != m_document)
        show(done->document(), done->mode());
    m_before.reset();
    emit loadingChanged(false);
    if (done->truncated())
        emit loadCut(Messages::fileCut(name, DocumentLoader::capacity));
}
