#include "document/viewcontent.h"

#include "common/failure.h"
#include "document/documentloader.h"
#include "document/documentreading.h"
#include "document/documenttext.h"

#include <QElapsedTimer>
#include <QIODevice>
#include <QLocale>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <limits>

namespace {

// Reading stops for the first screen once this much text is in, or after
// firstScreenMs; the rest is read in slices of sliceMs between two turns of
// the event loop.
constexpr int firstScreenCharacters = 24 * 1024;
constexpr qint64 firstScreenMs = 40;
constexpr qint64 sliceMs = 20;
// A paragraph longer than this is no dictionary line (see readSlice()).
constexpr int longLine = 64 * 1024;

// Reads on until the reading has ended, untilCharacters are in or budgetMs
// have passed.
void readFor(DocumentReading &reading, qint64 budgetMs, qsizetype untilCharacters)
{
    QElapsedTimer clock;
    clock.start();
    do
        reading.readPieces(1);
    while (reading.state() == DocumentReading::State::Reading
           && reading.document()->characterCount() < untilCharacters
           && clock.elapsed() < budgetMs);
}

} // namespace

ViewContent::ViewContent(QObject *parent)
    : QObject(parent), m_document(DocumentReading::emptyDocument())
{
    m_sliceTimer.setSingleShot(true);
    m_sliceTimer.setInterval(0);
    connect(&m_sliceTimer, &QTimer::timeout, this, &ViewContent::readSlice);
}

ViewContent::~ViewContent() = default;

void ViewContent::load(std::unique_ptr<QIODevice> device, ReadingMode mode, const QString &name,
                       const Place &current)
{
    auto reading = std::make_unique<DocumentReading>(std::move(device), mode,
                                                     DocumentLoader::capacity);
    readFor(*reading, firstScreenMs, firstScreenCharacters);
    if (reading->state() == DocumentReading::State::Failed)
        throw Failure(Messages::failedToLoadStream());

    const bool wasLoading = isLoading();
    if (!m_before)
        m_before = Shown{m_document, m_mode, current};
    m_sliceTimer.stop();
    m_reading = std::move(reading);
    m_readingName = name;
    show(m_reading->document(), m_reading->mode());
    if (!wasLoading)
        emit loadingChanged(true);
    if (m_reading->state() == DocumentReading::State::Reading)
        m_sliceTimer.start();
    else
        endReading();
}

void ViewContent::finishLoading()
{
    if (!m_reading || m_reading->state() != DocumentReading::State::Reading)
        return;
    while (m_reading->readPieces(16) == DocumentReading::State::Reading) {
    }
    if (m_reading->state() == DocumentReading::State::Finished)
        took(m_reading->document(), m_reading->mode());
    // The load's end and what it reports follow from the event loop, so that
    // no message interrupts whoever wanted the text.
    m_sliceTimer.start();
}

void ViewContent::show(const std::shared_ptr<QTextDocument> &document, ReadingMode mode)
{
    // The document shown until now lives on until the view has let it go.
    const std::shared_ptr<QTextDocument> previous = std::exchange(m_document, document);
    m_mode = mode;
    DocumentTextIndex::of(*m_document);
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
        readFor(*m_reading, sliceMs, std::numeric_limits<qsizetype>::max());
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
    const std::unique_ptr<DocumentReading> done = std::move(m_reading);
    const QString name = std::exchange(m_readingName, QString());
    if (done->state() == DocumentReading::State::Failed) {
        if (m_before) {
            Shown old = std::move(*m_before);
            m_before.reset();
            const std::shared_ptr<QTextDocument> failed = std::exchange(m_document, old.document);
            m_mode = old.mode;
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
        emit loadCut(QStringLiteral("Файл %1 длиннее, чем вмещает окно (%2 знаков): "
                                    "показано только его начало")
                         .arg(name, QLocale(QLocale::Russian).toString(DocumentLoader::capacity)));
}
