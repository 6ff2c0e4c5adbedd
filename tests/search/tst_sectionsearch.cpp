/*
 * Checks that a search through several dictionary files gives the hits a reader would get by
 * stepping the find dialog through the same text. Most tests write a fixture into a temporary
 * folder, run SectionSearch on its path and gather its signals while the event loop turns. The
 * expected positions come from a second route: the file is loaded as the view loads it and
 * TextSearch is stepped through that document. Others check signal order, the hit limit, rereading
 * of changed files, restarting and stopping, and two lower layers directly: the SectionText scan
 * and loading on another thread.
 */
#include "common/cp1251.h"
#include "common/messages.h"
#include "document/documentloader.h"
#include "document/documentreading.h"
#include "document/documenttext.h"
#include "document/textsearch.h"
#include "document/viewcontent.h"
#include "search/sectionsearch.h"
#include "search/sectiontext.h"
#include "support/testmain.h"
#include "support/unprivileged.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QtTest>

#include <thread>
#include <tuple>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

// QFETCH takes row values out of a QVariant, so both types must be known to the meta-type system
// before they can be table columns.
Q_DECLARE_METATYPE(SearchQuery)
Q_DECLARE_METATYPE(ReadingMode)

namespace {

QByteArray cp1251(const QString &text)
{
    return *Cp1251::encode(text);
}

// "{\rtf1\ansi\ansicpg1251 BODY}" with BODY's Cyrillic as \'hh escapes.
QByteArray rtf(const QString &body)
{
    // The code page named here tells the reader how to turn the \'hh bytes written below back into
    // letters.
    QByteArray out = "{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0\\fcharset204 Arial;}}";
    for (char c : cp1251(body)) {
        // The cast matters where char is signed: к is byte 0xEA, which would be negative and pass
        // for ASCII. As uchar it becomes \'ea. Bytes from 0x80 up always give two hex digits, so
        // no padding is needed. Backslashes and braces go through unescaped, which lets the body
        // carry its own control words.
        if (uchar(c) < 0x80)
            out += c;
        else
            out += "\\'" + QByteArray::number(uchar(c), 16);
    }
    return out + "}";
}

// A table of rows, each "\trowd ... cell\cell cell\cell\row".
QString rtfTable(const QList<QStringList> &rows)
{
    QString body;
    for (const QStringList &row : rows) {
        // Three right edges are declared, so a row must have three cells.
        body += u"\\trowd\\cellx2000\\cellx4000\\cellx6000"_qs;
        for (const QString &cell : row)
            body += u"\\pard\\intbl "_qs + cell + u"\\cell"_qs;
        body += u"\\row\n"_qs;
    }
    // A \pard without \intbl ends the table, so that text appended after it is an ordinary
    // paragraph.
    return body + u"\\pard "_qs;
}

// RTF for 200 characters beyond Windows-1251, all different, in one word:
// more than the 128 a byte holds beside ASCII.
QString manyCharacters()
{
    QString rtf;
    for (int i = 0; i < 200; ++i)
        rtf += u"\\u%1?"_qs.arg(0x4E00 + i);
    return rtf;
}

// A line of words longer than the view shows in one piece.
QString longLine(const QString &lastWord)
{
    QString line;
    // Stops at the first length of 12288 or more: слово0 to слово1339, each with a space after it,
    // make 12290 characters before lastWord. The numbers make the words differ, and each word but
    // the first has a space before it.
    for (int i = 0; line.size() < 3 * 4096; ++i)
        line += u"слово%1 "_qs.arg(i);
    return line + lastWord;
}

// A match as a place in the view's document. Equality is defaulted so that QCOMPARE can compare
// whole lists of them.
struct Found
{
    qsizetype position;
    qsizetype length;
    friend bool operator==(const Found &, const Found &) = default;
};

// QCOMPARE finds this by argument-dependent lookup and prints a differing element as "(4,3)". It
// frees the string with delete[], hence qstrdup.
char *toString(const Found &found)
{
    return qstrdup(QByteArray('(' + QByteArray::number(found.position) + ','
                              + QByteArray::number(found.length) + ')').constData());
}

// The view's own document of the file at path, read to its end.
std::shared_ptr<QTextDocument> viewDocument(const QByteArray &path)
{
    // The content object dies on return; the shared pointer keeps the document alive for the
    // caller. The file is opened by its Windows-1251 path, while the decoded name chooses the
    // reading mode.
    ViewContent content;
    const QString name = Cp1251::decode(path);
    content.load(DocumentLoader::open(path), readingModeFor(name), name, {});
    content.finishLoading();
    return content.document();
}

// What the find dialog steps through from the start of the view's document,
// keeping those that start a line when lineStart is asked for.
QList<Found> findDialogSteps(const QTextDocument &document, const SearchQuery &query)
{
    const FindOptions options{true, query.caseSensitive, query.wholeWord};
    QList<Found> steps;
    qsizetype start = 0, length = 0;
    // Each match is handed back as the current selection, so the next step begins after it: АА in
    // ааааа gives 0 and 2, and the single letter left at 4 is no match. The loop ends when
    // findNext has nothing more to give.
    while (const auto match = TextSearch::findNext(document, query.text, start, length, options)) {
        const QString before = DocumentText::text(document, 0, match->start);
        // A match starts a line at the very beginning of the text or straight after a line break.
        // A tab between table cells does not count.
        if (query.lineStart && !before.isEmpty() && !before.endsWith(u'\n')) {
            // A refused match moves the start on by one character only, with nothing selected. In
            // "кот - cat", "пёс, кот", "котёл" the match at 15 is refused, the search goes on from
            // 16 and takes the one at 19.
            start = match->start + 1;
            length = 0;
            continue;
        }
        steps.append({match->start, match->length});
        start = match->start;
        length = match->length;
    }
    return steps;
}

// What the signals of one search brought. The counts start at -1 so that a search that never
// finished differs from one that found nothing.
struct Outcome
{
    QList<SearchHit> hits;
    QList<QPair<int, QString>> failures;
    qsizetype hitCount = -1;
    int sectionsWithHits = -1;
    int finishedCount = 0;
};

// Runs one search to its end and gathers what it reported.
Outcome searchAll(SectionSearch &search, const QList<SearchSection> &sections, const SearchQuery &query)
{
    Outcome outcome;
    // The context object of the connections. They end with it on return, so the lambdas can't
    // touch outcome afterwards, and the same SectionSearch can be passed in again without
    // reporting into an earlier Outcome.
    QObject guard;
    QObject::connect(&search, &SectionSearch::hitsFound, &guard,
                     [&](const QList<SearchHit> &hits) { outcome.hits += hits; });
    QObject::connect(&search, &SectionSearch::sectionFailed, &guard,
                     [&](int section, const QString &message) { outcome.failures.append({section, message}); });
    QObject::connect(&search, &SectionSearch::finished, &guard, [&](qsizetype count, int sections) {
        outcome.hitCount = count;
        outcome.sectionsWithHits = sections;
        ++outcome.finishedCount;
    });
    search.start(sections, query);
    // The wait runs the event loop, which delivers the signals. After 30 seconds it only warns:
    // the caller gets finishedCount 0 and hitCount -1, and its own comparisons fail.
    if (!QTest::qWaitFor([&] { return outcome.finishedCount > 0; }, 30000))
        qWarning("the search did not finish");
    return outcome;
}

// Leaves out the section, so the result can be compared with findDialogSteps only when one section
// was searched.
QList<Found> positionsOf(const QList<SearchHit> &hits)
{
    QList<Found> found;
    for (const SearchHit &hit : hits)
        found.append({hit.position, hit.length});
    return found;
}

} // namespace

// QtTest runs each private slot as a test, once for each row of its _data slot where there is one.
// Rows and tests share the folder but make their own SectionSearch, so nothing a search remembers
// passes from one to the next.
class TestSectionSearch : public QObject
{
    Q_OBJECT

private:
    // Removed with its contents when the test object is destroyed. Until then a fixture stays, and
    // a later one of the same name overwrites it.
    QTemporaryDir m_folder;

    // Returns the path in Windows-1251, the form in which sections and the loader take it. The
    // file is closed on return, so its bytes are written out before a search opens it. A failed
    // write aborts the run, since no result would mean anything.
    QByteArray write(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_folder.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
            qFatal("cannot write the fixture %s", qPrintable(path));
        return cp1251(path);
    }

private slots:
    void initTestCase()
    {
        // When this fails, QtTest skips the test functions, which could not write their fixtures.
        QVERIFY(m_folder.isValid());
    }

    // The hits of one section: where they are in the view's document, their
    // lines, and the lines' text around the match.
    void search_matchesTheFindDialogInTheViewsText_data()
    {
        // The two lists run in parallel with one entry for each hit, so a line with three hits
        // stands there three times. Lines count from 1.
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<SearchQuery>("query");
        QTest::addColumn<QList<int>>("lines");
        QTest::addColumn<QStringList>("lineTexts");

        const QByteArray words = cp1251(u"Слово слово СЛОВО\r\nсловом\r\n"_qs);
        QTest::newRow("any case, Cyrillic")
            << "words.txt" << words << SearchQuery{u"слово"_qs} << QList<int>{1, 1, 1, 2}
            << QStringList{u"Слово слово СЛОВО"_qs, u"Слово слово СЛОВО"_qs, u"Слово слово СЛОВО"_qs, u"словом"_qs};
        QTest::newRow("match case")
            << "words.txt" << words << SearchQuery{u"слово"_qs, true} << QList<int>{1, 2}
            << QStringList{u"Слово слово СЛОВО"_qs, u"словом"_qs};
        // In Windows-1251 the capitals А to Я stand 0x20 below their small letters, but Ё (0xA8)
        // stands only 0x10 below ё (0xB8). Folding by the common distance would miss this pair.
        QTest::newRow("Ё folds to ё and not to Е")
            << "hedgehog.txt" << cp1251(u"ёж\r\nЁЖ\r\nЕЖ еж\r\n"_qs) << SearchQuery{u"Ёж"_qs}
            << QList<int>{1, 2} << QStringList{u"ёж"_qs, u"ЁЖ"_qs};
        // The hits are at 0 and 10. The сло at 4 is refused because the letter в follows it.
        QTest::newRow("whole word: a hyphen ends a word, a letter does not")
            << "parts.txt" << cp1251(u"сло слово сло-во\r\n"_qs) << SearchQuery{u"сло"_qs, false, true}
            << QList<int>{1, 1} << QStringList{u"сло слово сло-во"_qs, u"сло слово сло-во"_qs};
        QTest::newRow("line start: headwords only")
            << "cats.txt" << cp1251(u"кот - cat\r\nпёс, кот\r\nкотёл\r\n"_qs) << SearchQuery{u"кот"_qs, false, false, true}
            << QList<int>{1, 3} << QStringList{u"кот - cat"_qs, u"котёл"_qs};
        QTest::newRow("line start and whole word")
            << "cats.txt" << cp1251(u"кот - cat\r\nпёс, кот\r\nкотёл\r\n"_qs) << SearchQuery{u"кот"_qs, false, true, true}
            << QList<int>{1} << QStringList{u"кот - cat"_qs};
        // The hits are at 0 and 2. Those at 1 and 3 would overlap a hit already taken.
        QTest::newRow("each hit starts after the one before")
            << "as.txt" << cp1251(u"ааааа\r\n"_qs) << SearchQuery{u"АА"_qs} << QList<int>{1, 1}
            << QStringList{u"ааааа"_qs, u"ааааа"_qs};
        QTest::newRow("Latin and signs, lone CR and LF line ends")
            << "signs.txt" << QByteArray("C++\rc++\nC+ +\r\n") << SearchQuery{u"c++"_qs}
            << QList<int>{1, 2} << QStringList{u"C++"_qs, u"c++"_qs};
        // Positions count characters and not bytes: Кот begins at 3, though the two Greek letters
        // before it take two bytes each.
        QTest::newRow("a UTF-8 dictionary")
            << "utf8.txt" << QByteArray("\xce\xb1\xce\xb2 \xd0\x9a\xd0\xbe\xd1\x82\r\n\xd0\xba\xd0\xbe\xd1\x82\r\n")
            << SearchQuery{u"кот"_qs} << QList<int>{1, 2} << QStringList{u"\u03b1\u03b2 Кот"_qs, u"кот"_qs};
        QTest::newRow("a letter the text does not hold, in any case")
            << "greekless.txt" << cp1251(u"abc\r\n"_qs) << SearchQuery{u"\u03b1"_qs} << QList<int>{}
            << QStringList{};
        // \uN writes characters that have no Windows-1251 byte. A text with
        // a few of them (Greek here, a phonetic transcription in a
        // dictionary) is kept at a byte a character; one with more than a
        // byte holds at two. Both are searched as the find dialog does.
        for (const auto &[kept, prefix, shift] :
             {std::tuple{"a byte a character", QString(), 0},
              std::tuple{"two bytes a character", manyCharacters() + u"\\par "_qs, 1}}) {
            // The long prefix is a paragraph of its own, so it moves the expected lines down by
            // one; shift carries that. The query is in small letters and must find the capitals
            // too.
            QTest::addRow("Greek, %s: any case", kept)
                << "greek.rtf" << rtf(prefix + u"\\u945?\\u946? \\u913?\\u914? кот\\par"_qs)
                << SearchQuery{u"\u03b1\u03b2"_qs} << QList<int>{1 + shift, 1 + shift}
                << QStringList{u"\u03b1\u03b2 \u0391\u0392 кот"_qs, u"\u03b1\u03b2 \u0391\u0392 кот"_qs};
            // The second letter of the first line is refused and the one that opens the next line
            // is taken.
            QTest::addRow("Greek, %s: line start", kept)
                << "greek.rtf" << rtf(prefix + u"\\u945? \\u945?\\par \\u945?\\par"_qs)
                << SearchQuery{u"\u03b1"_qs, false, false, true} << QList<int>{1 + shift, 2 + shift}
                << QStringList{u"\u03b1 \u03b1"_qs, u"\u03b1"_qs};
            // The first letter fails as part of a longer word and the last one by its case, which
            // leaves the middle one.
            QTest::addRow("Greek, %s: whole word, match case", kept)
                << "greek.rtf" << rtf(prefix + u"\\u945?\\u946? \\u945? \\u913?\\par"_qs)
                << SearchQuery{u"\u03b1"_qs, true, true} << QList<int>{1 + shift}
                << QStringList{u"\u03b1\u03b2 \u03b1 \u0391"_qs};
            QTest::addRow("Greek, %s: a character the text does not hold", kept)
                << "greek.rtf" << rtf(prefix + u"\\u945? \\par"_qs)
                << SearchQuery{u"\u03c9"_qs} << QList<int>{} << QStringList{};
        }

        QString manyLines;
        // The number in each line's text is its line number, so a miscounted line shows up as a
        // mismatch between the two expected lists.
        for (int line = 1; line <= 9000; ++line)
            manyLines += (line == 1 || line == 5000 || line == 8999 ? u"кот %1\r\n"_qs : u"строка %1\r\n"_qs).arg(line);
        QTest::newRow("line numbers far into the text")
            << "lines.txt" << cp1251(manyLines) << SearchQuery{u"кот"_qs} << QList<int>{1, 5000, 8999}
            << QStringList{u"кот 1"_qs, u"кот 5000"_qs, u"кот 8999"_qs};

        const QString table = rtfTable({{u"кот"_qs, u"cat"_qs, u"кошка"_qs}, {u"пёс"_qs, u"кот"_qs, u"dog"_qs}});
        QTest::newRow("table: a row is one line, its cells apart by tabs")
            << "table.rtf" << rtf(u"Словарь\\par "_qs + table + u"конец\\par"_qs) << SearchQuery{u"кот"_qs, false, true}
            << QList<int>{2, 3} << QStringList{u"кот\tcat\tкошка"_qs, u"пёс\tкот\tdog"_qs};
        QTest::newRow("table: a cell that is not the first starts no line")
            << "table.rtf" << rtf(u"Словарь\\par "_qs + table + u"конец\\par"_qs) << SearchQuery{u"кот"_qs, false, false, true}
            << QList<int>{2} << QStringList{u"кот\tcat\tкошка"_qs};
        // The first word is bold only up to its middle, so its match runs across a change of
        // format. The space after \i ends the control word and is not text, which leaves one space
        // before the second word.
        QTest::newRow("RTF: formatting is no text")
            << "bold.rtf" << rtf(u"{\\b сло}во и \\i слово\\i0\\par"_qs) << SearchQuery{u"слово"_qs}
            << QList<int>{1, 1} << QStringList{u"слово и слово"_qs, u"слово и слово"_qs};

        const QString line = longLine(u"конец"_qs);
        // Sixty characters are kept before the match: 65 less the five of конец. The match ends
        // the line, so no ellipsis follows. The line number is 2 because the pieces of the long
        // line count as one line.
        QTest::newRow("long line in pieces: one line, cut around the match")
            << "long.txt" << cp1251(u"начало\r\n"_qs + line + u"\r\nпосле\r\n"_qs) << SearchQuery{u"конец"_qs}
            << QList<int>{2} << QStringList{u"…"_qs + line.right(65)};
        QTest::newRow("long line in pieces: a piece starts no line")
            << "long.txt" << cp1251(line + u"\r\n"_qs) << SearchQuery{u"слово3"_qs, false, true, true}
            << QList<int>{} << QStringList{};
    }

    void search_matchesTheFindDialogInTheViewsText()
    {
        QFETCH(QString, fileName);
        QFETCH(QByteArray, bytes);
        QFETCH(SearchQuery, query);
        QFETCH(QList<int>, lines);
        QFETCH(QStringList, lineTexts);

        // A new SectionSearch for each row also matters because several rows write different bytes
        // under the same file name.
        const QByteArray path = write(fileName, bytes);
        SectionSearch search;
        const Outcome outcome = searchAll(search, {{u"Раздел"_qs, path}}, query);
        QCOMPARE(outcome.finishedCount, 1);
        QVERIFY(outcome.failures.isEmpty());

        // The positions are those the find dialog selects in the view.
        const std::shared_ptr<QTextDocument> document = viewDocument(path);
        // Compares order as well as position and length, so a hit that is missing, extra or out of
        // place fails here.
        QCOMPARE(positionsOf(outcome.hits), findDialogSteps(*document, query));
        QCOMPARE(outcome.hitCount, lines.size());
        QCOMPARE(outcome.sectionsWithHits, lines.isEmpty() ? 0 : 1);

        QList<int> hitLines;
        QStringList hitLineTexts;
        for (const SearchHit &hit : outcome.hits) {
            QCOMPARE(hit.section, 0);
            hitLines.append(hit.line);
            hitLineTexts.append(hit.lineText);
            // The line marks the match: the text the view selects.
            QCOMPARE(hit.lineText.mid(hit.matchInLine, query.text.size()),
                     DocumentText::text(*document, hit.position, hit.length));
        }
        QCOMPARE(hitLines, lines);
        QCOMPARE(hitLineTexts, lineTexts);
    }

    // A match across the cut between two pieces of a long line covers the
    // hidden break too, as the find dialog's does, so that the view selects
    // the match whole.
    void search_matchAcrossALongLinesCut_coversTheHiddenBreak()
    {
        const QString line = longLine(u"конец"_qs);
        const QByteArray path = write(u"cut.txt"_qs, cp1251(line + u"\r\n"_qs));
        // The leading space lets the query match across a cut that falls just after a space as
        // well as one inside слово. The spaces between the words give 1339 matches, one for each
        // word but the first.
        const SearchQuery query{u" слово"_qs};
        SectionSearch search;
        // Far above the 1339 hits expected, so that the limit can't shorten the list compared
        // below.
        search.setHitLimit(100000);
        const Outcome outcome = searchAll(search, {{u"A"_qs, path}}, query);
        const std::shared_ptr<QTextDocument> document = viewDocument(path);
        QCOMPARE(positionsOf(outcome.hits), findDialogSteps(*document, query));
        QCOMPARE(outcome.hitCount, line.count(query.text));
        // The hidden break takes up a position in the document but is left out of its text. A hit
        // longer than the query is therefore one that crosses a cut.
        const auto across = std::find_if(outcome.hits.begin(), outcome.hits.end(),
                                         [&](const SearchHit &hit) { return hit.length > query.text.size(); });
        QVERIFY2(across != outcome.hits.end(), "no match crosses a cut: the fixture no longer shows it");
        QCOMPARE(DocumentText::text(*document, across->position, across->length), query.text);
        QCOMPARE(across->line, 1);
    }

    // Several sections: hits in section order, then by position; a section
    // that cannot be read reports its message in its place, and the rest is
    // still searched.
    void search_sectionsInOrder_unreadableOnesReportedInTheirPlace()
    {
        const QByteArray first = write(u"first.txt"_qs, cp1251(u"кот\r\nкот кот\r\n"_qs));
        const QByteArray second = write(u"second.txt"_qs, cp1251(u"пёс\r\n"_qs));
        const QByteArray third = write(u"third.rtf"_qs, rtf(u"кот\\par кот\\par"_qs));
        const QByteArray missing = cp1251(m_folder.filePath(u"нет такого.txt"_qs));
        const QByteArray folder = cp1251(m_folder.path());
        // The same file stands first and last, and must report its hits under both section
        // numbers. C can be read but has no match, so it adds no event at all.
        const QList<SearchSection> sections{{u"A"_qs, first}, {u"B"_qs, missing}, {u"C"_qs, second},
                                            {u"D"_qs, third}, {u"E"_qs, folder}, {u"F"_qs, first}};
        SectionSearch search;
        // Hits and failures go into one list, which is what shows that a failure comes between the
        // hits of its neighbours.
        QList<QString> events;
        connect(&search, &SectionSearch::hitsFound, this, [&](const QList<SearchHit> &hits) {
            for (const SearchHit &hit : hits)
                events.append(u"hit %1 %2"_qs.arg(hit.section).arg(hit.position));
        });
        connect(&search, &SectionSearch::sectionFailed, this, [&](int section, const QString &message) {
            events.append(u"failed %1 %2"_qs.arg(section).arg(message));
        });
        // The wait below takes any count from 0 up as the end of the search, so the start value
        // has to be negative.
        qsizetype hitCount = -1;
        int sectionsWithHits = -1;
        connect(&search, &SectionSearch::finished, this, [&](qsizetype count, int withHits) {
            hitCount = count;
            sectionsWithHits = withHits;
        });
        search.start(sections, {u"кот"_qs});
        QVERIFY(search.isRunning());
        QVERIFY(QTest::qWaitFor([&] { return hitCount >= 0; }, 30000));
        QVERIFY(!search.isRunning());

        // Three hits each from the two readings of the first file and two from the RTF make 8, in
        // three sections. Position 4 follows from кot being three characters and the line break
        // one, though the file has CR LF.
        const QStringList expected{
            u"hit 0 0"_qs, u"hit 0 4"_qs, u"hit 0 8"_qs,
            u"failed 1 "_qs + Messages::cannotOpenFile(Cp1251::decode(missing)),
            u"hit 3 0"_qs, u"hit 3 4"_qs,
            u"failed 4 "_qs + Messages::cannotOpenFile(m_folder.path()),
            u"hit 5 0"_qs, u"hit 5 4"_qs, u"hit 5 8"_qs};
        QCOMPARE(events, expected);
        QCOMPARE(hitCount, 8);
        QCOMPARE(sectionsWithHits, 3);
    }

    // A named pipe that nobody writes to is no file to read: the search
    // reports it at once and goes on, rather than wait for it forever.
    void search_namedPipe_reportedNotWaitedFor()
    {
#ifdef Q_OS_UNIX
        const QString pipe = m_folder.filePath(u"труба.txt"_qs);
        // The owner may read and write the pipe, so its rights are not what makes it fail. Opening
        // a pipe for reading normally blocks until a writer comes. mkfifo takes the file system's
        // encoding of the name, the search the Windows-1251 one.
        QVERIFY(::mkfifo(QFile::encodeName(pipe).constData(), 0600) == 0);
        const QByteArray after = write(u"after.txt"_qs, cp1251(u"кот\r\n"_qs));
        SectionSearch search;
        const Outcome outcome = searchAll(search, {{u"A"_qs, cp1251(pipe)}, {u"B"_qs, after}}, {u"кот"_qs});
        // Removed before the comparisons, because a failing one returns from the test and would
        // leave the pipe in the shared folder.
        QFile::remove(pipe);
        QCOMPARE(outcome.finishedCount, 1);
        QCOMPARE(outcome.failures, (QList<QPair<int, QString>>{{0, Messages::cannotOpenFile(pipe)}}));
        QCOMPARE(outcome.hitCount, 1);
        QCOMPARE(outcome.hits.front().section, 1);
#else
        QSKIP("named pipes in a folder are a Unix thing");
#endif
    }

    // Beyond the limit, hits are counted and not reported.
    void search_beyondTheHitLimit_countedOnly()
    {
        QByteArray bytes;
        // Two hits a line make 80 in each section and 160 in both.
        for (int i = 0; i < 40; ++i)
            bytes += cp1251(u"кот и кот\r\n"_qs);
        const QByteArray path = write(u"many.txt"_qs, bytes);
        SectionSearch search;
        QCOMPARE(search.hitLimit(), SectionSearch::defaultHitLimit);
        search.setHitLimit(7);
        const Outcome outcome = searchAll(search, {{u"A"_qs, path}, {u"B"_qs, path}}, {u"кот"_qs});
        QCOMPARE(outcome.hits.size(), 7);
        QCOMPARE(outcome.hits.last().line, 4);
        QCOMPARE(outcome.hitCount, 160);
        QCOMPARE(outcome.sectionsWithHits, 2);
    }

    // An empty query must still end with finished(): the counts are 0 here, where a search that
    // never ended would leave them at -1.
    void search_emptyQuery_findsNothing()
    {
        const QByteArray path = write(u"any.txt"_qs, "text\r\n");
        SectionSearch search;
        const Outcome outcome = searchAll(search, {{u"A"_qs, path}}, {});
        QCOMPARE(outcome.finishedCount, 1);
        QVERIFY(outcome.hits.isEmpty());
        QCOMPARE(outcome.hitCount, 0);
        QCOMPARE(outcome.sectionsWithHits, 0);
    }

    // A file is read again when its size or its modification time changed
    // since the last search, and only then.
    void search_fileChangedOnDisk_readAgainOnlyThen_data()
    {
        // secondsLater is added to the first file's time, so 0 restores that time exactly. The
        // first text and "кот кот" are both nine bytes long with their line end, which lets size
        // and time be varied apart.
        QTest::addColumn<QByteArray>("changed");
        QTest::addColumn<int>("secondsLater");
        QTest::addColumn<bool>("readAgain");
        // The first text is "кот пёс\r\n".
        QTest::newRow("same size, new time") << cp1251(u"кот кот\r\n"_qs) << 10 << true;
        QTest::newRow("new size, same time") << cp1251(u"кот кот кот\r\n"_qs) << 0 << true;
        // The new text has two matches, but with nothing to show the change the search must go on
        // answering 1 from what it read before.
        QTest::newRow("same size and time") << cp1251(u"кот кот\r\n"_qs) << 0 << false;
    }

    void search_fileChangedOnDisk_readAgainOnlyThen()
    {
        QFETCH(QByteArray, changed);
        QFETCH(int, secondsLater);
        QFETCH(bool, readAgain);

        const QByteArray path = write(u"changing.txt"_qs, cp1251(u"кот пёс\r\n"_qs));
        QFile file(Cp1251::decode(path));
        const QDateTime written = QFileInfo(file).lastModified();
        // One object serves all three searches, since what it remembers of a file lasts from one
        // start to the next.
        SectionSearch search;
        QCOMPARE(searchAll(search, {{u"A"_qs, path}}, {u"кот"_qs}).hitCount, 1);

        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(changed), changed.size());
        file.close();
        // The time is set in a second opening, after the written bytes have been flushed by
        // close(), because a later write would set it anew. ReadWrite opens the file without
        // emptying it.
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(written.addSecs(secondsLater), QFileDevice::FileModificationTime));
        file.close();

        const qsizetype cats = changed.count(cp1251(u"кот"_qs));
        QCOMPARE(searchAll(search, {{u"A"_qs, path}}, {u"кот"_qs}).hitCount, readAgain ? cats : 1);
        // A new search does not read a file again that has not changed since.
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The filler has the same size and gets the same time, but holds no match. Reading it
        // would give 0, so an unchanged count proves that the file was not read again.
        QCOMPARE(file.write(QByteArray(changed.size(), 'x')), changed.size());
        file.close();
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(written.addSecs(secondsLater), QFileDevice::FileModificationTime));
        file.close();
        QCOMPARE(searchAll(search, {{u"A"_qs, path}}, {u"кот"_qs}).hitCount, readAgain ? cats : 1);
    }

    // A file that could not be read is tried again at the next search, even
    // when its size and time are the same: what kept it from being read (its
    // rights, here) may have changed.
    void search_unreadableFileBecomesReadable_foundAtTheNextSearch()
    {
        // Root can read a file whatever its rights say, so the first search would not fail as the
        // test needs.
        if (Unprivileged::runAgainIfRoot())
            return;
        const QByteArray path = write(u"locked.txt"_qs, cp1251(u"кот\r\n"_qs));
        const QString name = Cp1251::decode(path);
        const QFileDevice::Permissions readable = QFile::permissions(name);
        QVERIFY(QFile::setPermissions(name, QFileDevice::WriteOwner));
        SectionSearch search;
        const Outcome locked = searchAll(search, {{u"A"_qs, path}}, {u"кот"_qs});
        // The rights are restored before the comparisons, which return on failure. Changing rights
        // leaves the size and modification time as they were, so the next search sees the same two
        // values.
        QFile::setPermissions(name, readable);
        QCOMPARE(locked.failures, (QList<QPair<int, QString>>{{0, Messages::cannotOpenFile(name)}}));
        QCOMPARE(locked.hitCount, 0);

        const Outcome open = searchAll(search, {{u"A"_qs, path}}, {u"кот"_qs});
        QVERIFY(open.failures.isEmpty());
        QCOMPARE(open.hitCount, 1);
    }

    // A new start ends the search under way: nothing more comes of it, and
    // its finished() never comes.
    void start_whileSearching_theFirstSearchReportsNothingMore()
    {
        QByteArray bytes;
        // Four matches a line for either word, over 20000 lines and three sections, make 240000.
        // The hit limit is set above that so that each one is reported.
        for (int i = 0; i < 20000; ++i)
            bytes += cp1251(u"кот пёс кот пёс кот пёс кот пёс\r\n"_qs);
        const QByteArray path = write(u"big.txt"_qs, bytes);
        const QList<SearchSection> sections{{u"A"_qs, path}, {u"B"_qs, path}, {u"C"_qs, path}};
        SectionSearch search;
        search.setHitLimit(1'000'000);
        QStringList seen;
        qsizetype lastCount = -1;
        int finishedCount = 0;
        connect(&search, &SectionSearch::hitsFound, this, [&](const QList<SearchHit> &hits) {
            // Keeps the matched word itself, which tells the hits of the first search from those
            // of the second.
            for (const SearchHit &hit : hits)
                seen.append(hit.lineText.mid(hit.matchInLine, 3));
        });
        connect(&search, &SectionSearch::finished, this, [&](qsizetype count, int) {
            lastCount = count;
            ++finishedCount;
        });
        search.start(sections, {u"кот"_qs});
        QTest::qWait(1); // the first search may be reading or searching
        // Hits of the first search that came during the wait were due and are dropped. The event
        // loop does not run between here and the new start, so any кот seen later was delivered
        // after the first search should have ended.
        seen.clear();
        search.start(sections, {u"пёс"_qs});
        QVERIFY(QTest::qWaitFor([&] { return finishedCount > 0; }, 60000));
        // Gives a late finished() of the first search time to arrive before the signals are
        // counted.
        QTest::qWait(50);
        QCOMPARE(finishedCount, 1);
        QCOMPARE(lastCount, 3 * 4 * 20000);
        QCOMPARE(seen.size(), 3 * 4 * 20000);
        QVERIFY(seen.count(u"пёс"_qs) == seen.size());

        // stop() ends it the same way, and the search is no longer running.
        search.start(sections, {u"кот"_qs});
        search.stop();
        QVERIFY(!search.isRunning());
        // The event loop has not run since the start, so hits still waiting to be delivered would
        // show up in the wait below.
        seen.clear();
        QTest::qWait(200);
        QVERIFY(seen.isEmpty());
        QCOMPARE(finishedCount, 1);
    }

    // The scan of one text looks at its stop flag: set, it ends at once.
    void forEachMatch_stopSet_endsWithoutMatches_data()
    {
        // narrow says whether the text should be kept at one byte a character. Each row holds the
        // word cat 100000 times, so the test can expect one count for all of them.
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<ReadingMode>("mode");
        QTest::addColumn<bool>("narrow");
        QTest::newRow("Windows-1251 text")
            << QByteArray("cat dog\r\n").repeated(100000) << ReadingMode::PlainText << true;
        QTest::newRow("Greek and a transcription beside ASCII")
            << "{\\rtf1 " + QByteArray("\\u945?\\u601? cat\\par ").repeated(100000) + "}" << ReadingMode::RichText << true;
        // The conversion to Latin-1 loses nothing, since manyCharacters() returns the escapes,
        // which are plain ASCII, and not the characters themselves.
        QTest::newRow("more characters than a byte holds")
            << "{\\rtf1 " + manyCharacters().toLatin1() + QByteArray("\\par \\u945? cat\\par ").repeated(100000) + "}"
            << ReadingMode::RichText << false;
    }

    void forEachMatch_stopSet_endsWithoutMatches()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(ReadingMode, mode);
        QFETCH(bool, narrow);
        QBuffer buffer(&bytes);
        QVERIFY(buffer.open(QIODevice::ReadOnly));
        // The scan is fed in steps: the document is loaded, an index is built from it, and the
        // section's text is made from the index. No SectionSearch or worker thread is involved.
        const LoadedDocument loaded = DocumentLoader::load(buffer, mode);
        DocumentTextIndex index;
        index.update(*loaded.document);
        const SectionText text(index);
        // Two bytes a character only where one does not do.
        QCOMPARE(text.memoryBytes() < 2 * text.size(), narrow);
        // The 4096 bytes allow for what is kept beside the characters. That is little against the
        // 800000 characters of the first text.
        QVERIFY(text.memoryBytes() <= 2 * text.size() + 4096);

        qsizetype found = 0;
        std::atomic_bool stop = false;
        // True means that the scan reached the end of the text, false that the flag ended it. The
        // count of 0 below shows that the flag is looked at before the first match is reported.
        QVERIFY(text.forEachMatch({u"cat"_qs}, stop, [&](qsizetype) { ++found; }));
        QCOMPARE(found, 100000);
        stop = true;
        found = 0;
        QVERIFY(!text.forEachMatch({u"cat"_qs}, stop, [&](qsizetype) { ++found; }));
        QCOMPARE(found, 0);
    }

    // The reading of a file into a document, RTF with tables and pictures
    // included, works on a thread of its own: the document is made there, it
    // gets no layout, and its text is the one read on the window's thread.
    void reading_onAnotherThread_sameTextNoLayout_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::newRow("table") << u"table.rtf"_qs;
        QTest::newRow("nested table") << u"nested-table.rtf"_qs;
        QTest::newRow("merged cells") << u"table-merged-both.rtf"_qs;
        QTest::newRow("picture") << u"picture.rtf"_qs;
        QTest::newRow("hyperlink") << u"hyperlink.rtf"_qs;
    }

    void reading_onAnotherThread_sameTextNoLayout()
    {
        QFETCH(QString, fixture);
        const QByteArray path = cp1251(QStringLiteral(TALVIR_FIXTURES "/rtf/") + fixture);
        // The reference text, read before the other thread starts, so the two loads never overlap.
        const QString onThisThread = DocumentText::text(*DocumentLoader::load(path).document);

        QString onAnother;
        // Both flags start at the value that fails the test, so the thread has to set them for it
        // to pass.
        bool madeThere = false;
        bool laidOut = true;
        std::thread reader([&] {
            const LoadedDocument loaded = DocumentLoader::load(path);
            madeThere = loaded.document->thread() == QThread::currentThread();
            onAnother = DocumentText::text(*loaded.document);
            // A QTextDocument makes its default layout when documentLayout() is first called, as a
            // child object. Looking for the child tells whether there is one without creating it.
            laidOut = loaded.document->findChild<QAbstractTextDocumentLayout *>() != nullptr;
        });
        // Joining makes the thread's writes visible here. The document was made and destroyed over
        // there; only the text and the two flags come back. The checks wait until now because a
        // failing macro merely returns from the function it stands in.
        reader.join();
        QVERIFY(madeThere);
        QVERIFY(!laidOut);
        // Without this, two empty texts would pass as equal.
        QVERIFY(!onAnother.isEmpty());
        QCOMPARE(onAnother, onThisThread);
    }
};

// The class has Q_OBJECT and is defined in a .cpp, so moc's output for it has to be included after
// the definition, or its meta-object code would be missing at link time.
TALVIR_GUILESS_TEST_MAIN(TestSectionSearch)
#include "tst_sectionsearch.moc"
