// The installed command "talvir": gives the program its working folder (the
// per-user data folder, filled from the bundled demo on the first start) and
// starts it there in its own place. A failure is shown in a window as well as
// on stderr, since a start from the desktop menu has no terminal. "--help" and
// "--version" are answered on the terminal alone, with no window and no
// working folder; the program itself takes no arguments.
#include "app/launcherarguments.h"
#include "app/workingfolder.h"

#include "talvirversion.h"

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

// Writes an answer or a refusal; false when it could not be written whole
// (stdout closed or on a full disk).
bool write(std::FILE *stream, const QString &text)
{
    const QByteArray bytes = text.toLocal8Bit();
    return std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream) == size_t(bytes.size())
        && std::fflush(stream) == 0;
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
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const LauncherReply reply = replyToArguments(arguments, QString::fromLatin1(talvirVersion));
    if (reply.action == LauncherReply::Action::Answer) {
        if (write(stdout, reply.text))
            return reply.exitStatus;
        write(stderr, QStringLiteral("talvir: не удалось вывести ответ: %1.\n")
                          .arg(QString::fromLocal8Bit(std::strerror(errno))));
        return 1;
    }
    if (reply.action == LauncherReply::Action::Refuse) {
        write(stderr, reply.text);
        return reply.exitStatus;
    }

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
