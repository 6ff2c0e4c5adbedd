#include "catalogue/catalogue.h"
#include "support/childprocess.h"
#include "support/workingfolder.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QThread>
#include <QtTest>

using Lines = QList<QByteArray>;

// The program killed (SIGKILL) at random instants while it adds pairs to the
// catalogue, hundreds of times: every next start finds a whole catalogue, in
// step, with every pair committed before still there, and nothing left beside
// it. Not timed: the instants are random, the checks are not.
class TestCatalogueCrash : public QObject
{
    Q_OBJECT

    // The loop's path as the build gave it, made whole before a test moves the
    // working directory: on Windows a path without a drive ("/work/...") is on
    // the drive of the working directory.
    const QString m_commitLoop = QFileInfo(QStringLiteral(COMMIT_LOOP_PATH)).absoluteFilePath();

private slots:
    void save_killedAtRandomInstants_nextStartFindsOneWholeCatalogue()
    {
        const WorkingFolder folder;
        writeFile("names.txt", "");
        writeFile("files.txt", "");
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
            if (left.contains("catalogue.commit"))
                ++completed;
            else if (left.contains("names.txt.new") || left.contains("files.txt.new"))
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
            committed = names.size();
        }
        qInfo("%lld pairs committed; of %d kills, %d left a commit that start-up completed, %d one it undid",
              qlonglong(committed), rounds, completed, undone);
        QVERIFY(committed > 0);
        QVERIFY(completed + undone > 0);
    }
};

QTEST_GUILESS_MAIN(TestCatalogueCrash)
#include "tst_cataloguecrash.moc"
