#pragma once

#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QStringList>

// Starts a test's child process and waits until it runs. A start that the
// system fails is tried again, twice at most: under Wine one in some
// thousands fails ("Internal error"), and a test that starts hundreds of
// children looks at what they do, not at how they are created. A program that
// is not there fails at once.
inline bool startChild(QProcess &child, const QString &program, const QStringList &arguments)
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        child.start(program, arguments);
        if (child.waitForStarted(10'000))
            return true;
        if (!QFileInfo(program).isFile())
            return false;
    }
    return false;
}
