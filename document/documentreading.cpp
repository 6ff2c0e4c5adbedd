#include "document/documentreading.h"

#include "document/plaintextbuilder.h"
#include "document/plaintextdecoders.h"
#include "document/rtf/rtfreader.h"

#include <QIODevice>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace {

// A read that ends inside a table part goes on in pieces of runOnPiece bytes
// until the part ends, or runOnBytes more were read.
constexpr qint64 runOnPiece = 512;
constexpr qint64 runOnBytes = 256 * 1024;

} // namespace

// Where the bytes of one reading go.
class DocumentReading::Sink
{
public:
    virtual ~Sink() = default;
    // False when the data cannot be read in this mode.
    virtual bool add(QByteArrayView bytes) = 0;
    virtual bool finish() = 0;
    // The capacity is reached: no more bytes are wanted.
    virtual bool full() const = 0;
    virtual bool truncated() const = 0;
    // The bytes so far end inside a table part (see RtfReader::midTable()).
    virtual bool midTable() const { return false; }
    // The bytes must be read again from the start in Windows-1251.
    virtual bool wantsRestart() const { return false; }
    virtual bool tooTall() const { return false; }
    virtual qreal estimatedHeight() const { return 0; }
};

class DocumentReading::PlainSink final : public Sink
{
public:
    PlainSink(QTextDocument *document, qsizetype capacity, PlainTextEncoding encoding)
        : m_builder(document, capacity), m_decoder(PlainTextDecoders::create(encoding))
    {
    }

    bool add(QByteArrayView bytes) override
    {
        m_text.clear();
        m_decoder->feed(bytes, m_text);
        m_builder.add(m_text);
        return true;
    }
    bool finish() override
    {
        m_text.clear();
        m_decoder->finish(m_text);
        m_builder.add(m_text);
        m_builder.finish();
        return true;
    }
    bool full() const override { return m_builder.truncated(); }
    bool truncated() const override { return m_builder.truncated(); }
    bool wantsRestart() const override { return m_decoder->wantsRestart(); }

private:
    PlainTextBuilder m_builder;
    std::unique_ptr<PlainTextDecoder> m_decoder;
    QString m_text;
};

class DocumentReading::RichSink final : public Sink
{
public:
    RichSink(QTextDocument *document, qsizetype capacity)
        : m_document(document), m_reader(document), m_capacity(capacity)
    {
    }

    bool add(QByteArrayView bytes) override { return m_reader.addData(bytes); }
    bool finish() override
    {
        if (!m_reader.finish())
            return false;
        // The text ends at the capacity, or before the first paragraph past the budget.
        qsizetype end = std::min(length(), m_capacity);
        if (m_document->blockCount() > maxParagraphs)
            end = std::min<qsizetype>(end, m_document->findBlockByNumber(maxParagraphs).position() - 1);
        m_truncated = end < length();
        if (m_truncated) {
            QTextCursor cursor(m_document);
            cursor.setPosition(int(end));
            cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
            cursor.removeSelectedText();
        }
        return true;
    }
    // The RTF reader's own bound on paragraphs and cells cuts the text too.
    bool full() const override
    {
        return length() > m_capacity || m_document->blockCount() > maxParagraphs || m_reader.truncated();
    }
    bool truncated() const override { return m_truncated || m_reader.truncated(); }
    bool midTable() const override { return m_reader.midTable(); }
    bool tooTall() const override { return m_reader.tooTall(); }
    qreal estimatedHeight() const override { return m_reader.estimatedHeight(); }

private:
    // A paragraph costs some hundred bytes in the document and as much again
    // in the layout, whatever it holds: a file of empty paragraphs ("\par"
    // after "\par") could take gigabytes long before the capacity is reached.
    static constexpr int maxParagraphs = 1'000'000;

    // characterCount() counts the document's closing paragraph mark too.
    qsizetype length() const { return m_document->characterCount() - 1; }

    QTextDocument *m_document;
    RtfReader m_reader;
    qsizetype m_capacity;
    bool m_truncated = false;
};

DocumentReading::DocumentReading(std::unique_ptr<QIODevice> device, ReadingMode mode,
                                 qsizetype capacity, PlainTextEncoding encoding)
    : DocumentReading(*device, mode, capacity, encoding)
{
    m_owned = std::move(device);
}

DocumentReading::DocumentReading(QIODevice &device, ReadingMode mode, qsizetype capacity,
                                 PlainTextEncoding encoding)
    : m_device(&device), m_start(device.pos()), m_capacity(capacity), m_encoding(encoding),
      m_piece(pieceSize, Qt::Uninitialized)
{
    begin(mode);
}

DocumentReading::~DocumentReading() = default;

std::shared_ptr<QTextDocument> DocumentReading::emptyDocument()
{
    auto document = std::make_shared<QTextDocument>();
    document->setUndoRedoEnabled(false);
    return document;
}

void DocumentReading::begin(ReadingMode mode)
{
    m_mode = mode;
    m_sink.reset();
    m_document = emptyDocument();
    if (mode == ReadingMode::PlainText)
        m_sink = std::make_unique<PlainSink>(m_document.get(), m_capacity, m_encoding);
    else
        m_sink = std::make_unique<RichSink>(m_document.get(), m_capacity);
}

double DocumentReading::shareTaken() const
{
    if (m_state != State::Reading || m_device->isSequential())
        return 1;
    const qint64 size = m_device->size() - m_start;
    if (size <= 0)
        return 1;
    return std::clamp(double(m_device->pos() - m_start) / double(size), 0.0, 1.0);
}

DocumentReading::State DocumentReading::readPieces(int count)
{
    return read(count * pieceSize);
}

DocumentReading::State DocumentReading::read(qint64 bytes)
{
    if (m_state != State::Reading)
        return m_state;
    const std::shared_ptr<QTextDocument> document = m_document;
    QTextCursor batch(document.get());
    batch.beginEditBlock();
    for (; bytes > 0 && m_state == State::Reading; bytes -= pieceSize)
        readPiece(std::min(bytes, pieceSize));
    // A view lays out a table part whole after each change to it: a read ends
    // between parts (or after runOnBytes more, for a part that does not end).
    for (qint64 more = 0; m_state == State::Reading && m_sink->midTable() && more < runOnBytes;
         more += runOnPiece)
        readPiece(runOnPiece);
    batch.endEditBlock();
    return m_state;
}

DocumentReading::State DocumentReading::readPiece(qint64 size)
{
    const qint64 n = m_sink->full() ? 0 : m_device->read(m_piece.data(), size);
    if (n < 0)
        return fail();
    m_bytesTaken += n;
    if (n > 0) {
        if (!m_sink->add(QByteArrayView(m_piece.constData(), n)))
            return fail();
        return m_sink->wantsRestart() ? restartAsWindows1251() : m_state;
    }
    if (!m_sink->finish())
        return fail();
    if (m_sink->wantsRestart())
        return restartAsWindows1251();
    m_truncated = m_sink->truncated();
    m_tooTall = m_sink->tooTall();
    end(State::Finished);
    return m_state;
}

DocumentReading::State DocumentReading::restartAsWindows1251()
{
    if (!m_device->seek(m_start))
        return fail();
    m_encoding = PlainTextEncoding::Windows1251;
    begin(ReadingMode::PlainText);
    return m_state;
}

DocumentReading::State DocumentReading::fail()
{
    if (!m_secondReading && m_device->seek(m_start)) {
        m_secondReading = true;
        begin(otherMode(m_mode));
        return m_state;
    }
    end(State::Failed);
    return m_state;
}

qreal DocumentReading::estimatedHeight() const
{
    return m_sink ? m_sink->estimatedHeight() : m_estimatedHeight;
}

void DocumentReading::end(State state)
{
    m_estimatedHeight = m_sink && state == State::Finished ? m_sink->estimatedHeight() : 0;
    m_state = state;
    m_sink.reset();
    m_piece = QByteArray();
    if (m_owned)
        m_owned->close();
}
