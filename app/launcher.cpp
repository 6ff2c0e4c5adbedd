// The installed command "talvir": gives the program its working folder (the
// per-user data folder, filled from the bundled demo on the first start) and
// starts it there in its own place. A failure is shown in a window as well as
// on stderr, since a start from the desktop menu has no terminal.
#include "app/workingfolder.h"

#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <unistd.h>

namespace {

// A window can be shown: a display to show it on, and no platform chosen that
// shows nothing (a box on one of those would wait for a click that never comes).
bool hasDisplay()
{
    const QString platform = qEnvironmentVariable("QT_QPA_PLATFORM");
    if (platform.startsWith(QLatin1String("offscreen")) || platform.startsWith(QLatin1String("minimal")))
        return false;
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

int fail(int argc, char *argv[], const QString &message)
{
    std::fputs(qPrintable(QStringLiteral("talvir: ") + message + u'\n'), stderr);
    if (hasDisplay()) {
        QApplication app(argc, argv);
        QMessageBox box(QMessageBox::Critical, QStringLiteral("Тальвир"), message, QMessageBox::Ok);
        box.exec();
    }
    return 1;
}

// The installation's own places, found from where this command stands.
QString installed(const char *relative)
{
    const QString self = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    return QDir::cleanPath(QFileInfo(self).absolutePath() + u'/' + QLatin1String(relative));
}

} // namespace

int main(int argc, char *argv[])
{
    const WorkingFolder::Location location = WorkingFolder::locate(
        qEnvironmentVariable("XDG_DATA_HOME"), qEnvironmentVariable("HOME"));
    if (location.path.isEmpty())
        return fail(argc, argv, location.error);
    const QString error = WorkingFolder::prepare(location.path, installed(TALVIR_LAUNCHER_TO_DATA));
    if (!error.isEmpty())
        return fail(argc, argv, error);
    if (::chdir(QFile::encodeName(location.path).constData()) != 0) {
        return fail(argc, argv, QStringLiteral("Не удалось войти в рабочую папку Тальвира «%1»: %2.")
                                    .arg(location.path, QString::fromLocal8Bit(std::strerror(errno))));
    }
    const QByteArray program = QFile::encodeName(installed(TALVIR_LAUNCHER_TO_PROGRAM));
    argv[0] = const_cast<char *>(program.constData());
    ::execv(program.constData(), argv);
    return fail(argc, argv, QStringLiteral("Не удалось запустить программу «%1»: %2.")
                                .arg(QFile::decodeName(program), QString::fromLocal8Bit(std::strerror(errno))));
}
