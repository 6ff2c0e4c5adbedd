/*
 * Saves a catalogue kept as two parallel files, names.txt and files.txt, and checks that their
 * lines still pair up after failures, crashes and saves by a second copy. A typical test writes
 * the files by bare name in a fresh folder, reads them into a Catalogue, appends a pair, saves,
 * then compares the bytes and the folder's entries. Where the folder takes new files, a save goes
 * through .new files and a marker; otherwise it appends in place. An injected callback is asked at
 * the steps of a save: returning true makes the step fail, throwing stands for the death of the
 * process.
 */
#include "catalogue/catalogue.h"
#include "catalogue/cataloguefiles.h"
#include "catalogue/cataloguetestaccess.h"
#include "common/durablefile.h"
#include "common/failure.h"
#include "common/filelock.h"
#include "support/failureof.h"
#include "support/unprivileged.h"
#include "support/workingfolder.h"
#include "support/testmain.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using Lines = QList<QByteArray>;
using Step = CatalogueCommit::Step;

Q_DECLARE_METATYPE(CatalogueCommit::Step)

namespace {

// In a table cell this value stands for an absent file, both when a test sets up the folder and
// when it compares what readFile returns.
const QByteArray &missing = missingFile; // a shorter name for the tables

// The folder takes no new files while this lives (its owner may still write
// the files in it).
class FolderTakesNoNewFiles
{
public:
    explicit FolderTakesNoNewFiles(QString folder) : m_folder(std::move(folder))
    {
        // Creating, renaming and removing entries need the write bit of the folder, while writing
        // an existing file goes by that file's own mode. The execute bit stays so that the files
        // can still be reached.
        QVERIFY(QFile::setPermissions(m_folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    }
    // Gives the write bit back so that the folder can be cleaned up. Tests declare the guard
    // before a Catalogue of the same scope, so the guard is destroyed after it.
    ~FolderTakesNoNewFiles()
    {
        QFile::setPermissions(m_folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

private:
    QString m_folder;
};

// What the dialog does at start: names.txt, then files.txt; a failure stops.
QString loadAsAtStart(Catalogue &catalogue)
{
    // A failure in loadNames() skips loadFiles(); one in loadFiles() comes when the names are
    // already read. The result is the message, empty when both lists were read. Tests that need a
    // start to complete or undo an interrupted commit use Catalogue::readAtStart() instead.
    return failureOf([&] {
        catalogue.loadNames();
        catalogue.loadFiles();
    });
}

void appendAll(Catalogue &catalogue, const Lines &names, const Lines &files)
{
    for (qsizetype i = 0; i < names.size(); ++i)
        catalogue.append(names.at(i), files.at(i));
}

} // namespace

class TestCatalogue : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<WorkingFolder> m_folder;

    static QStringList entries() { return WorkingFolder::entries(); }

private slots:
    // Runs before each data row too, so a row starts without the files of the one before;
    // cleanup() follows even when the test failed.
    void init() { m_folder = std::make_unique<WorkingFolder>(); }
    void cleanup() { m_folder.reset(); }

    void save_writesBothListsWithCrLf_data()
    {
        QTest::addColumn<QByteArray>("namesBefore");
        QTest::addColumn<QByteArray>("filesBefore");
        QTest::addColumn<Lines>("addedNames");
        QTest::addColumn<Lines>("addedFiles");
        QTest::addColumn<QByteArray>("namesAfter");
        QTest::addColumn<QByteArray>("filesAfter");

        QTest::newRow("two sections and one added, last")
            << QByteArray("A\r\nB\r\n") << QByteArray("a.txt\r\nb.txt\r\n")
            << Lines{"C"} << Lines{"c.txt"}
            << QByteArray("A\r\nB\r\nC\r\n") << QByteArray("a.txt\r\nb.txt\r\nc.txt\r\n");
        // Loading splits at a lone LF, a lone CR and the end of the file: a.txt CR b.txt LF gives
        // a.txt and b.txt. Saving ends each line with CR LF, so even an "OK" with nothing added
        // changes the bytes.
        QTest::newRow("nothing added rewrites the lists as loaded")
            << QByteArray("A\nB") << QByteArray("a.txt\rb.txt\n")
            << Lines{} << Lines{}
            << QByteArray("A\r\nB\r\n") << QByteArray("a.txt\r\nb.txt\r\n");
        // Pairs are matched by position, so dropping the blank line would shift the pairs after
        // it. The empty name becomes a bare CR LF after A's line.
        QTest::newRow("an empty pair is a pair")
            << QByteArray("A\r\n") << QByteArray("a.txt\r\n")
            << Lines{""} << Lines{""}
            << QByteArray("A\r\n\r\n") << QByteArray("a.txt\r\n\r\n");
        // Names and paths are bytes, not text: high bytes, a trailing space and a leading space
        // come out as they went in.
        QTest::newRow("Windows-1251 bytes and spaces kept")
            << QByteArray("") << QByteArray("")
            << Lines{"\xc0\xed\xe3\xeb ", " x"} << Lines{"C:\\\xf1\xeb.rtf", "/d/a b.txt"}
            << QByteArray("\xc0\xed\xe3\xeb \r\n x\r\n") << QByteArray("C:\\\xf1\xeb.rtf\r\n/d/a b.txt\r\n");
        QTest::newRow("a new user: neither file there")
            << missing << missing << Lines{"A"} << Lines{"a.txt"}
            << QByteArray("A\r\n") << QByteArray("a.txt\r\n");
    }

    void save_writesBothListsWithCrLf()
    {
        QFETCH(QByteArray, namesBefore);
        QFETCH(QByteArray, filesBefore);
        QFETCH(Lines, addedNames);
        QFETCH(Lines, addedFiles);
        QFETCH(QByteArray, namesAfter);
        QFETCH(QByteArray, filesAfter);
        writeFile("names.txt", namesBefore);
        writeFile("files.txt", filesBefore);

        Catalogue catalogue;
        loadAsAtStart(catalogue);
        appendAll(catalogue, addedNames, addedFiles);
        catalogue.save();

        QCOMPARE(readFile("names.txt"), namesAfter);
        QCOMPARE(readFile("files.txt"), filesAfter);
        QCOMPARE(entries(), (QStringList{"files.txt", "names.txt"}));
    }

    // Every step of the commit fails once, as the system would make it fail;
    // then the program starts again. Whatever the step, the catalogue is
    // wholly the old one or wholly the new one, and nothing is left beside it.
    void save_failingStep_leavesOneWholeCatalogue_data()
    {
        QTest::addColumn<Step>("step");
        QTest::addColumn<QByteArray>("namesBefore");
        QTest::addColumn<QByteArray>("filesBefore");
        QTest::addColumn<QString>("message"); // empty: "OK" succeeds
        QTest::addColumn<bool>("written");

        const QByteArray names = "A\r\nB\r\n";
        const QByteArray files = "a.txt\nb.txt"; // rewritten with CR LF when saved
        // The flag written tells which catalogue the next start has to find. It changes between
        // replacing names.txt, where the failed save puts everything back, and replacing
        // files.txt, where the marker carries the change forward.
        const struct {
            const char *name;
            Step step;
            const char *message;
            bool written;
        } steps[] = {
            {"writing names.txt", Step::WriteNames, "Stream write error", false},
            {"writing files.txt", Step::WriteFiles, "Stream write error", false},
            {"writing the marker", Step::WriteMarker, "Cannot create file names.txt", false},
            {"replacing names.txt", Step::ReplaceNames, "Cannot create file names.txt", false},
            // Past the marker the change counts: the next start completes it.
            {"replacing files.txt", Step::ReplaceFiles, "Cannot create file files.txt", true},
            {"removing the marker", Step::RemoveMarker, "", true},
        };
        for (const auto &row : steps) {
            QTest::addRow("%s, catalogue there", row.name)
                << row.step << names << files << QString::fromLatin1(row.message) << row.written;
            QTest::addRow("%s, no catalogue yet", row.name)
                << row.step << missing << missing << QString::fromLatin1(row.message) << row.written;
        }
    }

    void save_failingStep_leavesOneWholeCatalogue()
    {
        QFETCH(Step, step);
        QFETCH(QByteArray, namesBefore);
        QFETCH(QByteArray, filesBefore);
        QFETCH(QString, message);
        QFETCH(bool, written);
        writeFile("names.txt", namesBefore);
        writeFile("files.txt", filesBefore);
        const QStringList before = entries();

        Catalogue catalogue;
        loadAsAtStart(catalogue);
        catalogue.append("C", "c.txt");
        QList<Step> seen;
        // The callback notes the steps it is asked about and fails the chosen one. The check of
        // seen below matters most for removing the marker: that row expects no message, so it
        // would also pass if the step were not reached at all.
        CatalogueTestAccess::setFaultInjection(catalogue, [&](Step at) {
            seen << at;
            return at == step;
        });
        QCOMPARE(failureOf([&] { catalogue.save(); }), message);
        QVERIFY(seen.contains(step));
        // A failure that undoes the change does so before it reaches the caller, not at the next
        // start. In the other rows the lists may be out of step until then, so nothing is compared
        // yet.
        if (!written) {
            QCOMPARE(readFile("names.txt"), namesBefore);
            QCOMPARE(readFile("files.txt"), filesBefore);
            QCOMPARE(entries(), before);
        }

        // This start completes or clears what the failed save left, so it has to come before the
        // files are read back.
        const Catalogue atStart = Catalogue::readAtStart();
        const QByteArray namesAfter = namesBefore == missing ? QByteArray("C\r\n") : QByteArray("A\r\nB\r\nC\r\n");
        const QByteArray filesAfter =
            filesBefore == missing ? QByteArray("c.txt\r\n") : QByteArray("a.txt\r\nb.txt\r\nc.txt\r\n");
        QCOMPARE(readFile("names.txt"), written ? namesAfter : namesBefore);
        QCOMPARE(readFile("files.txt"), written ? filesAfter : filesBefore);
        QCOMPARE(entries(), written ? (QStringList{"files.txt", "names.txt"}) : before);
        QCOMPARE(atStart.names().count(), atStart.files().count());

        // Nothing was lost on the way, and nothing is added twice: the next
        // "OK" leaves both lists with C once.
        CatalogueTestAccess::setFaultInjection(catalogue, {});
        // The same object saves again with C still appended. In the rows marked written the disk
        // already has C, so the save must recognise its own pair; in the others it adds it now.
        catalogue.save();
        QCOMPARE(readFile("names.txt"), namesAfter);
        QCOMPARE(readFile("files.txt"), filesAfter);
        QCOMPARE(entries(), (QStringList{"files.txt", "names.txt"}));
    }

    // The process dies at each step (nothing after it runs, no clean-up on
    // the way out); the next start completes or undoes the commit, and a
    // second death during that start changes nothing.
    void save_deathAtAnyStep_nextStartFindsOneWholeCatalogue_data()
    {
        QTest::addColumn<Step>("step");
        QTest::addColumn<bool>("written");
        QTest::newRow("writing names.txt") << Step::WriteNames << false;
        QTest::newRow("writing files.txt") << Step::WriteFiles << false;
        QTest::newRow("writing the marker") << Step::WriteMarker << false;
        // A failing rename here is undone by the save itself, but a dead process can undo nothing.
        // The marker is already in place, so the next start completes the commit; that is why this
        // row is true where the failing one is false.
        QTest::newRow("replacing names.txt") << Step::ReplaceNames << true;
        QTest::newRow("replacing files.txt") << Step::ReplaceFiles << true;
        QTest::newRow("removing the marker") << Step::RemoveMarker << true;
    }

    void save_deathAtAnyStep_nextStartFindsOneWholeCatalogue()
    {
        QFETCH(Step, step);
        QFETCH(bool, written);
        // A type unrelated to Failure, so a handler for ordinary failures does not catch it and
        // the rest of the save does not run.
        struct Death {};
        writeFile("names.txt", "A\r\nB\r\n");
        writeFile("files.txt", "a.txt\r\nb.txt\r\n");
        {
            Catalogue catalogue;
            loadAsAtStart(catalogue);
            catalogue.append("C", "c.txt");
            CatalogueTestAccess::setFaultInjection(catalogue, [&](Step at) {
                if (at == step)
                    throw Death();
                return false;
            });
            QVERIFY_THROWS_EXCEPTION(Death, catalogue.save());
        }
        // Guards the test itself: with just the two lists present there would be nothing for the
        // next start to complete or undo.
        QVERIFY(entries().size() > 2); // what the commit had under way is still there

        // The first start settles the interrupted commit; the second must find the same pairs and
        // nothing left beside them.
        for (int start = 0; start < 2; ++start) {
            const Catalogue atStart = Catalogue::readAtStart();
            QCOMPARE(atStart.names().items(), written ? (Lines{"A", "B", "C"}) : (Lines{"A", "B"}));
            QCOMPARE(atStart.files().items(),
                     written ? (Lines{"a.txt", "b.txt", "c.txt"}) : (Lines{"a.txt", "b.txt"}));
            QCOMPARE(entries(), (QStringList{"files.txt", "names.txt"}));
        }
    }

    // Two copies of the program in one folder, each with its own reading at
    // start: each "OK" adds its pairs to what the other wrote.
    void save_twoCopies_neitherLosesTheOthersPairs()
    {
        writeFile("names.txt", "A\r\n");
        writeFile("files.txt", "a.txt\r\n");
        Catalogue first = Catalogue::readAtStart();
        // Both copies know only A at this point. When second saves, the disk already holds
        // FROM_FIRST, so the save has to read the files again and add its pair behind that one
        // rather than write out its own list.
        Catalogue second = Catalogue::readAtStart();

        first.append("FROM_FIRST", "first.txt");
        first.save();
        second.append("FROM_SECOND", "second.txt");
        second.save();
        first.append("AGAIN_FIRST", "again.txt");
        first.save();

        QCOMPARE(readFile("names.txt"), QByteArray("A\r\nFROM_FIRST\r\nFROM_SECOND\r\nAGAIN_FIRST\r\n"));
        QCOMPARE(readFile("files.txt"), QByteArray("a.txt\r\nfirst.txt\r\nsecond.txt\r\nagain.txt\r\n"));
        // The object first has taken over the other copy's pair: A, its own two and FROM_SECOND
        // make 4.
        QCOMPARE(first.names().count(), 4);
        QCOMPARE(entries(), (QStringList{"files.txt", "names.txt"}));
    }

    // The files no longer begin with the pairs read at start: adding to them
    // would put the new pairs among entries the user did not see.
    void save_catalogueChangedOnDisk_refusesSayingWhatChanged_data()
    {
        QTest::addColumn<QByteArray>("namesNow");
        QTest::addColumn<QByteArray>("filesNow");
        QTest::addColumn<QString>("message");
        const QString changed = Messages::catalogueChanged();
        // The check is on the beginning of the lists: A, B were read and the disk now starts with
        // B, so the first entry already differs.
        QTest::newRow("an entry removed") << QByteArray("B\r\n") << QByteArray("b.txt\r\n") << changed;
        QTest::newRow("entries reordered")
            << QByteArray("B\r\nA\r\n") << QByteArray("b.txt\r\na.txt\r\n") << changed;
        QTest::newRow("a file changed") << QByteArray("A\r\nB\r\n") << QByteArray("a.txt\r\nz.txt\r\n") << changed;
        // Nothing removed or reordered: said so.
        QTest::newRow("a name added without its file")
            << QByteArray("A\r\nB\r\nX\r\n") << QByteArray("a.txt\r\nb.txt\r\n") << Messages::catalogueOutOfStep();
    }

    void save_catalogueChangedOnDisk_refusesSayingWhatChanged()
    {
        QFETCH(QByteArray, namesNow);
        QFETCH(QByteArray, filesNow);
        QFETCH(QString, message);
        writeFile("names.txt", "A\r\nB\r\n");
        writeFile("files.txt", "a.txt\r\nb.txt\r\n");
        Catalogue catalogue;
        loadAsAtStart(catalogue);
        catalogue.append("C", "c.txt");
        writeFile("names.txt", namesNow);
        writeFile("files.txt", filesNow);

        QCOMPARE(failureOf([&] { catalogue.save(); }), message);
        QCOMPARE(readFile("names.txt"), namesNow);
        QCOMPARE(readFile("files.txt"), filesNow);
        QCOMPARE(entries(), (QStringList{"files.txt", "names.txt"}));
        // A refusal keeps the appended pair in memory, so the user's entry is not lost.
        QCOMPARE(catalogue.names().items(), (Lines{"A", "B", "C"}));
    }

    void save_lockHeldByAnotherCopy_refusesUntilItIsFree()
    {
        writeFile("names.txt", "A\r\n");
        writeFile("files.txt", "a.txt\r\n");
        Catalogue catalogue;
        loadAsAtStart(catalogue);
        catalogue.append("B", "b.txt");
        {
            // tryLock(0) does not wait. The QLockFile is a file of its own beside the lists; its
            // destructor at the end of the block removes it, which the listing at the end relies
            // on.
            QLockFile other(CatalogueFiles::lock);
            QVERIFY(other.tryLock(0));
            // The same busy state reaches the caller in two ways: trySave() returns it, so that a
            // caller can wait and retry, and save() reports it as a failure with a message.
            QCOMPARE(catalogue.trySave(), Catalogue::SaveOutcome::Busy);
            QCOMPARE(failureOf([&] { catalogue.save(); }), Messages::catalogueBusy());
            QCOMPARE(readFile("names.txt"), QByteArray("A\r\n"));
        }
        QCOMPARE(catalogue.trySave(), Catalogue::SaveOutcome::Saved);
        QCOMPARE(readFile("names.txt"), QByteArray("A\r\nB\r\n"));
        QCOMPARE(entries(), (QStringList{"files.txt", "names.txt"}));
    }

    // The user may write names.txt and files.txt but may not create files in
    // their folder: start-up and "OK" lock names.txt itself, cut what a crash
    // left after the lists, and append the new pairs in place; a failing step
    // leaves the old catalogue.
    void save_folderTakesNoNewFiles_writesInPlace_data()
    {
        QTest::addColumn<QByteArray>("namesBefore");
        QTest::addColumn<QByteArray>("filesBefore");
        QTest::addColumn<QString>("readOnly");
        QTest::addColumn<QList<Step>>("failing");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QByteArray>("namesAfter");
        QTest::addColumn<QByteArray>("filesAfter");

        const QByteArray names = "A\r\n";
        const QByteArray files = "a.txt\r\n";
        const QByteArray namesAdded = "A\r\nB\r\n";
        const QByteArray filesAdded = "a.txt\r\nb.txt\r\n";
        QTest::newRow("appended") << names << files << "" << QList<Step>{} << "" << namesAdded << filesAdded;
        // The old last line needs a break before anything is added: A, then CR LF, then B CR LF.
        // Without it the two names would run together as AB.
        QTest::newRow("last lines without their breaks")
            << QByteArray("A") << QByteArray("a.txt") << "" << QList<Step>{} << "" << namesAdded << filesAdded;
        // Writing in place leaves the old breaks alone, whereas a save through new files turns
        // each of them into CR LF.
        QTest::newRow("lone LF line ends are kept")
            << QByteArray("A\n") << QByteArray("a.txt\n") << "" << QList<Step>{} << ""
            << QByteArray("A\nB\r\n") << QByteArray("a.txt\nb.txt\r\n");
        QTest::newRow("an empty catalogue")
            << QByteArray() << QByteArray() << "" << QList<Step>{} << "" << QByteArray("B\r\n") << QByteArray("b.txt\r\n");
        // What a power cut can leave: the list ends at the first 0 byte, and
        // the new pairs go there, with nothing of the rest left after them.
        QTest::newRow("names.txt ends in 0 bytes")
            << QByteArray("A\r\n\0\0\0\0\0\0\0\0", 11) << files << "" << QList<Step>{} << "" << namesAdded << filesAdded;
        // The explicit length keeps the bytes after the first 0, where a plain C string would end.
        // The list is the first 7 bytes, a.txt CR LF; b.txt CR LF fills bytes 7 to 13, and the
        // rest of the 46 has to be cut, or old lines would follow the new one.
        QTest::newRow("0 bytes, then old lines")
            << names << QByteArray("a.txt\r\n\0old\r\nlines\r\nlonger than the new ones\r\n", 46) << ""
            << QList<Step>{} << "" << namesAdded << filesAdded;
        // A crash between the two files: a pair is whole only when both have it.
        QTest::newRow("a name without its file")
            << QByteArray("A\r\nX\r\n") << files << "" << QList<Step>{} << "" << namesAdded << filesAdded;
        QTest::newRow("a file without its name")
            << names << QByteArray("a.txt\r\nx.txt\r\n") << "" << QList<Step>{} << "" << namesAdded << filesAdded;
        // Read up to the 0 byte, files.txt has one entry against two names, so X counts as
        // unpaired and is cut before B is added.
        QTest::newRow("a name, and its file behind a 0 byte")
            << QByteArray("A\r\nX\r\n") << QByteArray("a.txt\r\n\0.txt\r\n", 14) << "" << QList<Step>{} << ""
            << namesAdded << filesAdded;
        for (const Step step : {Step::AppendNames, Step::AppendFiles, Step::JoinNames, Step::JoinFiles}) {
            QTest::addRow("step %d fails: the old catalogue", int(step))
                << names << files << "" << QList<Step>{step} << "Stream write error" << names << files;
        }
        // names.txt could be written here; it still has to stay as it was, because a pair that can
        // reach just one list must reach neither.
        QTest::newRow("files.txt read-only") << names << files << "files.txt" << QList<Step>{}
                                             << "Cannot create file files.txt" << names << files;
        QTest::newRow("names.txt read-only") << names << files << "names.txt" << QList<Step>{}
                                             << "Cannot create file names.txt" << names << files;
    }

    void save_folderTakesNoNewFiles_writesInPlace()
    {
        // Mode bits do not bind root, so the folder would take new files after all and the other
        // way of saving would be tested.
        if (Unprivileged::runAgainIfRoot())
            return;
        QFETCH(QByteArray, namesBefore);
        QFETCH(QByteArray, filesBefore);
        QFETCH(QString, readOnly);
        QFETCH(QList<Step>, failing);
        QFETCH(QString, message);
        QFETCH(QByteArray, namesAfter);
        QFETCH(QByteArray, filesAfter);
        writeFile("names.txt", namesBefore);
        writeFile("files.txt", filesBefore);
        if (!readOnly.isEmpty())
            QVERIFY(QFile::setPermissions(readOnly, QFileDevice::ReadOwner));
        // Set up after the files are written, since creating them needs the folder's write bit,
        // and kept to the end so that the later start works under the same limits.
        const FolderTakesNoNewFiles noNewFiles(m_folder->path());

        Catalogue catalogue = Catalogue::readAtStart();
        catalogue.append("B", "b.txt");
        CatalogueTestAccess::setFaultInjection(catalogue, [&](Step at) { return failing.contains(at); });
        QCOMPARE(failureOf([&] { catalogue.save(); }), message);
        QCOMPARE(readFile("names.txt"), namesAfter);
        QCOMPARE(readFile("files.txt"), filesAfter);
        QCOMPARE(entries(), (QStringList{"files.txt", "names.txt"}));
        const Catalogue atStart = Catalogue::readAtStart();
        QCOMPARE(atStart.names().count(), atStart.files().count());
    }

    // In place, the process dies at each step: the next start finds the old
    // catalogue, whole and in step, and the next "OK" adds to it cleanly.
    void save_folderTakesNoNewFiles_deathAtAnyStep_nextStartFindsTheOldCatalogue_data()
    {
        QTest::addColumn<Step>("step");
        QTest::addColumn<QByteArray>("namesBefore");
        const struct {
            const char *name;
            Step step;
        } steps[] = {{"appending to names.txt", Step::AppendNames},
                     {"appending to files.txt", Step::AppendFiles},
                     {"joining names.txt", Step::JoinNames},
                     {"joining files.txt", Step::JoinFiles}};
        for (const auto &row : steps) {
            QTest::addRow("%s", row.name) << row.step << QByteArray("A\r\n");
            // What a power cut can leave: never emptied to be written again.
            QTest::addRow("%s, names.txt ending in 0 bytes", row.name)
                << row.step << QByteArray("A\r\n") + QByteArray(32, '\0');
        }
    }

    void save_folderTakesNoNewFiles_deathAtAnyStep_nextStartFindsTheOldCatalogue()
    {
        if (Unprivileged::runAgainIfRoot())
            return;
        QFETCH(Step, step);
        QFETCH(QByteArray, namesBefore);
        struct Death {};
        writeFile("names.txt", namesBefore);
        writeFile("files.txt", "a.txt\r\n");
        const FolderTakesNoNewFiles noNewFiles(m_folder->path());
        {
            Catalogue catalogue = Catalogue::readAtStart();
            // Longer than the pair saved later: the name takes 13 bytes with its break against 3
            // for B. If the next start left anything of it behind, the tail would show after the
            // shorter line.
            catalogue.append("LONGER NAME", "a-much-longer-file-name.txt");
            CatalogueTestAccess::setFaultInjection(catalogue, [&](Step at) {
                if (at == step)
                    throw Death();
                return false;
            });
            QVERIFY_THROWS_EXCEPTION(Death, catalogue.save());
        }
        Catalogue atStart = Catalogue::readAtStart();
        QCOMPARE(atStart.names().items(), Lines{"A"});
        QCOMPARE(atStart.files().items(), Lines{"a.txt"});
        QCOMPARE(readFile("names.txt"), QByteArray("A\r\n"));
        QCOMPARE(readFile("files.txt"), QByteArray("a.txt\r\n"));
        atStart.append("B", "b.txt");
        atStart.save();
        QCOMPARE(readFile("names.txt"), QByteArray("A\r\nB\r\n"));
        QCOMPARE(readFile("files.txt"), QByteArray("a.txt\r\nb.txt\r\n"));
    }

    // In place, another copy holds the lock on names.txt: "OK" is busy and
    // changes nothing, and a start meanwhile reads the files as they are,
    // cutting nothing of what that copy is writing.
    void save_folderTakesNoNewFiles_namesLockedByAnotherCopy_isBusy()
    {
        if (Unprivileged::runAgainIfRoot())
            return;
        writeFile("names.txt", "A\r\nX\r\n");
        writeFile("files.txt", "a.txt\r\n");
        const FolderTakesNoNewFiles noNewFiles(m_folder->path());
        Catalogue catalogue;
        {
            // The lock sits on names.txt itself, because the folder takes no lock file beside it.
            const FileLock other(QStringLiteral("names.txt"));
            QCOMPARE(other.state(), FileLock::State::Taken);
            // X has no file yet, and a start that got the lock would cut it. Without the lock the
            // start must leave it, since the other copy may be about to write its file.
            catalogue = Catalogue::readAtStart();
            QCOMPARE(catalogue.names().items(), (Lines{"A", "X"}));
            catalogue.append("B", "b.txt");
            QCOMPARE(catalogue.trySave(), Catalogue::SaveOutcome::Busy);
            QCOMPARE(readFile("names.txt"), QByteArray("A\r\nX\r\n"));
            QCOMPARE(readFile("files.txt"), QByteArray("a.txt\r\n"));
        }
        // The other copy died between its two files: its name is cut, ours added.
        QCOMPARE(catalogue.trySave(), Catalogue::SaveOutcome::Saved);
        // X still has no file once the lock is free, so it is dropped and B takes its place,
        // although this catalogue had read X at start.
        QCOMPARE(readFile("names.txt"), QByteArray("A\r\nB\r\n"));
        QCOMPARE(readFile("files.txt"), QByteArray("a.txt\r\nb.txt\r\n"));
    }

    // A start while another copy is between its two renames reads the new
    // names and the old files: once that copy is done, "OK" adds to its pairs
    // and says nothing of entries removed or reordered.
    void save_afterStartDuringAnotherCopysCommit_addsToItsPairs()
    {
        writeFile("names.txt", "A\r\nOTHER\r\n");
        writeFile("files.txt", "a.txt\r\n");
        Catalogue catalogue;
        {
            // The held lock keeps this start from settling anything, so it reads two names and one
            // file.
            QLockFile other(CatalogueFiles::lock);
            QVERIFY(other.tryLock(0));
            catalogue = Catalogue::readAtStart();
            catalogue.throwNamesFailure();
            catalogue.throwFilesFailure();
            writeFile("files.txt", "a.txt\r\nother.txt\r\n");
        }
        // What was read, A and OTHER against a.txt, is still the beginning of both files now, so
        // the save accepts them and puts C at the end.
        catalogue.append("C", "c.txt");
        catalogue.save();
        QCOMPARE(readFile("names.txt"), QByteArray("A\r\nOTHER\r\nC\r\n"));
        QCOMPARE(readFile("files.txt"), QByteArray("a.txt\r\nother.txt\r\nc.txt\r\n"));
    }

    // A catalogue longer than the program reads is refused, at start and on
    // "OK", and left as it is.
    void catalogueOfTooManyLines_isRefusedAtStartAndOnOk_data()
    {
        QTest::addColumn<QString>("tooLong");
        QTest::newRow("names.txt") << "names.txt";
        QTest::newRow("files.txt") << "files.txt";
    }

    void catalogueOfTooManyLines_isRefusedAtStartAndOnOk()
    {
        QFETCH(QString, tooLong);
        // The limit itself is allowed: the other list has exactly maxLines lines and must not be
        // the one refused.
        const QByteArray many = QByteArray("n\r\n").repeated(CatalogueFiles::maxLines + 1);
        const QByteArray exactly = QByteArray("n\r\n").repeated(CatalogueFiles::maxLines);
        writeFile("names.txt", tooLong == "names.txt" ? many : exactly);
        writeFile("files.txt", tooLong == "files.txt" ? many : exactly);
        Catalogue catalogue = Catalogue::readAtStart();
        const QString refusal = Messages::catalogueTooLong(tooLong, CatalogueFiles::maxLines);
        // The first kept failure wins. For the files.txt row throwNamesFailure() has to stay
        // silent, or the message would name the wrong list.
        QCOMPARE(failureOf([&] {
                     catalogue.throwNamesFailure();
                     catalogue.throwFilesFailure();
                 }),
                 refusal);
        catalogue.append("N", "n.txt");
        QCOMPARE(failureOf([&] { catalogue.save(); }), refusal);
        QCOMPARE(QFileInfo("names.txt").size(), qint64(tooLong == "names.txt" ? many.size() : exactly.size()));
        QCOMPARE(QFileInfo("files.txt").size(), qint64(tooLong == "files.txt" ? many.size() : exactly.size()));
    }

    // What makes the commit count reaches the disk in order: each new file
    // written and flushed, then the marker, then the renames.
    void save_flushesEveryFileBeforeTheMarkerAndTheMarkerBeforeTheRenames()
    {
        writeFile("names.txt", "A\r\n");
        writeFile("files.txt", "a.txt\r\n");
        Catalogue catalogue = Catalogue::readAtStart();
        catalogue.append("B", "b.txt");
        QStringList steps;
        // The observer is set through a static call, not on one object, and holds references to
        // locals of this test. It has to be taken off after the save, or a later write would call
        // into variables that are gone.
        DurableFile::setObserver([&](DurableFile::Step step, const QString &path, const QString &other) {
            // Temporary names end in a varying six-character part; replacing it makes the steps
            // comparable, so catalogue.commit.Ab12Cd becomes catalogue.commit.XXXXXX. The first
            // group must itself contain a dot, otherwise the marker catalogue.commit, whose ending
            // also has six letters, would turn into catalogue.XXXXXX. In names.txt.new the ending
            // is too short to match.
            const QString name = QFileInfo(path).fileName().replace(QRegularExpression("^(.*\\..*)\\.[A-Za-z0-9]{6}$"), "\\1.XXXXXX");
            switch (step) {
            case DurableFile::Step::Written: steps << "write " + name; break;
            case DurableFile::Step::Flushed: steps << "flush " + name; break;
            case DurableFile::Step::Renamed: steps << "rename " + name + " " + QFileInfo(other).fileName(); break;
            case DurableFile::Step::FolderFlushed: steps << "flush folder"; break;
            case DurableFile::Step::Removed: steps << "remove " + name; break;
            }
        });
        catalogue.save();
        DurableFile::setObserver({});
        const auto at = [&](const QString &step) {
            const qsizetype index = steps.indexOf(step);
            if (index < 0)
                qWarning() << "missing" << step << "in" << steps;
            return index;
        };
        // The marker is written under a temporary name and appears by a rename, so a start sees it
        // complete or not at all.
        const qsizetype marker = at("rename catalogue.commit.XXXXXX catalogue.commit");
        QVERIFY(at("write names.txt.new") >= 0);
        QVERIFY(at("write names.txt.new") < at("flush names.txt.new"));
        QVERIFY(at("write files.txt.new") < at("flush files.txt.new"));
        // The folder is flushed after both files so that their names are on disk as well as their
        // content; a marker that outlived them would promise lists that are not there.
        QVERIFY(at("flush names.txt.new") < at("flush folder"));
        QVERIFY(at("flush files.txt.new") < at("flush folder"));
        QVERIFY(at("flush folder") < at("write catalogue.commit.XXXXXX"));
        QVERIFY(at("write catalogue.commit.XXXXXX") < at("flush catalogue.commit.XXXXXX"));
        QVERIFY(at("flush catalogue.commit.XXXXXX") < marker);
        QVERIFY(marker < at("rename names.txt.new names.txt"));
        QVERIFY(marker < at("rename files.txt.new files.txt"));
        // The marker goes last: if it were removed earlier, a crash before this rename could leave
        // new names beside old files with nothing to say so.
        QVERIFY(at("rename files.txt.new files.txt") < at("remove catalogue.commit"));
    }

    void save_readOnlyTarget_leavesBothFilesAsTheyWere_data()
    {
        QTest::addColumn<QString>("readOnly");
        QTest::newRow("names.txt") << "names.txt";
        QTest::newRow("files.txt") << "files.txt";
    }

    void save_readOnlyTarget_leavesBothFilesAsTheyWere()
    {
        QFETCH(QString, readOnly);
        writeFile("names.txt", "A\r\n");
        writeFile("files.txt", "a.txt\r\n");
        Catalogue catalogue;
        loadAsAtStart(catalogue);
        catalogue.append("B", "b.txt");
        // A rename asks for write permission on the folder, not on the file it replaces, so
        // without a check of its own the save would replace a read-only list.
        QVERIFY(QFile::setPermissions(readOnly, QFileDevice::ReadOwner | QFileDevice::ReadUser));

        const QString message = failureOf([&] { catalogue.save(); });
        QFile::setPermissions(readOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QCOMPARE(message, QStringLiteral("Cannot create file ") + readOnly);
        QCOMPARE(readFile("names.txt"), QByteArray("A\r\n"));
        QCOMPARE(readFile("files.txt"), QByteArray("a.txt\r\n"));
        QCOMPARE(entries(), (QStringList{"files.txt", "names.txt"}));
    }

    // The states in which the lists could not be read at start: saving must
    // not replace a catalogue on disk with lists that do not pair up.
    void save_afterFailedStart_refusesUnlessNothingIsThere_data()
    {
        QTest::addColumn<QByteArray>("namesBefore");
        QTest::addColumn<QByteArray>("filesBefore");
        QTest::addColumn<QString>("startFailure");
        QTest::addColumn<QString>("refusedFor"); // empty: the save goes through
        QTest::addColumn<QByteArray>("namesAfter");
        QTest::addColumn<QByteArray>("filesAfter");

        // With neither file there is nothing to overwrite, so the failed start does not block the
        // save: this is a new user's first entry.
        QTest::newRow("neither file: written")
            << missing << missing << "Cannot open file names.txt" << ""
            << QByteArray("N\r\n") << QByteArray("n.txt\r\n");
        // One list without the other cannot be paired up, so the save names the absent file and
        // leaves the other as it is.
        QTest::newRow("names.txt missing, files.txt there")
            << missing << QByteArray("a.txt\r\n") << "Cannot open file names.txt" << "names.txt"
            << missing << QByteArray("a.txt\r\n");
        QTest::newRow("names.txt read, files.txt missing")
            << QByteArray("A\r\nB\r\n") << missing << "Cannot open file files.txt" << "files.txt"
            << QByteArray("A\r\nB\r\n") << missing;
        QTest::newRow("both read: written")
            << QByteArray("A\r\n") << QByteArray("a.txt\r\n") << "" << ""
            << QByteArray("A\r\nN\r\n") << QByteArray("a.txt\r\nn.txt\r\n");
    }

    void save_afterFailedStart_refusesUnlessNothingIsThere()
    {
        QFETCH(QByteArray, namesBefore);
        QFETCH(QByteArray, filesBefore);
        QFETCH(QString, startFailure);
        QFETCH(QString, refusedFor);
        QFETCH(QByteArray, namesAfter);
        QFETCH(QByteArray, filesAfter);
        writeFile("names.txt", namesBefore);
        writeFile("files.txt", filesBefore);

        Catalogue catalogue;
        QCOMPARE(loadAsAtStart(catalogue), startFailure);
        catalogue.append("N", "n.txt");
        const QString expected = refusedFor.isEmpty() ? QString() : Messages::catalogueFileMissing(refusedFor);
        QCOMPARE(failureOf([&] { catalogue.save(); }), expected);
        QCOMPARE(readFile("names.txt"), namesAfter);
        QCOMPARE(readFile("files.txt"), filesAfter);
    }

    void save_unreadableNames_refusesNamingIt()
    {
        QVERIFY(QDir().mkdir("names.txt")); // there, but no list can be read from it
        writeFile("files.txt", "a.txt\r\n");
        Catalogue catalogue;
        QCOMPARE(loadAsAtStart(catalogue), QStringLiteral("Cannot open file names.txt"));
        catalogue.append("N", "n.txt");
        QCOMPARE(failureOf([&] { catalogue.save(); }), Messages::catalogueFileMissing("names.txt"));
        QCOMPARE(readFile("files.txt"), QByteArray("a.txt\r\n"));
    }

    void save_catalogueCreatedAfterStart_isAddedTo()
    {
        Catalogue catalogue;
        QCOMPARE(loadAsAtStart(catalogue), QStringLiteral("Cannot open file names.txt"));
        // Nothing was read at start, and an empty list is the beginning of whatever is there now,
        // so the save adds to the other's pairs.
        writeFile("names.txt", "Other\r\n");
        writeFile("files.txt", "other.txt\r\n");
        catalogue.append("N", "n.txt");
        catalogue.save();
        QCOMPARE(readFile("names.txt"), QByteArray("Other\r\nN\r\n"));
        QCOMPARE(readFile("files.txt"), QByteArray("other.txt\r\nn.txt\r\n"));
    }

    void save_writesToTheFolderItWasReadFrom()
    {
        writeFile("names.txt", "A\r\n");
        writeFile("files.txt", "a.txt\r\n");
        Catalogue catalogue;
        loadAsAtStart(catalogue);
        catalogue.append("B", "b.txt");

        QTemporaryDir elsewhere;
        QDir::setCurrent(elsewhere.path());
        catalogue.save();
        QCOMPARE(QDir(elsewhere.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
        // readFile() is given bare names, so the current folder has to be set back before the
        // comparison.
        QDir::setCurrent(m_folder->path());
        QCOMPARE(readFile("names.txt"), QByteArray("A\r\nB\r\n"));
        QCOMPARE(readFile("files.txt"), QByteArray("a.txt\r\nb.txt\r\n"));
    }

    void save_keepsPermissionsAndLinks()
    {
#ifndef Q_OS_UNIX
        QSKIP("QFile::link makes a shortcut (.lnk) here, a file of its own, and a file's group has no mode bits");
#endif
        // Renaming a new file over names.txt would replace the link and leave real-names.txt with
        // the old list; the save has to write through to the target.
        writeFile("real-names.txt", "A\r\n");
        QVERIFY(QFile::link("real-names.txt", "names.txt"));
        writeFile("files.txt", "a.txt\r\n");
        // Group write is the telling bit: a newly created file gets its mode through the umask,
        // which commonly drops it, so the save must carry the old mode over.
        const auto shared = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser
                            | QFileDevice::WriteUser | QFileDevice::ReadGroup | QFileDevice::WriteGroup;
        QVERIFY(QFile::setPermissions("files.txt", shared));
        Catalogue catalogue;
        loadAsAtStart(catalogue);
        catalogue.append("B", "b.txt");
        catalogue.save();

        QVERIFY(QFileInfo("names.txt").isSymLink());
        QCOMPARE(readFile("real-names.txt"), QByteArray("A\r\nB\r\n"));
        QCOMPARE(QFile::permissions("files.txt"), shared);
        QCOMPARE(readFile("files.txt"), QByteArray("a.txt\r\nb.txt\r\n"));
        QCOMPARE(entries(), (QStringList{"files.txt", "names.txt", "real-names.txt"}));
    }
};

TALVIR_GUILESS_TEST_MAIN(TestCatalogue)
#include "tst_catalogue.moc"
