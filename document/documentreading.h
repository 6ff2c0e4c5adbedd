#pragma once

#include "document/plaintextencoding.h"
#include "document/readingmode.h"

#include <QByteArray>

#include <memory>

class QIODevice;
class QTextDocument;

// One file turned into a document a piece at a time, so that a view can show
// the first screen while the rest is still being read. The same loop serves
// both readings: the bytes go to the plain-text builder (line ends folded,
// links marked) or to the RTF reader.
//
// When the reading in the first mode fails (not RTF, or a read error), the
// device goes back to where it started and a second reading in the other mode
// begins, into a new document. When that fails too, the reading has failed.
// Text beyond the capacity is dropped, and truncated() says so; so is an RTF
// document's rest where it would grow too tall for a view (tooTall()).
//
// Plain text is read in encoding; a file read from its content as UTF-8 that
// turns out not to be UTF-8 further on is read again from its start, as
// Windows-1251, into a new document (see DetectingTextDecoder).
class DocumentReading
{
public:
    enum class State { Reading, Finished, Failed };

    // Files are read in pieces of this size, never whole.
    static constexpr qint64 pieceSize = 64 * 1024;

    // A new empty document as every reading builds one: no undo history, no
    // layout (a view attaches its own).
    static std::shared_ptr<QTextDocument> emptyDocument();

    // Reads device from its current position; owns it and closes it when done.
    DocumentReading(std::unique_ptr<QIODevice> device, ReadingMode mode, qsizetype capacity,
                    PlainTextEncoding encoding = PlainTextEncoding::FromContent);
    // The same on a device that the caller keeps.
    DocumentReading(QIODevice &device, ReadingMode mode, qsizetype capacity,
                    PlainTextEncoding encoding = PlainTextEncoding::FromContent);
    ~DocumentReading();
    DocumentReading(const DocumentReading &) = delete;
    DocumentReading &operator=(const DocumentReading &) = delete;

    // Reads up to count more pieces. The document's changes of one call reach
    // a view attached to it as one change.
    State readPieces(int count);
    // The same for up to bytes more of the file, in pieces of at most pieceSize.
    State read(qint64 bytes);
    State state() const { return m_state; }
    // How many bytes the readings have taken from the device so far, the
    // second reading's counted on from the first's.
    qint64 bytesTaken() const { return m_bytesTaken; }
    // The share of the file the current reading has taken, from 0 to 1; 1
    // once it is over, and for a device whose size is not known.
    double shareTaken() const;

    // The document of the current reading: built without a layout, a new one
    // when the second reading begins. Never null.
    const std::shared_ptr<QTextDocument> &document() const { return m_document; }
    ReadingMode mode() const { return m_mode; }
    bool truncated() const { return m_truncated; }
    // The RTF reader cut the document where it would grow past the view's
    // height (ViewCapacity::height); truncated() too.
    bool tooTall() const { return m_tooTall; }
    // About how tall the rich document read so far is at the narrowest
    // window, in pixels (RtfReader::estimatedHeight); 0 for plain text,
    // which Qt's plain layout counts in lines.
    qreal estimatedHeight() const;

private:
    class Sink;
    class PlainSink;
    class RichSink;

    void begin(ReadingMode mode);
    State readPiece(qint64 size);
    State restartAsWindows1251();
    State fail();
    void end(State state);

    std::unique_ptr<QIODevice> m_owned;
    QIODevice *m_device;
    qint64 m_start;
    qsizetype m_capacity;
    PlainTextEncoding m_encoding;
    ReadingMode m_mode;
    bool m_secondReading = false;
    std::shared_ptr<QTextDocument> m_document;
    std::unique_ptr<Sink> m_sink;
    QByteArray m_piece;
    State m_state = State::Reading;
    bool m_truncated = false;
    bool m_tooTall = false;
    qreal m_estimatedHeight = 0;
    qint64 m_bytesTaken = 0;
};
