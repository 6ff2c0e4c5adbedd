#include "catalogue/catalogue.h"
#include "common/failure.h"
#include "support/failureof.h"
#include "support/unprivileged.h"
#include "support/workingfolder.h"
#include "support/testmain.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using Lines = QList<QByteArray>;
using Step = Catalogue::SaveStep;

Q_DECLARE_METATYPE(Catalogue::SaveStep)

namespace {

const QByteArray &missing = missingFile; // a shorter name for the tables

// What the dialog does at start: names.txt, then files.txt; a failure stops.
QString loadAsAtStart(Catalogue &catalogue)
{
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
        QTest::newRow("nothing added rewrites the lists as loaded")
            << QByteArray("A\nB") << QByteArray("a.txt\rb.txt\n")
            << Lines{} << Lines{}
            << QByteArray("A\r\nB\r\n") << QByteArray("a.txt\r\nb.txt\r\n");
        QTest::newRow("an empty pair is a pair")
            << QByteArray("A\r\n") << QByteArray("a.txt\r\n")
            << Lines{""} << Lines{""}
            << QByteArray("A\r\n\r\n") << QByteArray("a.txt\r\n\r\n");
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
        catalogue.setFaultInjection([&](Step at) {
            seen << at;
            return at == step;
        });
        QCOMPARE(failureOf([&] { catalogue.save(); }), message);
        QVERIFY(seen.contains(step));
        if (!written) {
            QCOMPARE(readFile("names.txt"), namesBefore);
            QCOMPARE(readFile("files.txt"), filesBefore);
            QCOMPARE(entries(), before);
        }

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
        catalogue.setFaultInjection({});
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
        QTest::newRow("replacing names.txt") << Step::ReplaceNames << true;
        QTest::newRow("replacing files.txt") << Step::ReplaceFiles << true;
        QTest::newRow("removing the marker") << Step::RemoveMarker << true;
    }

    void save_deathAtAnyStep_nextStartFindsOneWholeCatalogue()
    {
        QFETCH(Step, step);
        QFETCH(bool, written);
        struct Death {};
        writeFile("names.txt", "A\r\nB\r\n");
        writeFile("files.txt", "a.txt\r\nb.txt\r\n");
        {
            Catalogue catalogue;
            loadAsAtStart(catalogue);
            catalogue.append("C", "c.txt");
            catalogue.setFaultInjection([&](Step at) {
                if (at == step)
                    throw Death();
                return false;
            });
            QVERIFY_THROWS_EXCEPTION(Death, catalogue.save());
        }
        QVERIFY(entries().size() > 2); // what the commit had under way is still there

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
        Catalogue second = Catalogue::readAtStart();

        first.append("FROM_FIRST", "first.txt");
        first.save();
        second.append("FROM_SECOND", "second.txt");
        second.save();
        first.append("AGAIN_FIRST", "again.txt");
        first.save();

        QCOMPARE(readFile("names.txt"), QByteArray("A\r\nFROM_FIRST\r\nFROM_SECOND\r\nAGAIN_FIRST\r\n"));
        QCOMPARE(readFile("files.txt"), QByteArray("a.txt\r\nfirst.txt\r\nsecond.txt\r\nagain.txt\r\n"));
        QCOMPARE(first.names().count(), 4);
        QCOMPARE(entries(), (QStringList{"files.txt", "names.txt"}));
    }

    // The files no longer begin with the pairs read at start: adding to them
    // would put the new pairs among entries the user did not see.
    void save_catalogueChangedOnDisk_refusesAndChangesNothing_data()
    {
        QTest::addColumn<QByteArray>("namesNow");
        QTest::addColumn<QByteArray>("filesNow");
        QTest::newRow("an entry removed") << QByteArray("B\r\n") << QByteArray("b.txt\r\n");
        QTest::newRow("entries reordered") << QByteArray("B\r\nA\r\n") << QByteArray("b.txt\r\na.txt\r\n");
        QTest::newRow("a file changed") << QByteArray("A\r\nB\r\n") << QByteArray("a.txt\r\nz.txt\r\n");
        QTest::newRow("a name added without its file")
            << QByteArray("A\r\nB\r\nX\r\n") << QByteArray("a.txt\r\nb.txt\r\n");
    }

    void save_catalogueChangedOnDisk_refusesAndChangesNothing()
    {
        QFETCH(QByteArray, namesNow);
        QFETCH(QByteArray, filesNow);
        writeFile("names.txt", "A\r\nB\r\n");
        writeFile("files.txt", "a.txt\r\nb.txt\r\n");
        Catalogue catalogue;
        loadAsAtStart(catalogue);
        catalogue.append("C", "c.txt");
        writeFile("names.txt", namesNow);
        writeFile("files.txt", filesNow);

        QCOMPARE(failureOf([&] { catalogue.save(); }), Messages::catalogueChanged());
        QCOMPARE(readFile("names.txt"), namesNow);
        QCOMPARE(readFile("files.txt"), filesNow);
        QCOMPARE(entries(), (QStringList{"files.txt", "names.txt"}));
        QCOMPARE(catalogue.names().items(), (Lines{"A", "B", "C"}));
    }

    void save_lockHeldByAnotherCopy_refusesUntilItIsFree()
    {
        writeFile("names.txt", "A\r\n");
        writeFile("files.txt", "a.txt\r\n");
        Catalogue catalogue;
        loadAsAtStart(catalogue);
        catalogue.append("B", "b.txt");
        catalogue.setLockTimeout(50);
        {
            QLockFile other(Catalogue::lockName);
            QVERIFY(other.tryLock(0));
            QCOMPARE(failureOf([&] { catalogue.save(); }), Messages::catalogueBusy());
            QCOMPARE(readFile("names.txt"), QByteArray("A\r\n"));
        }
        catalogue.save();
        QCOMPARE(readFile("names.txt"), QByteArray("A\r\nB\r\n"));
        QCOMPARE(entries(), (QStringList{"files.txt", "names.txt"}));
    }

    // The user may write names.txt and files.txt but may not create files in
    // their folder: the new pairs are appended in place, both files opened for
    // writing before either changes, and a failed second write undone.
    void save_folderTakesNoNewFiles_writesInPlace_data()
    {
        QTest::addColumn<QByteArray>("namesBefore");
        QTest::addColumn<QByteArray>("filesBefore");
        QTest::addColumn<QString>("readOnly");
        QTest::addColumn<Step>("failing"); // Step::WriteNames: none (not a step in place)
        QTest::addColumn<QString>("message");
        QTest::addColumn<QByteArray>("namesAfter");
        QTest::addColumn<QByteArray>("filesAfter");

        const QByteArray names = "A\r\n";
        const QByteArray files = "a.txt\r\n";
        QTest::newRow("appended") << names << files << "" << Step::WriteNames << ""
                                  << QByteArray("A\r\nB\r\n") << QByteArray("a.txt\r\nb.txt\r\n");
        QTest::newRow("last lines without their breaks")
            << QByteArray("A") << QByteArray("a.txt") << "" << Step::WriteNames << ""
            << QByteArray("A\r\nB\r\n") << QByteArray("a.txt\r\nb.txt\r\n");
        QTest::newRow("lone LF line ends are kept")
            << QByteArray("A\n") << QByteArray("a.txt\n") << "" << Step::WriteNames << ""
            << QByteArray("A\nB\r\n") << QByteArray("a.txt\nb.txt\r\n");
        QTest::newRow("a 0 byte: rewritten whole")
            << QByteArray("A\r\n\0old", 7) << files << "" << Step::WriteNames << ""
            << QByteArray("A\r\nB\r\n") << QByteArray("a.txt\r\nb.txt\r\n");
        QTest::newRow("writing files.txt fails: names.txt as it was")
            << names << files << "" << Step::AppendFiles << "Stream write error" << names << files;
        QTest::newRow("writing names.txt fails") << names << files << "" << Step::AppendNames
                                                 << "Stream write error" << names << files;
        QTest::newRow("files.txt read-only") << names << files << "files.txt" << Step::WriteNames
                                             << "Cannot create file files.txt" << names << files;
    }

    void save_folderTakesNoNewFiles_writesInPlace()
    {
        if (Unprivileged::runAgainIfRoot())
            return;
        QFETCH(QByteArray, namesBefore);
        QFETCH(QByteArray, filesBefore);
        QFETCH(QString, readOnly);
        QFETCH(Step, failing);
        QFETCH(QString, message);
        QFETCH(QByteArray, namesAfter);
        QFETCH(QByteArray, filesAfter);
        writeFile("names.txt", namesBefore);
        writeFile("files.txt", filesBefore);
        Catalogue catalogue;
        loadAsAtStart(catalogue);
        catalogue.append("B", "b.txt");
        catalogue.setFaultInjection([&](Step at) { return at == failing && at != Step::WriteNames; });
        if (!readOnly.isEmpty())
            QVERIFY(QFile::setPermissions(readOnly, QFileDevice::ReadOwner));
        const auto folder = QFileDevice::ReadOwner | QFileDevice::ExeOwner;
        QVERIFY(QFile::setPermissions(m_folder->path(), folder));

        const QString failure = failureOf([&] { catalogue.save(); });
        QFile::setPermissions(m_folder->path(), folder | QFileDevice::WriteOwner);
        QCOMPARE(failure, message);
        QCOMPARE(readFile("names.txt"), namesAfter);
        QCOMPARE(readFile("files.txt"), filesAfter);
        QCOMPARE(entries(), (QStringList{"files.txt", "names.txt"}));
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

        QTest::newRow("neither file: written")
            << missing << missing << "Cannot open file names.txt" << ""
            << QByteArray("N\r\n") << QByteArray("n.txt\r\n");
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
        QDir::setCurrent(m_folder->path());
        QCOMPARE(readFile("names.txt"), QByteArray("A\r\nB\r\n"));
        QCOMPARE(readFile("files.txt"), QByteArray("a.txt\r\nb.txt\r\n"));
    }

    void save_keepsPermissionsAndLinks()
    {
#ifndef Q_OS_UNIX
        QSKIP("QFile::link makes a shortcut (.lnk) here, a file of its own, and a file's group has no mode bits");
#endif
        writeFile("real-names.txt", "A\r\n");
        QVERIFY(QFile::link("real-names.txt", "names.txt"));
        writeFile("files.txt", "a.txt\r\n");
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
