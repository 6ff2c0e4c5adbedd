#include "app/workingfolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <system_error>

#include <sys/stat.h>
#include <unistd.h>

namespace WorkingFolder {

namespace {

// The reason for a failed system call, in the user's language where it is a
// usual one.
QString reason(int error)
{
    switch (error) {
    case EACCES:
    case EPERM:
        return QStringLiteral("нет прав на запись");
    case EROFS:
        return QStringLiteral("файловая система доступна только для чтения");
    case ENOSPC:
        return QStringLiteral("на диске нет места");
    case EDQUOT:
        return QStringLiteral("превышена дисковая квота");
    case ENOTDIR:
    case EEXIST:
        return QStringLiteral("на пути стоит файл, а не папка");
    case ENOENT:
        return QStringLiteral("нет такой папки");
    default:
        return QString::fromLocal8Bit(std::strerror(error));
    }
}

QString cannotCreate(const QString &path, int error)
{
    return QStringLiteral("Не удалось создать рабочую папку Тальвира «%1»: %2.").arg(path, reason(error));
}

// Makes every missing folder of the path, as mkdir -p does, keeping the first
// error.
int makePath(const QString &path)
{
    const QByteArray native = QFile::encodeName(QDir::cleanPath(path));
    for (qsizetype slash = native.indexOf('/', 1);; slash = native.indexOf('/', slash + 1)) {
        const QByteArray part = slash < 0 ? native : native.left(slash);
        struct stat status;
        if (::stat(part.constData(), &status) == 0) {
            if (!S_ISDIR(status.st_mode))
                return ENOTDIR;
        } else if (::mkdir(part.constData(), 0777) != 0 && errno != EEXIST) {
            return errno;
        }
        if (slash < 0)
            return 0;
    }
}

// Copies one file, flushed to the disk, as a file of the user's: 0666 less the
// umask, like any file the user makes.
int copyFile(const QString &from, const QString &to)
{
    QFile source(from);
    QFile target(to);
    if (!source.open(QIODevice::ReadOnly))
        return EACCES;
    if (!target.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return errno ? errno : EACCES;
    const QByteArray content = source.readAll();
    if (target.write(content) != content.size() || !target.flush())
        return errno ? errno : EIO;
    if (::fsync(target.handle()) != 0)
        return errno;
    return 0;
}

// Copies the bundled folder's files and folders into an empty folder.
int copyTree(const QString &from, const QString &to)
{
    const QDir source(from);
    const auto entries = source.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QFileInfo &entry : entries) {
        const QString target = to + u'/' + entry.fileName();
        int error = 0;
        if (entry.isDir()) {
            if (::mkdir(QFile::encodeName(target).constData(), 0777) != 0)
                return errno;
            error = copyTree(entry.filePath(), target);
        } else {
            error = copyFile(entry.filePath(), target);
        }
        if (error)
            return error;
    }
    return 0;
}

} // namespace

Location locate(const QString &xdgDataHome, const QString &home)
{
    if (QDir::isAbsolutePath(xdgDataHome))
        return {QDir::cleanPath(xdgDataHome + QStringLiteral("/talvir")), {}};
    if (QDir::isAbsolutePath(home))
        return {QDir::cleanPath(home + QStringLiteral("/.local/share/talvir")), {}};
    return {{}, QStringLiteral("Не задана домашняя папка (переменная HOME), и Тальвиру негде "
                               "держать свои файлы. Задайте HOME или XDG_DATA_HOME.")};
}

QString prepare(const QString &folder, const QString &bundled)
{
    const QFileInfo existing(folder);
    if (existing.exists() || existing.isSymLink()) {
        if (existing.isDir())
            return {};
        return QStringLiteral("Рабочая папка Тальвира «%1» — это файл, а не папка.").arg(folder);
    }
    if (!QFileInfo(bundled).isDir())
        return QStringLiteral("Не найдены файлы, с которыми устанавливается Тальвир: «%1».").arg(bundled);

    const QString parent = QFileInfo(folder).absolutePath();
    if (const int error = makePath(parent))
        return cannotCreate(folder, error);

    QTemporaryDir copy(parent + QStringLiteral("/.talvir-first-start-XXXXXX"));
    if (!copy.isValid())
        return cannotCreate(folder, errno ? errno : EACCES);
    // The temporary folder is made for the owner alone; the working folder is
    // an ordinary folder of the user's.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::chmod(QFile::encodeName(copy.path()).constData(), 0777 & ~mask);
    if (const int error = copyTree(bundled, copy.path()))
        return cannotCreate(folder, error);
    if (::rename(QFile::encodeName(copy.path()).constData(), QFile::encodeName(folder).constData()) != 0) {
        const int error = errno;
        // Another start made the folder in the meantime: it is the one to use.
        if ((error == EEXIST || error == ENOTEMPTY) && QFileInfo(folder).isDir())
            return {};
        return cannotCreate(folder, error);
    }
    copy.setAutoRemove(false);
    return {};
}

} // namespace WorkingFolder
