#include "catalogue/catalogue.h"
#include "common/failure.h"
#include "support/failureof.h"
#include "support/workingfolder.h"
#include "support/testmain.h"

#include <QDir>
#include <QFile>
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

    void save_failingStep_leavesBothFilesAsTheyWere_data()
    {
        QTest::addColumn<Step>("step");
        QTest::addColumn<QByteArray>("namesBefore");
        QTest::addColumn<QByteArray>("filesBefore");
        QTest::addColumn<QString>("message");

        const QByteArray names = "A\r\nB\r\n";
        const QByteArray files = "a.txt\nb.txt"; // rewritten with CR LF when saved
        const struct {
            const char *name;
            Step step;
            const char *message;
        } steps[] = {
            {"writing names.txt", Step::WriteNames, "Stream write error"},
            {"writing files.txt", Step::WriteFiles, "Stream write error"},
            {"setting names.txt aside", Step::SetNamesAside, "Cannot create file names.txt"},
            {"replacing names.txt", Step::ReplaceNames, "Cannot create file names.txt"},
            {"replacing files.txt", Step::ReplaceFiles, "Cannot create file files.txt"},
        };
        for (const auto &row : steps) {
            QTest::addRow("%s, catalogue there", row.name)
                << row.step << names << files << QString::fromLatin1(row.message);
            if (row.step != Step::SetNamesAside) // a names.txt that is not there is not set aside
                QTest::addRow("%s, no catalogue yet", row.name)
                    << row.step << missing << missing << QString::fromLatin1(row.message);
        }
    }

    void save_failingStep_leavesBothFilesAsTheyWere()
    {
        QFETCH(Step, step);
        QFETCH(QByteArray, namesBefore);
        QFETCH(QByteArray, filesBefore);
        QFETCH(QString, message);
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
        QCOMPARE(readFile("names.txt"), namesBefore);
        QCOMPARE(readFile("files.txt"), filesBefore);
        QCOMPARE(entries(), before);

        // Nothing was lost on the way: the next save writes both lists.
        catalogue.setFaultInjection({});
        catalogue.save();
        QVERIFY(readFile("names.txt").endsWith("C\r\n"));
        QVERIFY(readFile("files.txt").endsWith("c.txt\r\n"));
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
            << missing << QByteArray("a.txt\r\n") << "Cannot open file names.txt" << "files.txt"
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
        const QString expected = refusedFor.isEmpty() ? QString() : Catalogue::unpairedSaveRefusal(refusedFor);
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
        QCOMPARE(failureOf([&] { catalogue.save(); }), Catalogue::unpairedSaveRefusal("names.txt"));
        QCOMPARE(readFile("files.txt"), QByteArray("a.txt\r\n"));
    }

    void save_catalogueCreatedAfterStart_isNotReplaced()
    {
        Catalogue catalogue;
        QCOMPARE(loadAsAtStart(catalogue), QStringLiteral("Cannot open file names.txt"));
        writeFile("names.txt", "Other\r\n");
        writeFile("files.txt", "other.txt\r\n");
        catalogue.append("N", "n.txt");
        QCOMPARE(failureOf([&] { catalogue.save(); }), Catalogue::unpairedSaveRefusal("names.txt"));
        QCOMPARE(readFile("names.txt"), QByteArray("Other\r\n"));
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
