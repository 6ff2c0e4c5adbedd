/*
 * Runs LineList against real files in a temporary folder: splitting, bounded reading, copying,
 * saving, and the messages of its failures. Each slot ending in _data fills a table, and Qt Test
 * then runs the slot of the same name without that ending once for each row. The file tests mostly
 * share one folder, so a test writes its input through write() before loading it, and looks at the
 * saved bytes through read(). Calls expected to fail go through failureOf, which hands back the
 * message as a string, empty when nothing failed.
 */
#include "common/failure.h"
#include "support/failureof.h"
#include "support/unprivileged.h"
#include "common/linelist.h"
#include "support/testmain.h"

#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/resource.h>
#endif

using Lines = QList<QByteArray>;

class TestLineList : public QObject
{
    Q_OBJECT

private:
    // Lives as long as the test object, so a file left by one row or test is still there for the
    // next one. Tests therefore use file names of their own or overwrite what they find.
    QTemporaryDir m_dir;

    // LineList takes its paths as encoded bytes, not as QString, so the name is encoded here once
    // for load and save.
    QByteArray path(const char *name) const { return QFile::encodeName(m_dir.filePath(name)); }

    // A failed check in here returns from this helper only: the test is marked as failed, but its
    // caller carries on with whatever the file holds.
    void write(const QByteArray &p, const QByteArray &bytes)
    {
        QFile f(QString::fromUtf8(p));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(f.write(bytes), bytes.size());
    }

    // The "<missing>" text keeps a file that could not be opened apart from an empty one. Without
    // it, the empty-list row of the saving test would pass even if save had made no file.
    static QByteArray read(const QByteArray &p)
    {
        QFile f(QString::fromUtf8(p));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

private slots:
    void load_splitsLines_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<Lines>("items");
        // A final break ends the last line and does not begin another, so these bytes give two
        // items, the same as the next row without the break.
        QTest::newRow("CR LF") << QByteArray("a\r\nb\r\n") << Lines{"a", "b"};
        QTest::newRow("no final break") << QByteArray("a\r\nb") << Lines{"a", "b"};
        QTest::newRow("LF LF") << QByteArray("a\n\nb") << Lines{"a", "", "b"};
        // Only CR followed by LF is one break. In the opposite order they are two, with an empty
        // line between them, just like LF LF and CR CR.
        QTest::newRow("LF CR") << QByteArray("a\n\rb") << Lines{"a", "", "b"};
        QTest::newRow("CR CR") << QByteArray("a\r\rb") << Lines{"a", "", "b"};
        QTest::newRow("lone CR") << QByteArray("a\rb") << Lines{"a", "b"};
        QTest::newRow("lone LF") << QByteArray("a\nb\n") << Lines{"a", "b"};
        // One break alone closes one empty line, while an empty file has no lines at all: {""} and
        // {} are different results.
        QTest::newRow("only CR LF") << QByteArray("\r\n") << Lines{""};
        QTest::newRow("empty file") << QByteArray() << Lines{};
        // The length is given because a QByteArray made from the bare literal would stop at its
        // first zero byte. The "a" before the zero byte still counts as a line although no break
        // ends it; "b" and "c" are dropped.
        QTest::newRow("zero byte ends the list")
            << QByteArray("a\0b\r\nc", 6) << Lines{"a"};
        // Nothing stands before the zero byte, so the list is empty rather than holding one empty
        // item.
        QTest::newRow("zero byte first") << QByteArray("\0a", 2) << Lines{};
        QTest::newRow("utf-8 BOM stays in the first item")
            << QByteArray("\xEF\xBB\xBFname\r\n") << Lines{"\xEF\xBB\xBFname"};
        // Items are raw bytes: these are not valid UTF-8 and must come through undecoded, with the
        // trailing space left untrimmed.
        QTest::newRow("Windows-1251 bytes kept") << QByteArray("\xcf\xf0\xe8\xe2\xe5\xf2 \r\n")
                                                 << Lines{"\xcf\xf0\xe8\xe2\xe5\xf2 "};
    }

    void load_splitsLines()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(Lines, items);
        const QByteArray p = path("list.txt");
        write(p, bytes);
        LineList list;
        // An item already in the list shows that load replaces the contents and does not add to
        // them, also when the file is empty.
        list.append("old");
        list.load(p);
        QCOMPARE(list.count(), items.size()); // counted before the split
        QCOMPARE(list.items(), items);
        // The static count over the raw bytes must follow the same rules as the split, zero byte
        // included, or the two would disagree on a row.
        QCOMPARE(LineList::countLines(bytes), items.size());
    }

    // A bounded reading stops as soon as the file holds more lines than it may,
    // and counts a line break cut between two pieces of the reading once.
    void load_boundedByLines_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("maxLines");
        QTest::addColumn<bool>("read");
        QTest::newRow("as many lines as allowed") << QByteArray("a\r\nb\r\n") << 2 << true;
        QTest::newRow("as many, no final break") << QByteArray("a\r\nb") << 2 << true;
        QTest::newRow("one more") << QByteArray("a\r\nb\r\nc") << 2 << false;
        // Three breaks close three empty lines, one above the limit of two: empty lines count like
        // others.
        QTest::newRow("one more, empty") << QByteArray("\r\n\r\n\r\n") << 2 << false;
        // The 13 bytes hold four lines, but only "a" and "b" stand before the zero byte, so the
        // limit of two is kept.
        QTest::newRow("lines after a zero byte do not count")
            << QByteArray("a\r\nb\r\n\0c\r\nd\r\n", 13) << 2 << true;
        // With 65,535 letters in front, CR is the last byte of the first 64 KiB and LF the first
        // byte after it. Counted as two breaks they would make three lines (the letters, an empty
        // one, "b") and the file would be refused.
        QTest::newRow("CR LF split between two pieces")
            << QByteArray(64 * 1024 - 1, 'x') + "\r\nb" << 2 << true;
        // The limit itself is allowed: zero lines fit a limit of zero.
        QTest::newRow("none allowed, empty file") << QByteArray() << 0 << true;
    }

    void load_boundedByLines()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, maxLines);
        QFETCH(bool, read);
        const QByteArray p = path("bounded.txt");
        write(p, bytes);
        LineList list;
        list.append("old");
        // Too many lines is not a failure with a message: load returns false and leaves the list
        // as it was, here still holding "old".
        QCOMPARE(list.load(p, maxLines), read);
        QCOMPARE(list.items(), read ? LineList::splitLines(bytes) : Lines{"old"});
    }

    // Where a file cut after its first lines ends: past their line break.
    void endOfLines_isPastTheLastKeptBreak_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("end");
        QTest::newRow("CR LF") << QByteArray("a\r\nb\r\nc\r\n") << 2 << 6;
        // Each break is one byte here, so the second line ends at offset 4: "a", LF, "b", CR.
        QTest::newRow("lone LF and CR") << QByteArray("a\nb\rc") << 2 << 4;
        QTest::newRow("none") << QByteArray("a\r\n") << 0 << 0;
        QTest::newRow("all of them") << QByteArray("a\r\nb") << 2 << 4;
        // Asking for more lines than the bytes hold gives the end of the bytes, 4, and not an
        // error.
        QTest::newRow("more than there are") << QByteArray("a\r\nb") << 5 << 4;
        // Only "a" and its break come before the zero byte, so the end is 3 although three lines
        // were asked for and seven bytes are there.
        QTest::newRow("the list ends at a zero byte") << QByteArray("a\r\n\0b\r\n", 7) << 3 << 3;
        QTest::newRow("empty lines") << QByteArray("\r\n\r\n\r\n") << 2 << 4;
    }

    void endOfLines_isPastTheLastKeptBreak()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, count);
        QFETCH(int, end);
        // QCOMPARE needs both sides to have the same type, hence the conversion of the table's
        // int.
        QCOMPARE(LineList::endOfLines(bytes, count), qsizetype(end));
        // What is left there is those lines, whole.
        QCOMPARE(LineList::splitLines(bytes.first(end)), LineList::splitLines(bytes).mid(0, count));
    }

    // The chooser, the main window and the dialog each keep a copy of the
    // catalogue that start-up read once: the copies read the same lines, and a
    // change to one, before or after the lines were made, is that copy's alone.
    void copiesOfALoadedList_readTheSameLinesAndChangeAlone()
    {
        const QByteArray p = path("shared.txt");
        write(p, "a\r\nb\r\n");
        LineList loaded;
        loaded.load(p);
        LineList chooser = loaded;
        LineList dialog = loaded;
        dialog.append("c"); // the first copy to make the lines changes them
        QCOMPARE(dialog.items(), (Lines{"a", "b", "c"}));
        QCOMPARE(chooser.count(), 2);
        // The dialog's added line must not show here: this copy still reads the two lines of the
        // file.
        QCOMPARE(chooser.item(1), QByteArray("b"));
        chooser.replace(0, "z");
        QCOMPARE(chooser.items(), (Lines{"z", "b"}));
        QCOMPARE(loaded.items(), (Lines{"a", "b"}));
        QCOMPARE(dialog.items(), (Lines{"a", "b", "c"}));

        // The file changes under the copies, and only the list that loads again may see the new
        // text.
        write(p, "new\r\n");
        loaded.load(p); // a new reading leaves the copies as they were
        QCOMPARE(loaded.items(), Lines{"new"});
        QCOMPARE(chooser.items(), (Lines{"z", "b"}));
    }

    void load_missingFile_keepsItemsAndReportsPathAsGiven()
    {
        LineList list;
        list.append("kept");
        // A relative name, outside the temporary folder: the message must repeat it as it was
        // passed, not made absolute.
        const QString message = failureOf([&] { list.load("no such file.txt"); });
        QCOMPARE(message, QStringLiteral("Cannot open file no such file.txt"));
        QCOMPARE(list.items(), Lines{"kept"});
    }

    // Only regular files are read; a device or a folder fails like a missing
    // file, and the list keeps its items. (A pipe, which would block, is tried
    // in a child process by tst_hostilefiles.)
    void load_notRegularFile_reportsCannotOpen_data()
    {
        QTest::addColumn<QString>("name");
#ifdef Q_OS_WIN
        // Windows opens the device for these names in any folder.
        QTest::newRow("device NUL") << "NUL";
        QTest::newRow("device name with an extension") << m_dir.filePath("con.txt");
#else
        QTest::newRow("character device") << "/dev/null";
#endif
        QTest::newRow("folder") << m_dir.path();
#ifdef Q_OS_UNIX
        // On Windows QFile::link makes a shortcut (.lnk), a regular file of its own.
        QTest::newRow("link to nothing") << m_dir.filePath("dangling");
#endif
        QTest::newRow("empty path") << QString();
    }

    void load_notRegularFile_reportsCannotOpen()
    {
        QFETCH(QString, name);
#ifdef Q_OS_UNIX
        // Runs for every row, but only the first call makes the link; later ones find it there and
        // fail, which does no harm, so the result is not checked. No test creates "nowhere", so
        // the link stays dangling.
        QFile::link(m_dir.filePath("nowhere"), m_dir.filePath("dangling"));
#endif
        LineList list;
        list.append("kept");
        QCOMPARE(failureOf([&] { list.load(QFile::encodeName(name)); }),
                 QStringLiteral("Cannot open file ") + name);
        QCOMPARE(list.items(), Lines{"kept"});
    }

    void load_linkToFile_readsTheFile()
    {
#ifndef Q_OS_UNIX
        QSKIP("QFile::link makes a shortcut (.lnk) here: a file of its own, which the file system does not follow");
#endif
        const QByteArray target = path("target.txt");
        write(target, "a\r\nb\r\n");
        QVERIFY(QFile::link(QString::fromUtf8(target), m_dir.filePath("link.txt")));
        LineList list;
        list.load(path("link.txt"));
        QCOMPARE(list.items(), (Lines{"a", "b"}));
    }

    // The seeds of the line-list fuzzer and every input it ever found
    // (tests/fixtures/lines/fuzz/, kept there by scripts/fuzz): no item holds a
    // line break or a 0 byte, and saving then loading gives the same items.
    void load_fuzzInputs_keepInvariants_data()
    {
        QTest::addColumn<QString>("file");
        const QString folder = QStringLiteral(TALVIR_FIXTURES "/lines");
        QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            // The path relative to the fixtures names the row, so a failure tells which input
            // caused it.
            QTest::newRow(qPrintable(QDir(folder).relativeFilePath(file))) << file;
        }
    }

    void load_fuzzInputs_keepInvariants()
    {
        QFETCH(QString, file);
        LineList list;
        list.load(QFile::encodeName(file));
        QFile input(file);
        QVERIFY(input.open(QIODevice::ReadOnly));
        // The count is taken before the first call of items(), then compared again with the number
        // of items once the lines are split.
        QCOMPARE(list.count(), LineList::countLines(input.readAll()));
        QCOMPARE(list.count(), list.items().size());
        for (const QByteArray &item : list.items()) {
            QVERIFY(!item.contains('\r'));
            QVERIFY(!item.contains('\n'));
            QVERIFY(!item.contains('\0'));
        }
        // Saved under another name, so the fixtures stay as they are. The round trip depends on
        // the checks above: a break or a zero byte inside an item would split or end the list when
        // it is loaded again.
        const QByteArray p = path("round-trip.txt");
        list.save(p);
        LineList back;
        back.load(p);
        QCOMPARE(back.items(), list.items());
    }

    void save_writesCrLfAfterEveryItem_data()
    {
        QTest::addColumn<Lines>("items");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("two items") << Lines{"a", "b"} << QByteArray("a\r\nb\r\n");
        // No items give an empty file and one empty item gives a single break. That difference
        // lets the load at the end of the test tell the two lists apart.
        QTest::newRow("empty list") << Lines{} << QByteArray("");
        QTest::newRow("one empty item") << Lines{""} << QByteArray("\r\n");
        QTest::newRow("cyrillic") << Lines{"\xc0\xe1"} << QByteArray("\xc0\xe1\r\n");
    }

    void save_writesCrLfAfterEveryItem()
    {
        QFETCH(Lines, items);
        QFETCH(QByteArray, bytes);
        LineList list;
        for (const QByteArray &item : items)
            list.append(item);
        const QByteArray p = path("saved.txt");
        // Longer than what any row saves, so old bytes left behind the new ones would show in the
        // comparison.
        write(p, "previous content that is longer than the new one\r\n");
        list.save(p);
        QCOMPARE(read(p), bytes);

        LineList back;
        back.load(p);
        QCOMPARE(back.items(), items);
    }

    void save_lfOnlyFile_rewritesWithCrLf()
    {
        const QByteArray p = path("lf.txt");
        write(p, "one\ntwo\n");
        LineList list;
        list.load(p);
        // The items do not hold the breaks that ended them, so saving an unchanged list still
        // turns LF into CR LF.
        list.save(p);
        QCOMPARE(read(p), QByteArray("one\r\ntwo\r\n"));
    }

    void save_readOnlyTarget_reportsCannotCreate()
    {
        const QByteArray p = path("ro.dat");
        write(p, "old\r\n");
        QFile::setPermissions(QString::fromUtf8(p), QFileDevice::ReadOwner | QFileDevice::ReadUser);
        LineList list;
        list.append("new");
        const QString message = failureOf([&] { list.save(p); });
        // Made writable again before the checks, because a failing QCOMPARE returns at once and
        // would leave the file read-only in the shared folder.
        QFile::setPermissions(QString::fromUtf8(p), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QCOMPARE(message, QStringLiteral("Cannot create file ") + QString::fromUtf8(p));
        QCOMPARE(read(p), QByteArray("old\r\n"));
    }

    void save_missingFolder_reportsCannotCreate()
    {
        // The folder is never made: save must report it and is not expected to create it.
        const QByteArray p = path("no-folder/x.txt");
        LineList list;
        QCOMPARE(failureOf([&] { list.save(p); }),
                 QStringLiteral("Cannot create file ") + QString::fromUtf8(p));
    }

    // Rewriting the file in place (emptying it, then writing) could leave it
    // empty after a crash, with no copy of its old text anywhere: a folder that
    // takes no new files refuses the save instead, as for a read-only file,
    // and the old text stays whole.
    void save_folderTakesNoNewFiles_refusesAndKeepsOldText()
    {
        // Permission bits do not hold back root, who could create files in the folder regardless.
        // When this returns true, the rest is not run in this process.
        if (Unprivileged::runAgainIfRoot())
            return;
        // A folder of its own, since taking away write permission from the shared one would break
        // the other tests.
        QTemporaryDir dir;
        const QString name = dir.filePath("font.dat");
        write(QFile::encodeName(name), "Arial\r\n12\r\n");
        // Reading and entering are allowed, creating is not. The file itself stays writable, so a
        // save that rewrote it in place would succeed and the test would notice.
        const auto folder = QFileDevice::ReadOwner | QFileDevice::ExeOwner;
        QVERIFY(QFile::setPermissions(dir.path(), folder));
        LineList list;
        list.append("Times");
        list.append("14");

        const QString message = failureOf([&] { list.save(QFile::encodeName(name)); });
        // Given back before the checks, so that the temporary folder can be removed even when one
        // of them fails.
        QFile::setPermissions(dir.path(), folder | QFileDevice::WriteOwner);
        QCOMPARE(message, QStringLiteral("Cannot create file ") + name);
        QCOMPARE(read(QFile::encodeName(name)), QByteArray("Arial\r\n12\r\n"));
        // Hidden entries are listed too, so a leftover temporary file would be seen.
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{"font.dat"});
    }

    void save_writeFails_reportsStreamWriteErrorAndKeepsOldFile()
    {
#ifndef Q_OS_UNIX
        QSKIP("the write is made to fail part-way with a file-size limit (setrlimit), which Windows lacks");
#else
        const QByteArray p = path("big.txt");
        const QByteArray old = "old content\r\n";
        write(p, old);
        LineList list;
        // The 256 KiB item is four times the limit set below, so the write cannot finish.
        list.append(QByteArray(256 * 1024, 'x'));

        // A file-size limit makes the write fail part-way, as a full disk would.
        auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit previous{};
        getrlimit(RLIMIT_FSIZE, &previous);
        rlimit limited = previous;
        // Only the soft limit is lowered. The hard one stays, so the old value can be put back
        // without privileges.
        limited.rlim_cur = 64 * 1024;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &limited), 0);
        const QString message = failureOf([&] { list.save(p); });
        // The limit holds for the whole process, so it is lifted before the checks, which could
        // return early and leave later tests unable to write large files.
        setrlimit(RLIMIT_FSIZE, &previous);
        std::signal(SIGXFSZ, previousHandler);

        QCOMPARE(message, QStringLiteral("Stream write error"));
        QCOMPARE(read(p), old);
        // The pattern also matches names that begin with the target's, so a partly written
        // temporary file named after it would be found.
        QCOMPARE(QDir(m_dir.path()).entryList({"big.txt*"}, QDir::Files | QDir::Hidden),
                 QStringList{"big.txt"});
#endif
    }

    void item_outsideList_reportsPosition_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("position");
        // Positions start at 0, so in a list of one item the first bad position is 1.
        QTest::newRow("one past a one-item list") << 1 << 1;
        QTest::newRow("empty list") << 0 << 0;
        QTest::newRow("negative") << 2 << -1;
    }

    void item_outsideList_reportsPosition()
    {
        QFETCH(int, count);
        QFETCH(int, position);
        LineList list;
        for (int i = 0; i < count; ++i)
            list.append("x");
        QCOMPARE(failureOf([&] { list.item(position); }),
                 QStringLiteral("List index out of bounds (%1)").arg(position));
    }

    void replace_positions_data()
    {
        QTest::addColumn<Lines>("before");
        QTest::addColumn<int>("position");
        QTest::addColumn<Lines>("after");
        QTest::addColumn<bool>("fails");
        QTest::newRow("0 of empty appends") << Lines{} << 0 << Lines{"s"} << false;
        // A position equal to the count appends; one further, as in the next row, fails and
        // changes nothing.
        QTest::newRow("1 of one appends") << Lines{"a"} << 1 << Lines{"a", "s"} << false;
        QTest::newRow("2 of one fails") << Lines{"a"} << 2 << Lines{"a"} << true;
        QTest::newRow("inside replaces") << Lines{"a", "b", "c"} << 1 << Lines{"a", "s", "c"} << false;
        QTest::newRow("negative fails") << Lines{"a"} << -1 << Lines{"a"} << true;
    }

    void replace_positions()
    {
        QFETCH(Lines, before);
        QFETCH(int, position);
        QFETCH(Lines, after);
        QFETCH(bool, fails);
        LineList list;
        for (const QByteArray &item : before)
            list.append(item);
        const QString message = failureOf([&] { list.replace(position, "s"); });
        // failureOf gives an empty string when the call did not fail, which is what the succeeding
        // rows expect.
        QCOMPARE(message, fails ? QStringLiteral("Unable to insert a line") : QString());
        QCOMPARE(list.items(), after);
    }
};

TALVIR_GUILESS_TEST_MAIN(TestLineList)
#include "tst_linelist.moc"
