#include "catalogue/catalogue.h"
#include "support/childprocess.h"
#include "support/testmain.h"
#include "support/unprivileged.h"
#include "support/workingfolder.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QThread>
#include <QtTest>

#include <memory>
#include <vector>

using Lines = QList<QByteArray>;

namespace {

// The folder takes no new files while this lives.
class FolderTakesNoNewFiles
{
public:
    FolderTakesNoNewFiles(QString folder, bool active) : m_folder(std::move(folder)), m_active(active)
    {
        if (m_active)
            QVERIFY(QFile::setPermissions(m_folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    }
    ~FolderTakesNoNewFiles()
    {
        if (m_active)
            QFile::setPermissions(m_folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

private:
    QString m_folder;
    bool m_active;
};

} // namespace

// Copies of the program at work on one catalogue, in an ordinary folder and
// in one that takes no new files (where the files are written in place, as a
// user without write access to the folder): killed (SIGKILL) at random
// instants while they add pairs, hundreds of times, and several saving at
// once. Every next start finds a whole catalogue, in step, with every pair
// committed before still there, and nothing left beside it. Not timed: the
// instants are random, the checks are not.
class TestCatalogueCrash : public QObject
{
    Q_OBJECT

    // The loop's path as the build gave it, made whole before a test moves the
    // working directory: on Windows a path without a drive ("/work/...") is on
    // the drive of the working directory.
    const QString m_commitLoop = QFileInfo(QStringLiteral(COMMIT_LOOP_PATH)).absoluteFilePath();

private slots:
    void save_killedAtRandomInstants_nextStartFindsOneWholeCatalogue_data()
    {
        QTest::addColumn<bool>("inPlace");
        QTest::newRow("ordinary folder") << false;
        QTest::newRow("folder that takes no new files") << true;
    }

    void save_killedAtRandomInstants_nextStartFindsOneWholeCatalogue()
    {
        QFETCH(bool, inPlace);
        if (inPlace && Unprivileged::runAgainIfRoot())
            return;
        const WorkingFolder folder;
        writeFile("names.txt", "");
        writeFile("files.txt", "");
        const FolderTakesNoNewFiles noNewFiles(folder.path(), inPlace);
        const quint32 seed = QRandomGenerator::global()->generate();
        qInfo("seed %u", seed);
        QRandomGenerator random(seed);

        constexpr int rounds = 300;
        qsizetype committed = 0;
        int completed = 0; // kills after which the next start completed a commit
        int undone = 0;    // and those after which it undid one
        for (int round = 0; round < rounds; ++round) {
            QProcess child;
            QVERIFY2(startChild(child, m_commitLoop, {folder.path()}), qPrintable(child.errorString()));
            // Most kills land among the commits; every fourth may land in the
            // start-up's own mending of the previous kill.
            if (round % 4 != 0)
                QVERIFY2(child.waitForReadyRead(30'000), child.readAllStandardError().constData());
            // A commit takes some tens of milliseconds, most of them flushing.
            QThread::usleep(random.bounded(100'000));
            child.kill();
            QVERIFY(child.waitForFinished(30'000));
            QVERIFY2(child.exitStatus() == QProcess::CrashExit, child.readAllStandardError().constData());

            const QStringList left = WorkingFolder::entries();
            const QByteArray namesLeft = readFile("names.txt");
            const QByteArray filesLeft = readFile("files.txt");
            if (left.contains("catalogue.commit"))
                ++completed;
            else if (left.contains("names.txt.new") || left.contains("files.txt.new")
                     || namesLeft.contains('\0') || filesLeft.contains('\0')
                     || namesLeft.count('\n') != filesLeft.count('\n'))
                ++undone;
            const Catalogue atStart = Catalogue::readAtStart();
            QVERIFY2(WorkingFolder::entries() == (QStringList{"files.txt", "names.txt"}),
                     qPrintable("left beside the catalogue: " + WorkingFolder::entries().join(", ")));
            const Lines &names = atStart.names().items();
            const Lines &files = atStart.files().items();
            QCOMPARE(names.size(), files.size());
            QVERIFY2(names.size() >= committed, "a pair committed before is gone");
            for (qsizetype k = 0; k < names.size(); ++k) {
                QCOMPARE(names.at(k), "N" + QByteArray::number(k));
                QCOMPARE(files.at(k), "f" + QByteArray::number(k) + ".txt");
            }
            // Byte for byte the program's own form, nothing after the lists.
            QCOMPARE(readFile("names.txt"), LineList(names).toBytes());
            QCOMPARE(readFile("files.txt"), LineList(files).toBytes());
            committed = names.size();
        }
        qInfo("%lld pairs committed; of %d kills, %d left a commit that start-up completed, %d one it undid",
              qlonglong(committed), rounds, completed, undone);
        QVERIFY(committed > 0);
        QVERIFY(completed + undone > 0);
    }

    // Several copies press "OK" again and again at the same time, each with
    // its own reading at start: every pair of every copy is there once, in
    // step, in the order each copy added them.
    void save_copiesAtOnce_loseNothing_data()
    {
        QTest::addColumn<bool>("inPlace");
        QTest::addColumn<int>("copies");
        QTest::newRow("2 copies, ordinary folder") << false << 2;
        QTest::newRow("8 copies, ordinary folder") << false << 8;
        QTest::newRow("2 copies, folder that takes no new files") << true << 2;
        QTest::newRow("8 copies, folder that takes no new files") << true << 8;
    }

    void save_copiesAtOnce_loseNothing()
    {
        QFETCH(bool, inPlace);
        QFETCH(int, copies);
        if (inPlace && Unprivileged::runAgainIfRoot())
            return;
        const WorkingFolder folder;
        writeFile("names.txt", "A\r\n");
        writeFile("files.txt", "A.txt\r\n");
        const FolderTakesNoNewFiles noNewFiles(folder.path(), inPlace);
        constexpr int pairs = 25;

        std::vector<std::unique_ptr<QProcess>> children;
        for (int copy = 0; copy < copies; ++copy) {
            children.push_back(std::make_unique<QProcess>());
            QVERIFY2(startChild(*children.back(), m_commitLoop,
                                {folder.path(), "copy" + QString::number(copy), QString::number(pairs)}),
                     qPrintable(children.back()->errorString()));
        }
        for (const auto &child : children) {
            QVERIFY(child->waitForFinished(120'000));
            QVERIFY2(child->exitStatus() == QProcess::NormalExit && child->exitCode() == 0,
                     child->readAllStandardError().constData());
        }

        const Catalogue atStart = Catalogue::readAtStart();
        const Lines &names = atStart.names().items();
        const Lines &files = atStart.files().items();
        QCOMPARE(names.size(), qsizetype(1 + copies * pairs));
        QCOMPARE(files.size(), names.size());
        QHash<QByteArray, int> next; // each copy's next pair
        for (qsizetype k = 0; k < names.size(); ++k) {
            QCOMPARE(files.at(k), names.at(k) + ".txt");
            if (k == 0)
                continue;
            const qsizetype dash = names.at(k).indexOf('-');
            const QByteArray copy = names.at(k).left(dash);
            QCOMPARE(names.at(k).mid(dash + 1).toInt(), next[copy]++);
        }
        QCOMPARE(WorkingFolder::entries(), (QStringList{"files.txt", "names.txt"}));
    }
};

TALVIR_GUILESS_TEST_MAIN(TestCatalogueCrash)
#include "tst_cataloguecrash.moc"
