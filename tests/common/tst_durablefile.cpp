/*
 * Checks DurableFile::replace() by the steps it reports, by the bytes, link and permissions it
 * leaves, and by its answer when the folder refuses new files; and removeStrays() by which names
 * survive it. Each test works in a temporary folder of its own and compares the full listing, so a
 * forgotten file beside the target fails it. The observer is shared beyond a single test and has
 * to be cleared after each one.
 */
#include "common/durablefile.h"
#include "common/filelock.h"
#include "support/testmain.h"
#include "support/unprivileged.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

// The one writer that replaces a file for good: beside the target, flushed,
// renamed over it, the rename flushed; and what a crash left beside it removed.
class TestDurableFile : public QObject
{
    Q_OBJECT

private:
    // Ends the run with qFatal because QVERIFY returns without a value, which a function returning
    // a QString cannot do. The file is closed on leaving, so callers get a path whose bytes are
    // already written out.
    QString write(const QTemporaryDir &dir, const char *name, const QByteArray &bytes)
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
            qFatal("cannot write %s", name);
        return path;
    }

    // The marker tells a file that cannot be opened from one that is empty.
    static QByteArray read(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    // Hidden entries count too, and sorting by name lets the result be compared with a fixed list.
    static QStringList entries(const QTemporaryDir &dir)
    {
        return QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }

private slots:
    // QtTest runs this after each test function, even a failed one. Without it the observer set
    // below would outlive the local variables it captured by reference.
    void cleanup() { DurableFile::setObserver({}); }

    // Every byte is on the disk before the new file takes the target's name,
    // and the name is on the disk before replace() returns.
    void replace_writesFlushesThenRenamesThenFlushesTheFolder()
    {
        QTemporaryDir dir;
        const QString target = write(dir, "font.dat", "old\r\n");
        QStringList steps;
        DurableFile::setObserver([&](DurableFile::Step step, const QString &path, const QString &other) {
            // The six characters differ from run to run, so font.dat.Ab12Cd is recorded as
            // font.dat.XXXXXX. A name of another shape stays as it is and fails the comparison of
            // steps.
            const QString aside = QFileInfo(path).fileName().replace(QRegularExpression("^font\\.dat\\.[A-Za-z0-9]{6}$"),
                                                                     "font.dat.XXXXXX");
            switch (step) {
            case DurableFile::Step::Written: steps << "write " + aside; break;
            case DurableFile::Step::Flushed: steps << "flush " + aside; break;
            case DurableFile::Step::Renamed: steps << "rename " + aside + " " + QFileInfo(other).fileName(); break;
            // Here the path is the folder itself, so its last component is recorded instead of the
            // file name above.
            case DurableFile::Step::FolderFlushed: steps << "flush folder " + QDir(path).dirName(); break;
            case DurableFile::Step::Removed: steps << "remove " + aside; break;
            }
        });
        QCOMPARE(DurableFile::replace(target, "new\r\n"), DurableFile::Outcome::Done);
        QStringList expected{"write font.dat.XXXXXX", "flush font.dat.XXXXXX", "rename font.dat.XXXXXX font.dat"};
#ifndef Q_OS_WIN
        // Windows' rename with write-through is on the disk when it returns.
        expected << "flush folder " + QDir(dir.path()).dirName();
#endif
        QCOMPARE(steps, expected);
        QCOMPARE(read(target), QByteArray("new\r\n"));
        QCOMPARE(entries(dir), QStringList{"font.dat"});
    }

    void replace_keepsPermissionsAndLinks()
    {
#ifndef Q_OS_UNIX
        QSKIP("QFile::link makes a shortcut (.lnk) here, and a file's group has no mode bits");
#endif
        QTemporaryDir dir;
        const QString real = write(dir, "real.dat", "old\r\n");
        // Owner and user bits are both listed because QFile::permissions() reports both, and the
        // comparison below is exact.
        const auto shared = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser
                            | QFileDevice::WriteUser | QFileDevice::ReadGroup | QFileDevice::WriteGroup;
        QVERIFY(QFile::setPermissions(real, shared));
        QVERIFY(QFile::link(real, dir.filePath("font.dat")));
        QCOMPARE(DurableFile::replace(dir.filePath("font.dat"), "new\r\n"), DurableFile::Outcome::Done);
        // A rename over the link's own name would have left a plain file here and the old bytes in
        // real.dat.
        QVERIFY(QFileInfo(dir.filePath("font.dat")).isSymLink());
        QCOMPARE(read(real), QByteArray("new\r\n"));
        QCOMPARE(QFile::permissions(real), shared);
        QCOMPARE(entries(dir), (QStringList{"font.dat", "real.dat"}));
    }

    void replace_folderTakesNoNewFiles_cannotCreateAndKeepsTheOldFile()
    {
        // Root can create files in a folder whatever its mode bits say, so the refusal needs an
        // ordinary user.
        if (Unprivileged::runAgainIfRoot())
            return;
        QTemporaryDir dir;
        const QString target = write(dir, "font.dat", "old\r\n");
        QVERIFY(QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        const DurableFile::Outcome outcome = DurableFile::replace(target, "new\r\n");
        // Write access comes back before any check, since a failing QCOMPARE returns at once and
        // the temporary folder could then not delete its contents. That is why the outcome is kept
        // in a variable.
        QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QCOMPARE(outcome, DurableFile::Outcome::CannotCreate);
        QCOMPARE(read(target), QByteArray("old\r\n"));
        QCOMPARE(entries(dir), QStringList{"font.dat"});
    }

    // Only the names replace() makes, and only those no live writer holds.
    void removeStrays_removesOnlyWhatACrashLeft()
    {
        QTemporaryDir dir;
        const QString target = write(dir, "font.dat", "Arial\r\n12\r\n");
        // Only Ab12Cd, zzzzzz and held00 have the full shape: the target's name, a dot, six
        // letters or digits. The others each miss it in one way: three characters, seven, an
        // underscore, another target, no dot.
        for (const char *name : {"font.dat.Ab12Cd", "font.dat.zzzzzz", "font.dat.new", "font.dat.Ab12Cde",
                                 "font.dat.Ab_2Cd", "font.dat.held00", "other.dat.Ab12Cd", "font.datAb12Cd"})
            write(dir, name, "left\r\n");
        // Must stay alive until removeStrays() has run: the name fits the pattern, so the lock
        // alone keeps this file.
        const FileLock liveWriter(dir.filePath("font.dat.held00"));
        QCOMPARE(liveWriter.state(), FileLock::State::Taken);
        DurableFile::removeStrays(target);
        // Of the target and eight files beside it, two are gone and seven remain.
        QCOMPARE(entries(dir), (QStringList{"font.dat", "font.dat.Ab12Cde", "font.dat.Ab_2Cd", "font.dat.held00",
                                            "font.dat.new", "font.datAb12Cd", "other.dat.Ab12Cd"}));
        QCOMPARE(read(target), QByteArray("Arial\r\n12\r\n"));
    }
};

TALVIR_GUILESS_TEST_MAIN(TestDurableFile)
#include "tst_durablefile.moc"
