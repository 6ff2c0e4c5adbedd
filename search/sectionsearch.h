#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

#include <memory>

// One section of the catalogue: its name and its file's path as files.txt
// holds it (Windows-1251 bytes, used as the view's load uses them).
struct SearchSection
{
    QString name;
    QByteArray path;
};

// What to look for, with the find dialog's rules (document/textsearch): any
// case unless caseSensitive (Ё/ё and Latin fold too), whole words only when
// wholeWord; with lineStart, only a match that starts a line of the text
// (a headword).
struct SearchQuery
{
    QString text;
    bool caseSensitive = false;
    bool wholeWord = false;
    bool lineStart = false;
};

// One match. position and length are in the section's document, the
// positions the view's select() takes, so select(position, length) selects
// the match once the view shows that section.
struct SearchHit
{
    int section = 0;          // index into the sections given to start()
    qsizetype position = 0;
    qsizetype length = 0;
    int line = 0;             // 1-based: a line of the text as copy gives it
                              // (a table row is one line, a long line shown
                              // in pieces is one line)
    QString lineText;         // that line, cut around the match when it is long
    qsizetype matchInLine = 0; // where the match starts in lineText
};

// The search across sections. It reads the files itself, off the calling
// thread, into the same one text the view shows (the same readings, the same
// capacity), and keeps the texts between searches: a file whose size or
// modification time changed is read again at the next search, one that did
// not is not. Nothing is written to disk.
//
// Everything it reports comes from the event loop of the thread that owns it,
// never from inside start(): hitsFound() as hits are found, in section order
// and then by position (a section's failure in its place among them), then
// finished() once. A new start() or stop() ends the search under way at once:
// nothing more is reported for it. Sections are searched one after another;
// the reading of a file that a later search will want goes on meanwhile.
//
// The hits are those the find dialog steps through from the start of the
// text: each one starts after the end of the one before.
class SectionSearch : public QObject
{
    Q_OBJECT

public:
    // The hits reported in full for one search; the others are counted only.
    static constexpr qsizetype defaultHitLimit = 5000;

    explicit SectionSearch(QObject *parent = nullptr);
    // Ends the search and the readings under way, and waits for their threads.
    ~SectionSearch() override;

    // Searches sections for query, first stopping the search under way. An
    // empty query text finds nothing.
    void start(const QList<SearchSection> &sections, const SearchQuery &query);
    // Ends the search under way; nothing more is reported for it.
    void stop();
    // A search has started and has not finished or been stopped.
    bool isRunning() const;

    // At most limit hits of a search are reported through hitsFound(); all of
    // them are counted in finished(). For the searches that start from now on.
    void setHitLimit(qsizetype limit);
    qsizetype hitLimit() const;

    // The texts kept between searches: their characters and the bytes they
    // take in memory (the text, its positions and its line counts).
    struct KeptTexts
    {
        int texts = 0;
        qsizetype characters = 0;
        qsizetype bytes = 0;
    };
    KeptTexts keptTexts() const;

signals:
    // The next hits, in section order, then by position.
    void hitsFound(const QList<SearchHit> &hits);
    // Section (an index into the sections given to start()) cannot be read:
    // message is the program's own for it ("Cannot open file %s", "Failed to
    // Load Stream"). The other sections are still searched.
    void sectionFailed(int section, const QString &message);
    // The search is over: all of its hits (reported or only counted) and the
    // number of sections with at least one.
    void finished(qsizetype hitCount, int sectionsWithHits);

private:
    class Private;
    std::unique_ptr<Private> d;
};
