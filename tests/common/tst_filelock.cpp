#include "common/filelock.h"
#include "support/testmain.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <optional>

// The lock on an existing file that two copies of the program take to keep
// out of each other's way where no lock file can be made.
class TestFileLock : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    QString path(const char *name) const { return m_dir.filePath(name); }

    void write(const QString &name, const QByteArray &bytes)
    {
        QFile file(name);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(bytes), bytes.size());
    }

private slots:
    void lock_heldByOne_isBusyForAnotherUntilReleased()
    {
        write(path("names.txt"), "A\r\n");
        std::optional<FileLock> first(std::in_place, path("names.txt"));
        QCOMPARE(first->state(), FileLock::State::Taken);
        FileLock second(path("names.txt"));
        QCOMPARE(second.state(), FileLock::State::Busy);
        QCOMPARE(second.tryAgain(), FileLock::State::Busy);
        first.reset();
        QCOMPARE(second.tryAgain(), FileLock::State::Taken);
        QCOMPARE(FileLock(path("names.txt")).state(), FileLock::State::Busy);
    }

    // The lock keeps out only those who ask for it: the file's bytes are read
    // and written as ever while it is held (on Windows the locked byte is far
    // beyond the file's end).
    void lock_held_fileIsReadAndWrittenAsEver()
    {
        write(path("held.txt"), "A\r\n");
        const FileLock lock(path("held.txt"));
        QCOMPARE(lock.state(), FileLock::State::Taken);
        QFile file(path("held.txt"));
        QVERIFY(file.open(QIODevice::ReadWrite | QIODevice::Append));
        QCOMPARE(file.write("B\r\n"), 3);
        file.close();
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("A\r\nB\r\n"));
    }

    void lock_missingFile_isUnavailable()
    {
        QCOMPARE(FileLock(path("missing.txt")).state(), FileLock::State::Unavailable);
    }

    // A file renamed over the locked one is another file: its lock is free.
    void lock_fileReplacedUnderItsName_locksTheNewFile()
    {
#ifndef Q_OS_UNIX
        QSKIP("a file open here cannot be replaced by a rename unless every holder allows it");
#endif
        write(path("replaced.txt"), "old\r\n");
        const FileLock old(path("replaced.txt"));
        QCOMPARE(old.state(), FileLock::State::Taken);
        FileLock waiting(path("replaced.txt"));
        QCOMPARE(waiting.state(), FileLock::State::Busy);
        write(path("replaced.new"), "new\r\n");
        QVERIFY(QFile::remove(path("replaced.txt")));
        QVERIFY(QFile::rename(path("replaced.new"), path("replaced.txt")));
        QCOMPARE(FileLock(path("replaced.txt")).state(), FileLock::State::Taken);
        QCOMPARE(waiting.tryAgain(), FileLock::State::Taken);
    }
};

TALVIR_GUILESS_TEST_MAIN(TestFileLock)
#include "tst_filelock.moc"
