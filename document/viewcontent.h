#pragma once

#include "document/layoutpacer.h"
#include "document/plaintextdecoder.h"
#include "document/readingmode.h"

#include <QObject>
#include <QString>
#include <QTextCursor>
#include <QTimer>

#include <memory>
#include <optional>

class DocumentReading;
class QIODevice;
class QTextDocument;

// What a view shows: one document, which a load replaces. A load reads its
// file a piece at a time: load() returns once the first screen is in, and the
// rest follows from the event loop in slices of a few milliseconds, so that the
// window never waits long for it. A view presents the documents this hands it
// and tells it where it stands; it needs no editor to be tested.
//
// A load that fails late (a read error after load() returned, in both readings)
// hands back what was shown before it, at the same selection and scroll. A
// load that replaces one still under way goes back, on failure, to what was
// shown before the first: a half-read text is nothing to go back to.
class ViewContent : public QObject
{
    Q_OBJECT

public:
    // Where a view stands in its document: the selection's anchor and caret
    // (cursor positions) and the vertical scroll bar's value.
    struct Place
    {
        int anchor = 0;
        int position = 0;
        int scroll = 0;
        friend bool operator==(const Place &, const Place &) = default;
    };

    explicit ViewContent(QObject *parent = nullptr);
    ~ViewContent() override;

    // The shown document, never null: empty and plain at start.
    const std::shared_ptr<QTextDocument> &document() const { return m_document; }
    // How the shown document was read.
    ReadingMode mode() const { return m_mode; }
    // A load's file is still being read.
    bool isLoading() const { return m_reading != nullptr; }

    // Replaces the shown document with the file on device, read in mode (the
    // other mode when that fails); name stands for the file in messages, and
    // current is where the view stands now. The first screen is read before
    // anything changes: when the file cannot be read from its first pieces,
    // this throws Failure ("Failed to Load Stream") and the shown document and
    // a load under way stay as they were.
    // Plain text is read in encoding: from the file's content, or, for the
    // program's own files, Windows-1251.
    void load(std::unique_ptr<QIODevice> device, ReadingMode mode, const QString &name,
              const Place &current, PlainTextEncoding encoding = PlainTextEncoding::FromContent);

    // Someone wants the whole text soon (another program pasting a selection
    // that runs on to the end of the file): the rest is read slice after slice
    // from the event loop with the layout held back, and laid out again, in
    // slices, once it is in. loadingChanged(false) tells when it is in.
    void hurry();
    bool isHurried() const { return m_hurried; }

    // Reads what is left of the file at once, for whoever wants the whole
    // text now; grown() (or documentShown()) comes at once, the load's end and
    // its report (loadingChanged(), loadCut(), loadFailed()) from the event loop.
    void finishLoading();

signals:
    // Show document from its start, with an empty selection: a load's first
    // screen, or the second reading's when the first reading failed.
    void documentShown(const std::shared_ptr<QTextDocument> &document, ReadingMode mode);
    // Show document again at place: a late failure put back what was shown.
    void documentRestored(const std::shared_ptr<QTextDocument> &document, ReadingMode mode,
                          const ViewContent::Place &place);
    // More of the file is in the shown document (and in its text index,
    // DocumentTextIndex::of()).
    void grown();
    // A load's reading began or ended.
    void loadingChanged(bool loading);
    // The reading of a load failed after load() had returned; message is the
    // failure's text. documentRestored() came first.
    void loadFailed(const QString &message);
    // A load's file held more than the capacity: its beginning is shown.
    void loadCut(const QString &message);

private:
    // How many bytes a read of some milliseconds takes, going by the reads
    // before it.
    struct ReadRate
    {
        double bytesPerMs = 1024;
        // What the last change to the document cost a view, once read.
        double changeMs = 0;
        qint64 bytesFor(qint64 ms) const;
        // How long a slice of at least ms should read, going by changeMs.
        qint64 sliceFor(qint64 ms) const;
        void took(qint64 bytes, qint64 ns);
    };

    static void readFor(DocumentReading &reading, ReadRate &rate, qint64 budgetMs,
                        qsizetype untilCharacters);
    void readSlice();
    void readRestAtOnce();
    void holdLayout(bool held);
    void stopHurrying();
    void endReading();
    void show(const std::shared_ptr<QTextDocument> &document, ReadingMode mode);
    void took(const std::shared_ptr<QTextDocument> &document, ReadingMode mode);

    std::shared_ptr<QTextDocument> m_document;
    ReadingMode m_mode = ReadingMode::PlainText;

    // The load under way, the file's name for messages, and the timer that
    // reads its next slice.
    std::unique_ptr<DocumentReading> m_reading;
    QString m_readingName;
    QTimer m_sliceTimer;
    ReadRate m_readRate;
    // Someone waits for the rest of the file: see hurry().
    bool m_hurried = false;
    // The document whose layout is held back meanwhile.
    std::shared_ptr<QTextDocument> m_heldLayout;
    QTextCursor m_heldBatch;
    // Lays the shown document out in the background in short slices.
    LayoutPacer m_pacer;

    // What was shown before the load under way.
    struct Shown
    {
        std::shared_ptr<QTextDocument> document;
        ReadingMode mode = ReadingMode::PlainText;
        Place place;
    };
    std::optional<Shown> m_before;
};
