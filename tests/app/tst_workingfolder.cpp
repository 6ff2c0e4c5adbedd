/*
 * Checks where the per-user data folder goes and how it is filled from a bundled demo. Before a
 * test or data row runs, init() writes a small bundle under the shared temporary root; a prepare
 * test then works on a subfolder of its own and compares the disk with what it expects. prepare()
 * answers with an empty string on success and with a message for the user on failure.
 */
#include "app/workingfolder.h"
#include "support/testmain.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

namespace {

// QVERIFY returns from the function it stands in, so a failure here is recorded but the calling
// test goes on. The destructor of QFile flushes and closes the file before the caller reads it.
void writeFile(const QString &path, const QByteArray &content)
{
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// The marker text keeps a file that cannot be opened apart from an empty one, which reads as an
// empty array.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Every entry below a folder, with its mode, size and content: a change to any
// of them shows.
QStringList snapshot(const QString &folder)
{
    QStringList entries;
    // Hidden entries count too: some data folders start with a dot, and a leftover with a dotted
    // name has to show.
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo entry(it.next());
        // Paths are relative to the folder, and content goes in as hex so that bytes of any
        // encoding survive the trip through QString.
        entries << QStringLiteral("%1 %2 %3").arg(QDir(folder).relativeFilePath(entry.filePath()))
                       .arg(int(entry.permissions()), 0, 16)
                       .arg(entry.isDir() ? QStringLiteral("dir") : QString::fromLatin1(readFile(entry.filePath()).toHex()));
    }
    entries.sort();
    return entries;
}

} // namespace

class TestWorkingFolder : public QObject
{
    Q_OBJECT

    QTemporaryDir m_root;
    QString m_bundled;

private slots:
    void init()
    {
        m_bundled = m_root.filePath(QStringLiteral("bundled-%1").arg(QTest::currentTestFunction()));
        // init() runs again for each data row, and font.dat from the row before is read-only, so
        // the same path could not be written twice. Row "relative HOME" of locate gets
        // bundled-locate-relative_HOME.
        if (QTest::currentDataTag())
            m_bundled += u'-' + QString::fromUtf8(QTest::currentDataTag()).replace(u' ', u'_');
        // These bytes are not valid UTF-8, so a copy that went through text decoding would differ.
        writeFile(m_bundled + QStringLiteral("/zelmos.txt"), "\xcf\xf0\xe8\xe2\xe5\xf2\r\n");
        writeFile(m_bundled + QStringLiteral("/font.dat"), "Lucida Console\r\n8\r\n");
        writeFile(m_bundled + QStringLiteral("/dictionaries/Музыка.rtf"), "{\\rtf1 x}");
        // Installed files are often read-only to their user.
        QFile::setPermissions(m_bundled + QStringLiteral("/font.dat"), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    }

    void locate_data()
    {
        QTest::addColumn<QString>("xdgDataHome");
        QTest::addColumn<QString>("home");
        QTest::addColumn<QString>("folder");
        QTest::newRow("home") << "" << "/home/u" << "/home/u/.local/share/talvir";
        // The trailing slash must not double: /data/u/ gives /data/u/talvir.
        QTest::newRow("XDG_DATA_HOME first") << "/data/u/" << "/home/u" << "/data/u/talvir";
        // The XDG rules accept absolute paths only, so the value data falls through to HOME.
        QTest::newRow("relative XDG_DATA_HOME ignored") << "data" << "/home/u" << "/home/u/.local/share/talvir";
        QTest::newRow("XDG_DATA_HOME without HOME") << "/data/u" << "" << "/data/u/talvir";
        QTest::newRow("no HOME") << "" << "" << "";
        QTest::newRow("relative HOME") << "" << "u" << "";
    }

    void locate()
    {
        QFETCH(QString, xdgDataHome);
        QFETCH(QString, home);
        QFETCH(QString, folder);
        const WorkingFolder::Location location = WorkingFolder::locate(xdgDataHome, home);
        QCOMPARE(location.path, folder);
        // An empty expected path marks the rows where no folder can be chosen; the error then has
        // to name HOME.
        if (folder.isEmpty())
            QVERIFY2(location.error.contains(QStringLiteral("HOME")), qPrintable(location.error));
        else
            QVERIFY(location.error.isEmpty());
    }

    void prepare_firstStart_copiesTheDemoAsTheUsersOwn()
    {
        const QString parent = m_root.filePath(QStringLiteral("first/.local/share"));
        const QString folder = parent + QStringLiteral("/talvir");
        QCOMPARE(WorkingFolder::prepare(folder, m_bundled), QString());
        for (const QString &name : {QStringLiteral("zelmos.txt"), QStringLiteral("font.dat"),
                                    QStringLiteral("dictionaries/Музыка.rtf")}) {
            QCOMPARE(readFile(folder + u'/' + name), readFile(m_bundled + u'/' + name));
            // font.dat is read-only in the bundle; a copy that kept its mode would fail here.
            QVERIFY2(QFileInfo(folder + u'/' + name).permissions() & QFile::WriteOwner, qPrintable(name));
        }
        QVERIFY(QFileInfo(folder).permissions() & QFile::WriteOwner);
        // The copy was made under a temporary name: nothing of it is left beside.
        QCOMPARE(QDir(parent).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList{QStringLiteral("talvir")});
    }

    // The user deleted the start-up page and made a file read-only: a later
    // start brings nothing back and changes no permission.
    void prepare_existingFolder_isLeftAsItIs()
    {
        const QString folder = m_root.filePath(QStringLiteral("existing/talvir"));
        QCOMPARE(WorkingFolder::prepare(folder, m_bundled), QString());
        QVERIFY(QFile::remove(folder + QStringLiteral("/zelmos.txt")));
        writeFile(folder + QStringLiteral("/mine.txt"), "user's");
        QVERIFY(QFile::setPermissions(folder + QStringLiteral("/mine.txt"),
                                      QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        // Taken after the user's changes, so the comparison below covers the deleted file, the
        // added one and its mode.
        const QStringList before = snapshot(folder);
        QCOMPARE(WorkingFolder::prepare(folder, m_bundled), QString());
        QCOMPARE(snapshot(folder), before);
        QVERIFY(!QFile::exists(folder + QStringLiteral("/zelmos.txt")));
    }

    void prepare_empty_folder_staysEmpty()
    {
        const QString folder = m_root.filePath(QStringLiteral("empty/talvir"));
        QVERIFY(QDir().mkpath(folder));
        // An existing folder counts as set up even with nothing in it; existence decides, not
        // content.
        QCOMPARE(WorkingFolder::prepare(folder, m_bundled), QString());
        QVERIFY(QDir(folder).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
    }

    void prepare_failure_saysWhyAndLeavesNothing_data()
    {
        QTest::addColumn<QString>("blocker");  // a file put where a folder should be
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("words");
        QTest::newRow("working folder is a file") << "case1/talvir" << "case1/talvir" << "это файл, а не папка";
        QTest::newRow("a file on the path") << "case2/.local" << "case2/.local/share/talvir" << "на пути стоит файл";
    }

    void prepare_failure_saysWhyAndLeavesNothing()
    {
        QFETCH(QString, blocker);
        QFETCH(QString, folder);
        QFETCH(QString, words);
        writeFile(m_root.filePath(blocker), "not a folder");
        // The first path part, case2 for case2/.local, so that leftovers beside the blocking file
        // show as well.
        const QString top = m_root.filePath(blocker.section(u'/', 0, 0));
        const QStringList before = snapshot(top);
        const QString error = WorkingFolder::prepare(m_root.filePath(folder), m_bundled);
        QVERIFY2(error.contains(words), qPrintable(error));
        QVERIFY2(error.contains(m_root.filePath(folder)), qPrintable(error));
        QCOMPARE(snapshot(top), before);
    }

    void prepare_readOnlyDataFolder_saysWhyAndLeavesNothing()
    {
        if (::geteuid() == 0)
            QSKIP("root writes into a read-only folder; the install test covers a blocked path instead");
        const QString parent = m_root.filePath(QStringLiteral("readonly/.local/share"));
        QVERIFY(QDir().mkpath(parent));
        QVERIFY(QFile::setPermissions(parent, QFile::ReadOwner | QFile::ExeOwner));
        const QString error = WorkingFolder::prepare(parent + QStringLiteral("/talvir"), m_bundled);
        // Given back before the checks, since a failing one returns at once and would leave the
        // folder read-only.
        QFile::setPermissions(parent, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QVERIFY2(error.contains(QStringLiteral("нет прав на запись")), qPrintable(error));
        QVERIFY(QDir(parent).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
    }

    void prepare_missingBundle_saysSo()
    {
        const QString folder = m_root.filePath(QStringLiteral("nobundle/talvir"));
        const QString error = WorkingFolder::prepare(folder, m_root.filePath(QStringLiteral("no-such-bundle")));
        QVERIFY2(error.contains(QStringLiteral("no-such-bundle")), qPrintable(error));
        // A folder left here would count as set up, and later starts would copy nothing into it.
        QVERIFY(!QFileInfo::exists(folder));
    }
};

TALVIR_GUILESS_TEST_MAIN(TestWorkingFolder)
#include "tst_workingfolder.moc"
