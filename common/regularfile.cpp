#include "common/regularfile.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif
#ifdef Q_OS_WIN
#include <io.h>
#include <windows.h>
#endif

bool isWindowsDeviceName(QStringView path)
{
    const qsizetype slash = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    QStringView name = path.sliced(slash + 1);
    if (name.size() >= 2 && name[1] == u':')
        name = name.sliced(2); // a drive letter: "C:nul"
    // The device part ends at the first dot (an extension) or colon ("NUL:").
    qsizetype end = 0;
    while (end < name.size() && name[end] != u'.' && name[end] != u':')
        ++end;
    // Windows drops spaces at the end of a name: "NUL .txt" is NUL.
    QStringView base = name.first(end);
    while (base.endsWith(u' '))
        base.chop(1);
    for (const char *device : {"NUL", "CON", "PRN", "AUX", "CONIN$", "CONOUT$"}) {
        if (base.compare(QLatin1String(device), Qt::CaseInsensitive) == 0)
            return true;
    }
    if (base.size() != 4)
        return false;
    const QStringView port = base.first(3);
    const QChar digit = base[3];
    const bool portName = port.compare(u"COM", Qt::CaseInsensitive) == 0
                          || port.compare(u"LPT", Qt::CaseInsensitive) == 0;
    const bool portDigit = (digit >= u'1' && digit <= u'9') || digit == u'\u00B9' || digit == u'\u00B2'
                           || digit == u'\u00B3';
    return portName && portDigit;
}

bool openRegularFile(QFile &file, const QString &name)
{
#ifdef Q_OS_WIN
    // A device name opens the device (NUL, a console, a port) in any folder.
    if (isWindowsDeviceName(name))
        return false;
#endif
    if (name.isEmpty() || !QFileInfo(name).isFile())
        return false;
#ifdef Q_OS_UNIX
    // Opening a pipe for reading waits for a writer unless O_NONBLOCK is given;
    // the handle's own type is then the one that counts.
    const QByteArray native = QFile::encodeName(name);
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat status;
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return false;
    }
    // A regular file never waits; the flag is cleared so that reads behave as usual.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags != -1)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    file.setFileName(name);
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    return true;
#elif defined(Q_OS_WIN)
    // A named pipe (\\.\pipe\...) or another device is caught by the open
    // handle's type, which is a disk file only for a regular file.
    file.setFileName(name);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(file.handle()));
    if (handle == INVALID_HANDLE_VALUE || GetFileType(handle) != FILE_TYPE_DISK) {
        file.close();
        return false;
    }
    return true;
#else
    file.setFileName(name);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    if (!QFileInfo(name).isFile()) {
        file.close();
        return false;
    }
    return true;
#endif
}
