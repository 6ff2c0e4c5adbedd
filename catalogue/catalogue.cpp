#include "catalogue/catalogue.h"

#include "catalogue/sectionlookup.h"
#include "common/failure.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <filesystem>
#include <system_error>

namespace {

std::filesystem::path fileSystemPath(const QString &path)
{
    return std::filesystem::path(path.toStdU16String());
}

// Renames from over to, replacing to when it exists, in one step of the file
// system (QFile::rename refuses an existing target).
bool moveOver(const QString &from, const QString &to)
{
    std::error_code error;
    std::filesystem::rename(fileSystemPath(from), fileSystemPath(to), error);
    return !error;
}

// A name beside target that no file has: the temporary file reserves it and is
// closed again. Empty when the folder takes no new file.
QString reserveNameBeside(const QString &target)
{
    QTemporaryFile reserved(target + QStringLiteral(".XXXXXX"));
    reserved.setAutoRemove(false);
    if (!reserved.open())
        return {};
    return reserved.fileName();
}

// A file that exists only for the length of one save: removed when the save
// leaves without having moved it into place.
class ScratchFile
{
public:
    ScratchFile() = default;
    ScratchFile(const ScratchFile &) = delete;
    ScratchFile &operator=(const ScratchFile &) = delete;
    ~ScratchFile()
    {
        if (!m_path.isEmpty())
            QFile::remove(m_path);
    }

    void hold(const QString &path) { m_path = path; }
    const QString &path() const { return m_path; }
    // The file has become something else (moved into place or back): keep it.
    void release() { m_path.clear(); }

private:
    QString m_path;
};

// The file a save replaces: a symbolic link is followed, so the link stays and
// its target gets the new text, as writing the file in place would do.
QString replacedFile(const QString &path)
{
    const QFileInfo info(path);
    return info.isSymLink() && info.exists() ? info.canonicalFilePath() : path;
}

} // namespace

Catalogue::Catalogue() : m_folder(QDir::currentPath()) {}

void Catalogue::loadNames()
{
    m_folder = QDir::currentPath();
    m_names.load(namesFile);
    m_namesRead = true;
}

void Catalogue::loadFiles()
{
    m_files.load(filesFile);
    m_filesRead = true;
}

void Catalogue::append(const QByteArray &name, const QByteArray &file)
{
    m_names.append(name);
    m_files.append(file);
}

QString Catalogue::pathOf(const QByteArray &fileName) const
{
    return replacedFile(QDir(m_folder).filePath(QString::fromLatin1(fileName)));
}

QString Catalogue::unpairedSaveRefusal(const QString &fileName)
{
    return QStringLiteral("Список словарей не сохранён: файл %1 не был прочитан при запуске, "
                          "и запись разорвала бы пары названий и файлов. "
                          "Исправьте файл и запустите программу снова.")
        .arg(fileName);
}

void Catalogue::refuseUnpairedSave() const
{
    // Lists read from both files pair up as the files did; with neither file
    // there (a new user) there is nothing to lose. Any other state would
    // replace what is on disk with lists that no longer line up.
    if (m_namesRead && m_filesRead)
        return;
    const bool namesThere = QFileInfo::exists(pathOf(namesFile));
    const bool filesThere = QFileInfo::exists(pathOf(filesFile));
    if (!m_namesRead && !m_filesRead && !namesThere && !filesThere)
        return;
    // The message names the unread file that is there to be lost: names.txt
    // when it was not read and is there (or files.txt was read without it),
    // else files.txt.
    const bool blameNames = !m_namesRead && (namesThere || !filesThere || m_filesRead);
    throw Failure(unpairedSaveRefusal(QString::fromLatin1(blameNames ? namesFile : filesFile)));
}

void Catalogue::save() const
{
    refuseUnpairedSave();

    const QString namesName = QString::fromLatin1(namesFile);
    const QString filesName = QString::fromLatin1(filesFile);
    const QString namesPath = pathOf(namesFile);
    const QString filesPath = pathOf(filesFile);
    // Both targets are checked before anything is written, so a read-only
    // files.txt does not cost names.txt its old text.
    if (!LineList::mayReplace(namesPath))
        throw Failure(Messages::cannotCreateFile(namesName));
    if (!LineList::mayReplace(filesPath))
        throw Failure(Messages::cannotCreateFile(filesName));

    // 1. Both new files, complete, beside their targets.
    ScratchFile newNames;
    ScratchFile newFiles;
    const auto prepare = [this](ScratchFile &scratch, const QString &target, const QString &shownName,
                                const QByteArray &bytes, SaveStep step) {
        QTemporaryFile file(target + QStringLiteral(".XXXXXX"));
        file.setAutoRemove(false);
        if (!file.open())
            throw Failure(Messages::cannotCreateFile(shownName));
        scratch.hold(file.fileName());
        if (fails(step) || file.write(bytes) != bytes.size() || !file.flush())
            throw Failure(Messages::streamWriteError());
        file.close();
        // The new file takes the old one's permissions; a new file gets the usual ones.
        const QFileInfo old(target);
        file.setPermissions(old.exists() ? old.permissions()
                                         : QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                               | QFileDevice::ReadUser | QFileDevice::WriteUser
                                               | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    };
    prepare(newNames, namesPath, namesName, m_names.toBytes(), SaveStep::WriteNames);
    prepare(newFiles, filesPath, filesName, m_files.toBytes(), SaveStep::WriteFiles);

    // 2. The old names.txt goes aside under a name of its own, so that it can
    // come back when files.txt cannot be replaced.
    ScratchFile oldNames;
    const bool hadNames = QFileInfo::exists(namesPath);
    if (hadNames) {
        const QString aside = reserveNameBeside(namesPath);
        if (aside.isEmpty())
            throw Failure(Messages::cannotCreateFile(namesName));
        oldNames.hold(aside);
        if (fails(SaveStep::SetNamesAside) || !moveOver(namesPath, aside))
            throw Failure(Messages::cannotCreateFile(namesName));
    }
    const auto bringBackOldNames = [&] {
        if (!hadNames)
            return;
        // The only copy of the old names: kept even if it cannot move back.
        moveOver(oldNames.path(), namesPath);
        oldNames.release();
    };

    // 3. The renames: names.txt, then files.txt.
    if (fails(SaveStep::ReplaceNames) || !moveOver(newNames.path(), namesPath)) {
        bringBackOldNames();
        throw Failure(Messages::cannotCreateFile(namesName));
    }
    newNames.release();
    if (fails(SaveStep::ReplaceFiles) || !moveOver(newFiles.path(), filesPath)) {
        if (hadNames)
            bringBackOldNames();
        else
            QFile::remove(namesPath);
        throw Failure(Messages::cannotCreateFile(filesName));
    }
    newFiles.release();
    // oldNames, when there was one, is removed on leaving.
}

void Catalogue::choose(QStringView text, const std::function<void(const QByteArray &path)> &load) const
{
    chooseSection(m_names, m_files, text, load);
}
