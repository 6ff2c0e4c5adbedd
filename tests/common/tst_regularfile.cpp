/*
 * Checks two functions. isWindowsDeviceName is given path strings that need not exist, so its
 * table runs on every platform; openRegularFile is tried on real files, folders and pipes, and
 * must leave the QFile closed whenever it refuses. The two meet in the last test: a device name
 * stops the opening on Windows and nowhere else.
 */
#include "common/regularfile.h"
#include "support/testmain.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif
#ifdef Q_OS_WIN
#include <windows.h>
#endif

class TestRegularFile : public QObject
{
    Q_OBJECT

private slots:
    void isWindowsDeviceName_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("device");
        QTest::newRow("NUL") << u"NUL"_qs << true;
        QTest::newRow("any case") << u"nUl"_qs << true;
        QTest::newRow("with an extension") << u"nul.txt"_qs << true;
        // The name is judged up to its first dot, not its last: "CON" here, not "CON.tar".
        QTest::newRow("with two extensions") << u"CON.tar.gz"_qs << true;
        // Spaces between the name and the dot are passed over, while a space in front, as in "
        // NUL" below, makes it another name.
        QTest::newRow("spaces before the dot") << u"Com1 .dat"_qs << true;
        QTest::newRow("in a folder, Windows separator") << u"C:\\dict\\PRN.rtf"_qs << true;
        QTest::newRow("in a folder, forward slash") << u"dict/aux"_qs << true;
        // The part after the drive's colon is judged even though no separator stands there.
        QTest::newRow("after a drive letter") << u"C:lpt9"_qs << true;
        QTest::newRow("with a colon") << u"CON:"_qs << true;
        QTest::newRow("console input") << u"conin$"_qs << true;
        // The superscript digit counts as a port number, so a test for ASCII digits alone would
        // miss it.
        QTest::newRow("superscript digit") << u"COM\u00B9"_qs << true;
        QTest::newRow("every port digit") << u"LPT5.txt"_qs << true;
        QTest::newRow("port without a digit") << u"COM"_qs << false;
        // Ports run from 1 to 9 with exactly one digit: neither COM0 nor COM10 is a device.
        QTest::newRow("port 0") << u"COM0"_qs << false;
        QTest::newRow("port 10") << u"COM10"_qs << false;
        QTest::newRow("longer name") << u"nullable.txt"_qs << false;
        QTest::newRow("device as an extension") << u"file.nul"_qs << false;
        // Only the last part of the path counts, so a device name used as a folder does not
        // matter.
        QTest::newRow("device as a folder") << u"nul\\file.txt"_qs << false;
        QTest::newRow("leading space") << u" NUL"_qs << false;
        // The first three letters are Cyrillic, so the name only looks like COM1.
        QTest::newRow("Cyrillic look-alike") << u"СОМ1"_qs << false;
        QTest::newRow("empty") << QString() << false;
        // A path that ends in a separator has an empty last part, which is no device.
        QTest::newRow("a folder") << u"dict/"_qs << false;
    }

    void isWindowsDeviceName()
    {
        QFETCH(QString, path);
        QFETCH(bool, device);
        // The leading :: is needed: inside the class the bare name means this slot, which hides
        // the function under test.
        QCOMPARE(::isWindowsDeviceName(path), device);
    }

    void openRegularFile_regularFile_opensForReading()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // The Cyrillic name also checks that the path reaches the file system unharmed.
        const QString name = dir.filePath(u"словарь.txt"_qs);
        QFile writer(name);
        QVERIFY(writer.open(QIODevice::WriteOnly));
        writer.write("\xcf\xf0\xe8\xe2\xe5\xf2");
        writer.close();

        QFile file;
        QVERIFY(openRegularFile(file, name));
        QVERIFY(file.isOpen());
        QCOMPARE(file.readAll(), QByteArray("\xcf\xf0\xe8\xe2\xe5\xf2"));
    }

    void openRegularFile_notAFile_fails_data()
    {
        QTest::addColumn<QString>("relativeName");
        QTest::newRow("missing") << u"missing.txt"_qs;
        QTest::newRow("a folder") << u"folder"_qs;
        QTest::newRow("empty name") << QString();
    }

    void openRegularFile_notAFile_fails()
    {
        QFETCH(QString, relativeName);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(QDir(dir.path()).mkdir(u"folder"_qs));
        QFile file;
        // The empty name is passed as it is. Through filePath it would become the folder's own
        // path and repeat the row above.
        QVERIFY(!openRegularFile(file, relativeName.isEmpty() ? QString() : dir.filePath(relativeName)));
        QVERIFY(!file.isOpen());
    }

    // A pipe that no one writes to would block a reader for ever: it is
    // refused at once, a FIFO on Linux, a named pipe (\\.\pipe\NAME) on Windows.
    void openRegularFile_pipe_refusedAtOnce()
    {
#ifdef Q_OS_WIN
        // The process number keeps two runs at the same time from claiming the same pipe name.
        const QString name = QStringLiteral("\\\\.\\pipe\\talvir-test-%1").arg(GetCurrentProcessId());
        const HANDLE pipe = CreateNamedPipeW(reinterpret_cast<const wchar_t *>(name.utf16()), PIPE_ACCESS_DUPLEX,
                                             PIPE_TYPE_BYTE | PIPE_WAIT, 1, 4096, 4096, 0, nullptr);
        QVERIFY(pipe != INVALID_HANDLE_VALUE);
        // A failing QVERIFY returns early, so the handle is closed by a guard and not by a last
        // line.
        const auto closePipe = qScopeGuard([pipe] { CloseHandle(pipe); });
#else
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString name = dir.filePath(u"fifo.txt"_qs);
        // The owner may read and write the pipe, so a refusal comes from what it is and not from
        // its permissions.
        QVERIFY(::mkfifo(QFile::encodeName(name).constData(), 0600) == 0);
#endif
        QFile file;
        QVERIFY(!openRegularFile(file, name));
        QVERIFY(!file.isOpen());
    }

    // The device names are a Windows rule: elsewhere a file may be called so.
    void openRegularFile_deviceName_refusedOnWindowsOnly()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString name = dir.filePath(u"nul.txt"_qs);
        QFile file;
#ifdef Q_OS_WIN
        // No file of this name was made in the folder, and the two bare names below have no folder
        // at all.
        QVERIFY(!openRegularFile(file, name));
        QVERIFY(!openRegularFile(file, u"NUL"_qs));
        QVERIFY(!openRegularFile(file, u"CON"_qs));
#else
        // Here the file is really created, so opening it shows that the name alone is no reason to
        // refuse.
        QFile writer(name);
        QVERIFY(writer.open(QIODevice::WriteOnly));
        writer.write("x");
        writer.close();
        QVERIFY(openRegularFile(file, name));
        QCOMPARE(file.readAll(), QByteArray("x"));
#endif
    }
};

TALVIR_GUILESS_TEST_MAIN(TestRegularFile)
#include "tst_regularfile.moc"
