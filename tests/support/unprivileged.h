#pragma once

#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

// Folder permissions bind every user but root: a test of a folder that takes no
// new files means nothing when run as root. Run as root, runAgainIfRoot() runs
// the current test function (with its data row) again in a child process as
// the user nobody, whose verdict becomes this one's, and returns true: the
// caller then returns. Otherwise (already unprivileged) it returns false and
// the caller runs the test itself. Skips with the reason where neither works.
//
//     if (Unprivileged::runAgainIfRoot())
//         return;
namespace Unprivileged {

inline bool runAgainIfRoot()
{
#ifdef Q_OS_UNIX
    if (::geteuid() != 0)
        return false;
    const QString setpriv = QStandardPaths::findExecutable("setpriv");
    if (setpriv.isEmpty()) {
        QTest::qSkip("running as root, and setpriv (util-linux) is missing to run the test as nobody",
                     __FILE__, __LINE__);
        return true;
    }
    QString function = QString::fromLatin1(QTest::currentTestFunction());
    if (const char *tag = QTest::currentDataTag())
        function += u':' + QString::fromUtf8(tag);
    QProcess child;
    child.setProcessChannelMode(QProcess::MergedChannels);
    // The child's working folder and temporary files must be its own to use.
    child.setWorkingDirectory(QStringLiteral("/"));
    child.start(setpriv, {"--reuid=65534", "--regid=65534", "--clear-groups",
                          QCoreApplication::applicationFilePath(), function});
    const bool finished = child.waitForFinished(120'000);
    const QByteArray output = child.readAll();
    if (!finished || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        QTest::qFail(("as nobody: " + output).constData(), __FILE__, __LINE__);
    return true;
#else
    QTest::qSkip("folder permissions are a Unix test", __FILE__, __LINE__);
    return true;
#endif
}

} // namespace Unprivileged
