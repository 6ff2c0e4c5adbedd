#include "common/regularfile.h"

#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

bool openRegularFile(QFile &file, const QString &name)
{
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
