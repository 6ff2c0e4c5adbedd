#pragma once

#include "document/layouthold.h"
#include "document/layoutpacer.h"
#include "document/plaintextencoding.h"
#include "document/readingmode.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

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
//
// Whoever needs a part of the text that may not be in yet (a find-next, the
// clipboard, a jump to a hit) asks for it with whenTextThrough(): one wait
// for them all, kept with the content.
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
    // About how tall the shown document is, in pixels, laid out at the
    // narrowest window (ViewCapacity::narrowestTextWidth) at its file's own
    // sizes: the RTF reader's estimate of what it built (RtfReader::
    // estimatedHeight), as far as it is read. 0 for plain text, which Qt's
    // plain layout counts in lines, not pixels. (The zoom goes by the height
    // laid out at the view's own width instead: RichZoom.)
    qreal estimatedHeight() const;
    // The share of the load's file read so far, from 0 to 1; 1 while no
    // load is under way.
    double readShare() const;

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

    // A position past every text: whenTextThrough(wholeText, ...) waits for
    // the file's end.
    static constexpr qsizetype wholeText = std::numeric_limits<qsizetype>::max();

    // The shown document's text (DocumentTextIndex) holds every character
    // before the document position through, and a word that ends at through
    // can no longer go on: the character at through is in too, or the whole
    // file is. Always true while no load is under way.
    bool hasTextThrough(qsizetype through) const;

    // Calls ready (on this object's thread) once hasTextThrough(through):
    // at once, before returning, when it already is; else from the event loop
    // as soon as the reading has brought it in. A load that shows another
    // document drops the waits for the one before (ready is never called for
    // them, whoever waits learns of it from documentShown() or
    // documentRestored()); so does the end of context. A wait for the whole
    // text (another program pasting a selection that runs on to the end of
    // the file) has the rest read slice after slice with the rich layout held
    // back, laid out again, in slices, once it is in. A wait for a position
    // within it leaves the reading at its pace, which keeps the layout up with
    // it: let go, a held layout starts again from the document's start, and
    // showing that position would lay out everything before it at once (1 to
    // 3 s on a rich dictionary of 17 MB).
    void whenTextThrough(qsizetype through, QObject *context, std::function<void()> ready);

    // Someone waits for the whole text: the rich layout is held back meanwhile.
    bool isWholeTextWanted() const { return m_layoutHold.isKept(); }

    // Reads what is left of the file at once, for whoever wants the whole
    // text now; grown() (or documentShown()) comes at once, and the waits
    // are served, the load's end and its report (loadingChanged(), loadCut(),
    // loadFailed()) from the event loop.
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
    // A load's file held more than the capacity, or an RTF file would have
    // grown taller than the view lays out: its beginning is shown.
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
        void noteRead(qint64 bytes, qint64 ns);
    };

    // Someone waits for a part of the text.
    struct Wait
    {
        const QTextDocument *document;
        qsizetype through;
        QPointer<QObject> context;
        std::function<void()> ready;
    };

    static void readFor(DocumentReading &reading, ReadRate &rate, qint64 budgetMs,
                        qsizetype untilCharacters);
    void readSlice();
    void readRestAtOnce();
    void holdLayout(bool held);
    void holdLayoutForWholeText(bool wanted);
    void endReading();
    void show(const std::shared_ptr<QTextDocument> &document, ReadingMode mode);
    void announceWhatWasRead(const std::shared_ptr<QTextDocument> &document, ReadingMode mode);
    void serveWaits();
    void dropWaitsOfOtherDocuments();
    bool wantsWholeText() const;

    std::shared_ptr<QTextDocument> m_document;
    ReadingMode m_mode = ReadingMode::PlainText;
    // The estimate of the shown document once its reading ended.
    qreal m_estimatedHeight = 0;

    // The load under way, the file's name for messages, and the timer that
    // reads its next slice.
    std::unique_ptr<DocumentReading> m_reading;
    QString m_readingName;
    QTimer m_sliceTimer;
    ReadRate m_readRate;
    // Lays the shown document out in the background in short slices, unless
    // its layout is held back while the rest of it is read.
    LayoutPacer m_pacer;
    LayoutHold m_layoutHold{m_pacer};
    // In the order they were asked for.
    std::vector<Wait> m_waits;

    // What was shown before the load under way.
    struct Shown
    {
        std::shared_ptr<QTextDocument> document;
        ReadingMode mode = ReadingMode::PlainText;
        Place place;
        qreal estimatedHeight = 0;
    };
    std::optional<Shown> m_before;
};
