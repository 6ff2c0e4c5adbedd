#include "common/durablefile.h"

#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QFileInfo>

#ifdef Q_OS_WIN
#include <io.h>
#include <windows.h>
#else
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace DurableFile {

#ifdef Q_OS_WIN

namespace {
std::wstring nativePath(const QString &path)
{
    return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()).toStdWString();
}
} // namespace

bool flush(QFileDevice &file)
{
    if (!file.flush())
        return false;
    const intptr_t handle = _get_osfhandle(file.handle());
    return handle != -1 && FlushFileBuffers(reinterpret_cast<HANDLE>(handle));
}

bool flushFolder(const QString &)
{
    // A rename made with MOVEFILE_WRITE_THROUGH is on the disk when it returns.
    return true;
}

bool replace(const QString &from, const QString &to)
{
    return MoveFileExW(nativePath(from).c_str(), nativePath(to).c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
}

bool remove(const QString &path)
{
    // Nothing counts on a removal reaching the disk: whoever finds the file
    // again removes it again.
    return DeleteFileW(nativePath(path).c_str()) || GetLastError() == ERROR_FILE_NOT_FOUND
           || GetLastError() == ERROR_PATH_NOT_FOUND;
}

#else

namespace {
QString folderOf(const QString &path)
{
    return QFileInfo(path).absolutePath();
}
} // namespace

bool flush(QFileDevice &file)
{
    if (!file.flush())
        return false;
    int result;
    do
        result = ::fsync(file.handle());
    while (result != 0 && errno == EINTR);
    return result == 0;
}

bool flushFolder(const QString &folder)
{
    const int handle = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (handle < 0)
        return false;
    int result;
    do
        result = ::fsync(handle);
    while (result != 0 && errno == EINTR);
    // Some file systems cannot flush a folder and say so; their entries are as
    // durable as they will ever be.
    const bool flushed = result == 0 || errno == EINVAL || errno == ENOTSUP;
    ::close(handle);
    return flushed;
}

bool replace(const QString &from, const QString &to)
{
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        return false;
    const QString toFolder = folderOf(to);
    const QString fromFolder = folderOf(from);
    // The rename has happened whatever the flush says; a failed flush only
    // leaves it as durable as the system makes it by itself.
    flushFolder(toFolder);
    if (fromFolder != toFolder)
        flushFolder(fromFolder);
    return true;
}

bool remove(const QString &path)
{
    if (::unlink(QFile::encodeName(path).constData()) != 0)
        return errno == ENOENT;
    flushFolder(folderOf(path));
    return true;
}

#endif

} // namespace DurableFile
