#include "common/durablefile.h"

#include "common/failure.h"
#include "common/filelock.h"
#include "common/messages.h"

#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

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

namespace {

Observer &observer()
{
    static Observer theObserver;
    return theObserver;
}

void tell(Step step, const QString &path, const QString &other = {})
{
    if (observer())
        observer()(step, path, other);
}

QString folderOf(const QString &path)
{
    return QFileInfo(path).absolutePath();
}

// Six letters and digits after the target's name and a dot.
const QString strayPattern = QStringLiteral("^%1\\.[A-Za-z0-9]{6}$");

QString asideName(const QString &target)
{
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString name = target + u'.';
    for (int i = 0; i < 6; ++i)
        name += QLatin1Char(letters[QRandomGenerator::global()->bounded(int(sizeof letters - 1))]);
    return name;
}

QFileDevice::Permissions permissionsFor(const QString &permissionsOf)
{
    const QFileInfo old(permissionsOf);
    return old.exists() ? old.permissions()
                        : QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser
                              | QFileDevice::WriteUser | QFileDevice::ReadGroup | QFileDevice::ReadOther;
}

Outcome writeOpen(QFile &file, const std::function<bool(QIODevice &)> &write)
{
    if (!write(file) || !file.flush())
        return Outcome::WriteFailed;
    tell(Step::Written, file.fileName());
    return flush(file) ? Outcome::Done : Outcome::WriteFailed;
}

std::function<bool(QIODevice &)> bytesOf(const QByteArray &bytes)
{
    return [&bytes](QIODevice &file) { return file.write(bytes) == bytes.size(); };
}

#ifdef Q_OS_WIN
std::wstring nativePath(const QString &path)
{
    return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()).toStdWString();
}
#else
bool fsyncHandle(int handle)
{
    int result;
    do
        result = ::fsync(handle);
    while (result != 0 && errno == EINTR);
    return result == 0;
}
#endif

} // namespace

void setObserver(Observer newObserver)
{
    observer() = std::move(newObserver);
}

QString resolvedTarget(const QString &path)
{
    const QFileInfo info(path);
    return info.isSymLink() && info.exists() ? info.canonicalFilePath() : path;
}

Outcome writeAside(const QString &path, const QByteArray &bytes, const QString &permissionsOf)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return Outcome::CannotCreate;
    const Outcome outcome = writeOpen(file, bytesOf(bytes));
    if (outcome == Outcome::Done)
        file.setPermissions(permissionsFor(permissionsOf));
    return outcome;
}

Outcome replace(const QString &path, const QByteArray &bytes)
{
    return replace(path, bytesOf(bytes));
}

Outcome replace(const QString &path, const std::function<bool(QIODevice &)> &write)
{
    const QString target = resolvedTarget(path);
    // A name no other writer has: a new file, never one that is there. Its
    // lock tells removeStrays() that a live writer is at it.
    for (int attempt = 0; attempt < 16; ++attempt) {
        QFile file(asideName(target));
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            if (file.exists())
                continue;
            return Outcome::CannotCreate;
        }
        const FileLock writing(file.fileName());
        if (writing.state() != FileLock::State::Taken) {
            // removeStrays() took it for a stray between its creation and this lock.
            file.close();
            continue;
        }
        Outcome outcome = writeOpen(file, write);
        file.close();
        if (outcome == Outcome::Done) {
            file.setPermissions(permissionsFor(target));
            if (rename(file.fileName(), target))
                return Outcome::Done;
            outcome = Outcome::CannotCreate;
        }
        QFile::remove(file.fileName());
        return outcome;
    }
    return Outcome::CannotCreate;
}

void removeStrays(const QString &path)
{
    const QString target = resolvedTarget(path);
    const QFileInfo info(target);
    const QRegularExpression stray(strayPattern.arg(QRegularExpression::escape(info.fileName())));
    const QDir folder = info.absoluteDir();
    for (const QString &name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (!stray.match(name).hasMatch())
            continue;
        const QString strayPath = folder.filePath(name);
        const FileLock unused(strayPath);
        if (unused.state() == FileLock::State::Taken)
            remove(strayPath);
    }
}

#ifdef Q_OS_WIN

bool flush(QFileDevice &file)
{
    if (!file.flush())
        return false;
    const intptr_t handle = _get_osfhandle(file.handle());
    if (handle == -1 || !FlushFileBuffers(reinterpret_cast<HANDLE>(handle)))
        return false;
    tell(Step::Flushed, file.fileName());
    return true;
}

bool flushFolder(const QString &folder)
{
    // A rename made with MOVEFILE_WRITE_THROUGH is on the disk when it returns.
    tell(Step::FolderFlushed, folder);
    return true;
}

bool rename(const QString &from, const QString &to)
{
    // A file that another program has open for reading (another copy of this
    // one reading the catalogue at its start, a virus scanner) cannot be
    // replaced until it is closed, which such a reader does within moments.
    const std::wstring source = nativePath(from);
    const std::wstring target = nativePath(to);
    for (int attempt = 0;; ++attempt) {
        if (MoveFileExW(source.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
            tell(Step::Renamed, from, to);
            return true;
        }
        const DWORD error = GetLastError();
        if ((error != ERROR_SHARING_VIOLATION && error != ERROR_ACCESS_DENIED && error != ERROR_LOCK_VIOLATION)
            || attempt >= 100)
            return false;
        Sleep(10);
    }
}

bool remove(const QString &path)
{
    // Nothing counts on a removal reaching the disk: whoever finds the file
    // again removes it again.
    if (DeleteFileW(nativePath(path).c_str())) {
        tell(Step::Removed, path);
        return true;
    }
    return GetLastError() == ERROR_FILE_NOT_FOUND || GetLastError() == ERROR_PATH_NOT_FOUND;
}

#else

bool flush(QFileDevice &file)
{
    if (!file.flush() || !fsyncHandle(file.handle()))
        return false;
    tell(Step::Flushed, file.fileName());
    return true;
}

bool flushFolder(const QString &folder)
{
    const int handle = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (handle < 0)
        return false;
    // Some file systems cannot flush a folder and say so; their entries are as
    // durable as they will ever be.
    const bool flushed = fsyncHandle(handle) || errno == EINVAL || errno == ENOTSUP;
    ::close(handle);
    if (flushed)
        tell(Step::FolderFlushed, folder);
    return flushed;
}

bool rename(const QString &from, const QString &to)
{
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        return false;
    tell(Step::Renamed, from, to);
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
    tell(Step::Removed, path);
    flushFolder(folderOf(path));
    return true;
}

#endif

void throwIfFailed(Outcome outcome, const QString &target)
{
    switch (outcome) {
    case Outcome::Done:
        return;
    case Outcome::CannotCreate:
        throw Failure(Messages::cannotCreateFile(target));
    case Outcome::WriteFailed:
        throw Failure(Messages::streamWriteError());
    }
}

} // namespace DurableFile
