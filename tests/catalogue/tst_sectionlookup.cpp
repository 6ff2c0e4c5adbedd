/*
 * Drives chooseSection with small name and file lists and a loader that records the paths it
 * receives, so both the files loaded and their order can be compared. Names are Windows-1251 bytes
 * while the chosen text is a QString, so the rows also pin down when the two count as equal. The
 * table-driven test turns a thrown Failure into its message and a normal return into an empty
 * string, letting one row state loads and outcome together. The two remaining tests make the
 * loader itself throw and check that the exception stops the loop and reaches the caller.
 */
#include "common/failure.h"
#include "common/linelist.h"
#include "catalogue/sectionlookup.h"
#include "support/testmain.h"

#include <QtTest>

using Lines = QList<QByteArray>;

namespace {

// Keeps the order of the items, which matters because a name and its file are paired only by
// position.
LineList listOf(const Lines &items)
{
    LineList list;
    for (const QByteArray &item : items)
        list.append(item);
    return list;
}

// Windows-1251 bytes of the Cyrillic names used below.
const QByteArray be = "\xc1";                    // Б
// Starts with the same byte as be, so one name is a true prefix of the other; the typing rows
// depend on that.
const QByteArray beg = "\xc1\xe5\xe3";           // Бег
const QByteArray angl = "\xc0\xed\xe3\xeb";      // Англ
const QByteArray smileys = "\xc2\xfb\xe1\xe5\xf0\xe8 \xf0\xe0\xe7\xe4\xe5\xeb - "
                           "\xd1\xec\xe0\xe9\xeb\xe8\xea\xe8"; // Выбери раздел - Смайлики

} // namespace

class TestSectionLookup : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs the slot of the same name without _data once per row. An empty failure column
    // means that chooseSection must return normally.
    void chooseSection_loadsMatchingFiles_data()
    {
        QTest::addColumn<Lines>("names");
        QTest::addColumn<Lines>("files");
        QTest::addColumn<QString>("text");
        QTest::addColumn<Lines>("loaded");
        QTest::addColumn<QString>("failure");

        const Lines ab{"A", "B"};
        const Lines abFiles{"a.txt", "b.txt"};
        QTest::newRow("pick B") << ab << abFiles << "B" << Lines{"b.txt"} << QString();
        QTest::newRow("pick A") << ab << abFiles << "A" << Lines{"a.txt"} << QString();
        QTest::newRow("no match") << ab << abFiles << "C" << Lines{} << QString();

        // D stands at positions 1 and 4, so 1.txt and 4.txt must load in that order.
        const Lines twice{"x", "D", "y", "z", "D"};
        const Lines fiveFiles{"0.txt", "1.txt", "2.txt", "3.txt", "4.txt"};
        QTest::newRow("duplicate name loads both, lowest first")
            << twice << fiveFiles << "D" << Lines{"1.txt", "4.txt"} << QString();

        // Each row is the text after one more keystroke. Only a whole name matches: the two-letter
        // text is a prefix of the second name and an extension of the first, yet loads nothing.
        const Lines typing{be, beg};
        const Lines typingFiles{"be.txt", "beg.txt"};
        QTest::newRow("typing: first letter") << typing << typingFiles << u"Б"_qs
                                              << Lines{"be.txt"} << QString();
        QTest::newRow("typing: second letter") << typing << typingFiles << u"Бе"_qs
                                               << Lines{} << QString();
        QTest::newRow("typing: third letter") << typing << typingFiles << u"Бег"_qs
                                              << Lines{"beg.txt"} << QString();
        QTest::newRow("typing: one more letter") << typing << typingFiles << u"Бегу"_qs
                                                 << Lines{} << QString();

        // Nothing is folded or trimmed on either side: "word" equals neither "word " nor "Word",
        // and " Word" misses "Word" by its first character.
        const Lines cased{angl, "word ", "Word"};
        const Lines casedFiles{"angl.txt", "space.txt", "word.txt"};
        QTest::newRow("case counts") << cased << casedFiles << u"англ"_qs << Lines{} << QString();
        QTest::newRow("exact Cyrillic") << cased << casedFiles << u"Англ"_qs
                                        << Lines{"angl.txt"} << QString();
        QTest::newRow("trailing space of the name counts")
            << cased << casedFiles << "word" << Lines{} << QString();
        QTest::newRow("leading space of the text counts")
            << cased << casedFiles << " Word" << Lines{} << QString();
        QTest::newRow("name with its trailing space")
            << cased << casedFiles << "word " << Lines{"space.txt"} << QString();

        // Empty text is looked up like any other, so it finds the empty name at position 1 and not
        // the single space at position 2.
        const Lines blanks{"x", "", " "};
        const Lines blankFiles{"x.txt", "empty.txt", "space.txt"};
        QTest::newRow("empty entry loads the empty name")
            << blanks << blankFiles << "" << Lines{"empty.txt"} << QString();
        QTest::newRow("one-space entry loads the one-space name")
            << blanks << blankFiles << " " << Lines{"space.txt"} << QString();
        QTest::newRow("empty entry without an empty name")
            << ab << abFiles << "" << Lines{} << QString();

        QTest::newRow("start-up text is no name")
            << ab << abFiles << u"Выбери раздел - Смайлики"_qs << Lines{} << QString();
        QTest::newRow("start-up text as a name")
            << Lines{"A", smileys} << abFiles << u"Выбери раздел - Смайлики"_qs
            << Lines{"b.txt"} << QString();

        // With two names and three files, position 2 has a file but no name, and the message
        // carries that position. Positions 0 and 1 are handled first, so a match there has already
        // loaded when the failure comes.
        const Lines threeFiles{"a.txt", "b.txt", "c.txt"};
        QTest::newRow("fewer names: match loaded, then position message")
            << ab << threeFiles << "B" << Lines{"b.txt"} << "List index out of bounds (2)";
        QTest::newRow("fewer names: no match, position message")
            << ab << threeFiles << "Q" << Lines{} << "List index out of bounds (2)";
        QTest::newRow("no names at all")
            << Lines{} << threeFiles << "" << Lines{} << "List index out of bounds (0)";
        // Text that cannot be encoded can match no name, but returning early for it would lose the
        // message about position 2.
        QTest::newRow("fewer names: unencodable text still reports")
            << ab << threeFiles << u"日"_qs << Lines{} << "List index out of bounds (2)";

        // The files bound the walk: C is at position 2, while the files end at position 1, so it
        // is neither loaded nor reported.
        QTest::newRow("more names: the extra name never loads")
            << Lines{"A", "B", "C"} << abFiles << "C" << Lines{} << QString();
        QTest::newRow("empty file list") << ab << Lines{} << "A" << Lines{} << QString();
        QTest::newRow("empty file list, empty text")
            << Lines{""} << Lines{} << "" << Lines{} << QString();

        const Lines thousand(1000, "x");
        QTest::newRow("one file named 1,000 times is read once")
            << thousand << Lines(1000, "same.txt") << "x" << Lines{"same.txt"} << QString();
        // The matches are at 0, 1, 3, 4 and 5, with files 1, 1, 1, 2, 1. The unmatched A at
        // position 2 does not break the first run, but 2.txt does, so 1.txt is read again at the
        // end.
        QTest::newRow("a run of one file among others is read once per run")
            << Lines{"x", "x", "A", "x", "x", "x"}
            << Lines{"1.txt", "1.txt", "a.txt", "1.txt", "2.txt", "1.txt"} << "x"
            << Lines{"1.txt", "2.txt", "1.txt"} << QString();
        QTest::newRow("a run of one file, then the position message")
            << Lines{"x", "x"} << Lines{"1.txt", "1.txt", "2.txt"} << "x"
            << Lines{"1.txt"} << "List index out of bounds (2)";

        // A lossy conversion would turn the text into "a?" and dropping the character would leave
        // "a"; both are names here, so either mistake would load a file.
        QTest::newRow("character outside Windows-1251 matches nothing")
            << Lines{"a?", "a"} << abFiles << u"a日"_qs << Lines{} << QString();
    }

    void chooseSection_loadsMatchingFiles()
    {
        QFETCH(Lines, names);
        QFETCH(Lines, files);
        QFETCH(QString, text);
        QFETCH(Lines, loaded);
        QFETCH(QString, failure);

        Lines calls;
        QString message;
        try {
            chooseSection(listOf(names), listOf(files), text,
                          [&](const QByteArray &path) { calls.append(path); });
        } catch (const Failure &f) {
            // Paths recorded before the throw stay in calls, so loads and message are both checked
            // after a failure.
            message = f.message();
        }
        QCOMPARE(calls, loaded);
        QCOMPARE(message, failure);
    }

    void chooseSection_failingLoad_endsLoop()
    {
        // All three names match and the paths differ, so without the exception every file would be
        // loaded.
        const LineList names = listOf({"x", "x", "x"});
        const LineList files = listOf({"good.txt", "missing.txt", "later.txt"});
        Lines calls;
        QString message;
        try {
            chooseSection(names, files, u"x", [&](const QByteArray &path) {
                // Recorded before the throw, so the failed attempt counts as a call.
                calls.append(path);
                if (path == "missing.txt")
                    throw Failure(Messages::cannotOpenFile("missing.txt"));
            });
        } catch (const Failure &f) {
            message = f.message();
        }
        // The extra parentheses keep the comma inside the braces from splitting the macro's
        // arguments.
        QCOMPARE(calls, (Lines{"good.txt", "missing.txt"}));
        QCOMPARE(message, QStringLiteral("Cannot open file missing.txt"));
    }

    // A file that fails in a run of matches is tried once, and what follows the
    // run is never read.
    void chooseSection_failingRun_triedOnce()
    {
        const LineList names = listOf({"x", "x", "x", "x"});
        const LineList files = listOf({"missing.txt", "missing.txt", "missing.txt", "later.txt"});
        Lines calls;
        const QString message = [&] {
            try {
                chooseSection(names, files, u"x", [&](const QByteArray &path) {
                    calls.append(path);
                    throw Failure(Messages::cannotOpenFile(QString::fromLatin1(path)));
                });
            } catch (const Failure &f) {
                return f.message();
            }
            // Reached only when nothing was thrown; the empty string then fails the message
            // comparison below.
            return QString();
        }();
        QCOMPARE(calls, Lines{"missing.txt"});
        QCOMPARE(message, QStringLiteral("Cannot open file missing.txt"));
    }
};

TALVIR_GUILESS_TEST_MAIN(TestSectionLookup)
#include "tst_sectionlookup.moc"
