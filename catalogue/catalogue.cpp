#include "catalogue/catalogue.h"

#include "catalogue/sectionlookup.h"
#include "common/failure.h"
#include "common/regularfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QLockFile>
#include <QThread>

namespace {

// Held while the catalogue is read or written, so that two copies of the
// program never interleave. A folder where the lock file cannot be created
// takes no new files at all: there the files are used unlocked.
class CatalogueLock
{
public:
    CatalogueLock(const QString &folder, int timeout)
        : m_path(QDir(folder).filePath(Catalogue::lockName)), m_file(m_path)
    {
        // A lock left by a copy that died is taken over at once (its process
        // is gone); one held longer than this by a live copy is stale anyway.
        m_file.setStaleLockTime(30'000);
        const QDeadlineTimer deadline(timeout);
        for (;;) {
            m_taken = m_file.tryLock(0);
            if (m_taken || m_file.error() != QLockFile::LockFailedError || deadline.hasExpired())
                return;
            removeUnfinishedLock();
            QThread::msleep(20);
        }
    }

    // Another copy holds it.
    bool busy() const { return !m_taken && m_file.error() == QLockFile::LockFailedError; }

private:
    // A copy that died between creating the lock file and writing who holds it
    // leaves it empty: no process to check, so it would count as held until it
    // is stale. Writing follows creating at once, so an empty lock file older
    // than this was left so.
    void removeUnfinishedLock()
    {
        qint64 pid = 0;
        QString host;
        QString application;
        if (m_file.getLockInfo(&pid, &host, &application))
            return;
        const QFileInfo info(m_path);
        if (info.exists() && info.lastModified().msecsTo(QDateTime::currentDateTime()) > 2000)
            m_file.removeStaleLockFile();
    }

    QString m_path;
    QLockFile m_file;
    bool m_taken = false;
};

enum class FileState { Read, Missing, Unreadable };

// The file's bytes, when it is there and can be read.
FileState readBytes(const QString &path, QByteArray &bytes)
{
    if (!QFileInfo::exists(path))
        return QFileInfo(path).isSymLink() ? FileState::Unreadable : FileState::Missing;
    QFile file;
    if (!openRegularFile(file, path))
        return FileState::Unreadable;
    bytes = file.readAll();
    return file.error() == QFileDevice::NoError ? FileState::Read : FileState::Unreadable;
}

bool startsWith(const QList<QByteArray> &items, const QList<QByteArray> &prefix)
{
    return items.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), items.begin());
}

// One file's change: the lines on disk and the lines added after them.
CatalogueCommit::Change changeOf(const QByteArray &onDisk, const QList<QByteArray> &lines,
                                 const QList<QByteArray> &added)
{
    CatalogueCommit::Change change;
    change.whole = LineList(lines + added).toBytes();
    change.appended = LineList(added).toBytes();
    // The last line of a file may lack its line break.
    if (!onDisk.isEmpty() && !onDisk.endsWith('\n') && !onDisk.endsWith('\r') && !added.isEmpty())
        change.appended.prepend("\r\n");
    change.appendable = !onDisk.contains('\0');
    return change;
}

} // namespace

Catalogue::Catalogue() : m_folder(QDir::currentPath()) {}

Catalogue Catalogue::readAtStart()
{
    Catalogue catalogue;
    {
        const CatalogueLock lock(catalogue.m_folder, catalogue.m_lockTimeout);
        // With the lock held by a live copy for so long, there is no
        // interrupted commit to mend: that copy is in the middle of one.
        if (!lock.busy()) {
            try {
                CatalogueCommit(catalogue.m_folder).recover();
            } catch (const Failure &failure) {
                // The catalogue is caught between two states: read none of it.
                catalogue.m_namesFailure = failure.message();
                return catalogue;
            }
        }
        catalogue.readAsAtStart();
    }
    return catalogue;
}

void Catalogue::readAsAtStart()
{
    try {
        loadNames();
    } catch (const Failure &failure) {
        m_namesFailure = failure.message();
        return; // files.txt is not read after names.txt failed
    }
    try {
        loadFiles();
    } catch (const Failure &failure) {
        m_filesFailure = failure.message();
    }
}

void Catalogue::throwNamesFailure() const
{
    if (!m_namesFailure.isEmpty())
        throw Failure(m_namesFailure);
}

void Catalogue::throwFilesFailure() const
{
    if (!m_filesFailure.isEmpty())
        throw Failure(m_filesFailure);
}

void Catalogue::loadNames()
{
    m_folder = QDir::currentPath();
    m_names.load(namesFile);
    m_namesRead = true;
    m_appended = 0;
}

void Catalogue::loadFiles()
{
    m_files.load(filesFile);
    m_filesRead = true;
    m_appended = 0;
}

void Catalogue::append(const QByteArray &name, const QByteArray &file)
{
    m_names.append(name);
    m_files.append(file);
    ++m_appended;
}

QString Catalogue::pathOf(const QByteArray &fileName) const
{
    return QDir(m_folder).filePath(QString::fromLatin1(fileName));
}

void Catalogue::save()
{
    const CatalogueLock lock(m_folder, m_lockTimeout);
    if (lock.busy())
        throw Failure(Messages::catalogueBusy());
    const CatalogueCommit commit(m_folder);
    commit.recover();

    // The catalogue as it is on disk now: another copy may have added to it.
    const QString namesName = QString::fromLatin1(namesFile);
    const QString filesName = QString::fromLatin1(filesFile);
    QByteArray namesOnDisk;
    QByteArray filesOnDisk;
    const FileState namesState = readBytes(pathOf(namesFile), namesOnDisk);
    const FileState filesState = readBytes(pathOf(filesFile), filesOnDisk);
    const bool newCatalogue = namesState == FileState::Missing && filesState == FileState::Missing;
    if (!newCatalogue && namesState != FileState::Read)
        throw Failure(Messages::catalogueFileMissing(namesName));
    if (!newCatalogue && filesState != FileState::Read)
        throw Failure(Messages::catalogueFileMissing(filesName));
    const QList<QByteArray> namesNow = LineList::splitLines(namesOnDisk);
    const QList<QByteArray> filesNow = LineList::splitLines(filesOnDisk);

    // The pairs read at start must still be there, in their places; whatever
    // came after them came in pairs. After a start that could not read both
    // files the dialog started from no pairs.
    const QList<QByteArray> addedNames = m_names.items().mid(m_names.count() - m_appended);
    const QList<QByteArray> addedFiles = m_files.items().mid(m_files.count() - m_appended);
    if (m_namesRead && m_filesRead) {
        const QList<QByteArray> readNames = m_names.items().first(m_names.count() - m_appended);
        const QList<QByteArray> readFiles = m_files.items().first(m_files.count() - m_appended);
        if (!startsWith(namesNow, readNames) || !startsWith(filesNow, readFiles)
            || namesNow.size() - readNames.size() != filesNow.size() - readFiles.size())
            throw Failure(Messages::catalogueChanged());
    }

    // Both targets are checked before anything is written, so a read-only
    // files.txt does not cost names.txt its old text.
    if (!LineList::mayReplace(commit.targetOf(namesName)))
        throw Failure(Messages::cannotCreateFile(namesName));
    if (!LineList::mayReplace(commit.targetOf(filesName)))
        throw Failure(Messages::cannotCreateFile(filesName));

    const auto takeWhatIsOnDisk = [&] {
        m_names = LineList(namesNow + addedNames);
        m_files = LineList(filesNow + addedFiles);
        m_namesRead = m_filesRead = true;
        m_namesFailure.clear();
        m_filesFailure.clear();
        m_appended = 0;
    };
    bool committed = false;
    try {
        commit.write(changeOf(namesOnDisk, namesNow, addedNames), changeOf(filesOnDisk, filesNow, addedFiles),
                     committed, m_faultInjection);
    } catch (const Failure &) {
        // Past the marker the pairs are written, whatever failed after it.
        if (committed)
            takeWhatIsOnDisk();
        throw;
    }
    takeWhatIsOnDisk();
}

void Catalogue::choose(QStringView text, const std::function<void(const QByteArray &path)> &load) const
{
    chooseSection(m_names, m_files, text, load);
}
