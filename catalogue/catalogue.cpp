#include "catalogue/catalogue.h"

#include "catalogue/cataloguecommit.h"
#include "catalogue/cataloguefiles.h"
#include "catalogue/sectionlookup.h"
#include "common/durablefile.h"
#include "common/failure.h"
#include "common/filelock.h"
#include "common/regularfile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QDeadlineTimer>
#include <QLockFile>
#include <QThread>

#include <optional>

namespace {

// Making a lock file and writing its holder into it follow each other at
// once: a lock file older than this that names no holder was left by a copy
// that died in between.
constexpr int unfinishedLockAge = 2000;

// Held while the catalogue is read at start or written, so that two copies of
// the program never interleave. Taken at once or not at all: whoever must wait
// for it waits with its window answering. Where the lock file cannot be
// created, the folder takes no new files at all: there names.txt itself is
// locked.
class CatalogueLock
{
public:
    explicit CatalogueLock(const QString &folder)
        : m_path(QDir(folder).filePath(CatalogueFiles::lock)), m_file(m_path)
    {
        // A lock left by a copy that died is taken over at once (its process
        // is gone); one held longer than this by a live copy is stale anyway.
        m_file.setStaleLockTime(30'000);
        tryAgain();
        if (!m_taken && m_file.error() == QLockFile::PermissionError)
            m_names.emplace(DurableFile::resolvedTarget(QDir(folder).filePath(CatalogueFiles::names)));
    }

    void tryAgain()
    {
        m_taken = m_file.tryLock(0);
        if (!m_taken && m_file.error() == QLockFile::LockFailedError && removeUnfinishedLock())
            m_taken = m_file.tryLock(0);
    }

    // The lock file is there but says nobody holds it: its maker died
    // between creating it and writing who it is (or is at that instant).
    bool unfinished() const
    {
        qint64 pid = 0;
        QString host;
        QString application;
        return busy() && !inPlace() && !m_file.getLockInfo(&pid, &host, &application);
    }

    // The folder takes no new files: the catalogue is written in place.
    bool inPlace() const { return m_names.has_value(); }
    // Another copy holds it.
    bool busy() const
    {
        return inPlace() ? m_names->state() == FileLock::State::Busy
                         : !m_taken && m_file.error() == QLockFile::LockFailedError;
    }
    // In place, names.txt is there but the system would not lock it.
    bool unlockable() const
    {
        return inPlace() && m_names->state() == FileLock::State::Unavailable
               && QFileInfo::exists(QDir(QFileInfo(m_path).absolutePath()).filePath(CatalogueFiles::names));
    }

private:
    // A copy that died between creating the lock file and writing who holds it
    // leaves it empty: no process to check, so it would count as held until it
    // is stale. Writing follows creating at once, so an empty lock file older
    // than this was left so.
    bool removeUnfinishedLock()
    {
        qint64 pid = 0;
        QString host;
        QString application;
        if (m_file.getLockInfo(&pid, &host, &application))
            return false;
        const QFileInfo info(m_path);
        return info.exists() && info.lastModified().msecsTo(QDateTime::currentDateTime()) > unfinishedLockAge
               && m_file.removeStaleLockFile();
    }

    QString m_path;
    QLockFile m_file;
    bool m_taken = false;
    std::optional<FileLock> m_names;
};

enum class FileState { Read, Missing, Unreadable, TooLong };

// The file's list bytes (up to its first 0 byte), when it is there and can be read.
FileState readBytes(const QString &path, QByteArray &bytes)
{
    if (!QFileInfo::exists(path))
        return QFileInfo(path).isSymLink() ? FileState::Unreadable : FileState::Missing;
    QFile file;
    if (!openRegularFile(file, path))
        return FileState::Unreadable;
    switch (LineList::readList(file, CatalogueFiles::maxLines, bytes)) {
    case LineList::Reading::Read:
        return FileState::Read;
    case LineList::Reading::TooLong:
        return FileState::TooLong;
    case LineList::Reading::Failed:
        break;
    }
    return FileState::Unreadable;
}

bool startsWith(const QList<QByteArray> &items, const QList<QByteArray> &prefix)
{
    return items.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), items.begin());
}

} // namespace

Catalogue::Catalogue() : m_folder(QDir::currentPath()) {}

Catalogue Catalogue::readAtStart()
{
    Catalogue catalogue;
    {
        CatalogueLock lock(catalogue.m_folder);
        // A lock file that names no holder is removed once it is old enough
        // to have been left by a copy that died making it (a few seconds, and
        // only after such a death).
        for (const QDeadlineTimer deadline(unfinishedLockAge + 500); lock.unfinished() && !deadline.hasExpired();) {
            QThread::msleep(20);
            lock.tryAgain();
        }
        // While a live copy holds the lock there is no interrupted commit to
        // mend: that copy is in the middle of one.
        if (lock.busy()) {
            catalogue.m_readWhileBusy = true;
            // Windows refuses to open a file at the instant another program
            // renames over it: a reading that failed is made again, a few
            // times at most (a fifth of a second in all).
            for (int attempt = 1;; ++attempt) {
                catalogue.m_namesFailure.clear();
                catalogue.m_filesFailure.clear();
                catalogue.readAsAtStart();
                if ((catalogue.m_namesFailure.isEmpty() && catalogue.m_filesFailure.isEmpty()) || attempt == 10)
                    return catalogue;
                QThread::msleep(20);
            }
        } else {
            const CatalogueCommit commit(catalogue.m_folder);
            try {
                if (lock.inPlace())
                    commit.cutUnpairedTails(); // what fails here is cut before the next "OK" writes
                else
                    commit.recover();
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
    if (!m_names.load(CatalogueFiles::names.toLatin1(), CatalogueFiles::maxLines))
        throw Failure(Messages::catalogueTooLong(CatalogueFiles::names, CatalogueFiles::maxLines));
    m_namesRead = true;
    m_appended = 0;
}

void Catalogue::loadFiles()
{
    if (!m_files.load(CatalogueFiles::files.toLatin1(), CatalogueFiles::maxLines))
        throw Failure(Messages::catalogueTooLong(CatalogueFiles::files, CatalogueFiles::maxLines));
    m_filesRead = true;
    m_appended = 0;
}

void Catalogue::append(const QByteArray &name, const QByteArray &file)
{
    m_names.append(name);
    m_files.append(file);
    ++m_appended;
}

QString Catalogue::pathOf(const QString &fileName) const
{
    return QDir(m_folder).filePath(fileName);
}

void Catalogue::save()
{
    if (trySave() == SaveOutcome::Busy)
        throw Failure(Messages::catalogueBusy());
}

Catalogue::SaveOutcome Catalogue::trySave()
{
    const CatalogueLock lock(m_folder);
    if (lock.busy())
        return SaveOutcome::Busy;
    if (lock.unlockable())
        throw Failure(Messages::catalogueCannotLock());
    const CatalogueCommit commit(m_folder);
    const QString &namesName = CatalogueFiles::names;
    const QString &filesName = CatalogueFiles::files;

    // Both targets are checked before anything is written, so a read-only
    // files.txt does not cost names.txt its old text.
    const auto checkTargets = [&] {
        if (!LineList::mayReplace(commit.targetOf(namesName)))
            throw Failure(Messages::cannotCreateFile(namesName));
        if (!LineList::mayReplace(commit.targetOf(filesName)))
            throw Failure(Messages::cannotCreateFile(filesName));
    };

    // What a crash left is mended first: a commit half done, or in place the
    // lines of one file that the other has not.
    if (lock.inPlace()) {
        checkTargets();
        if (!commit.cutUnpairedTails())
            throw Failure(Messages::streamWriteError());
    } else {
        commit.recover();
    }

    // The catalogue as it is on disk now: another copy may have added to it.
    QByteArray namesOnDisk;
    QByteArray filesOnDisk;
    const FileState namesState = readBytes(pathOf(namesName), namesOnDisk);
    const FileState filesState = readBytes(pathOf(filesName), filesOnDisk);
    if (namesState == FileState::TooLong)
        throw Failure(Messages::catalogueTooLong(namesName, CatalogueFiles::maxLines));
    if (filesState == FileState::TooLong)
        throw Failure(Messages::catalogueTooLong(filesName, CatalogueFiles::maxLines));
    const bool newCatalogue = namesState == FileState::Missing && filesState == FileState::Missing;
    if (!newCatalogue && namesState != FileState::Read)
        throw Failure(Messages::catalogueFileMissing(namesName));
    if (!newCatalogue && filesState != FileState::Read)
        throw Failure(Messages::catalogueFileMissing(filesName));
    const QList<QByteArray> namesNow = LineList::splitLines(namesOnDisk);
    const QList<QByteArray> filesNow = LineList::splitLines(filesOnDisk);

    // The pairs read at start must still be there, in their places; whatever
    // came after them came in pairs. After a start that could not read both
    // files the dialog started from no pairs. A reading made while another
    // copy was writing may hold one file's new lines without the other's:
    // only the pairs it read count.
    const QList<QByteArray> addedNames = m_names.items().mid(m_names.count() - m_appended);
    const QList<QByteArray> addedFiles = m_files.items().mid(m_files.count() - m_appended);
    if (m_namesRead && m_filesRead) {
        QList<QByteArray> readNames = m_names.items().first(m_names.count() - m_appended);
        QList<QByteArray> readFiles = m_files.items().first(m_files.count() - m_appended);
        if (m_readWhileBusy) {
            const qsizetype pairs = std::min(readNames.size(), readFiles.size());
            readNames.resize(pairs);
            readFiles.resize(pairs);
        }
        if (!startsWith(namesNow, readNames) || !startsWith(filesNow, readFiles))
            throw Failure(Messages::catalogueChanged());
        if (namesNow.size() - readNames.size() != filesNow.size() - readFiles.size())
            throw Failure(Messages::catalogueOutOfStep());
    }

    if (!lock.inPlace())
        checkTargets();

    const auto takeWhatIsOnDisk = [&] {
        m_names = LineList(namesNow + addedNames);
        m_files = LineList(filesNow + addedFiles);
        m_namesRead = m_filesRead = true;
        m_readWhileBusy = false;
        m_namesFailure.clear();
        m_filesFailure.clear();
        m_appended = 0;
    };
    const CatalogueCommit::Change names = CatalogueCommit::changeOf(namesOnDisk, namesNow.size(), addedNames);
    const CatalogueCommit::Change files = CatalogueCommit::changeOf(filesOnDisk, filesNow.size(), addedFiles);
    CatalogueCommit::FaultInjection faultInjection;
    if (m_faultInjection)
        faultInjection = [this](CatalogueCommit::Step step) { return m_faultInjection(int(step)); };
    bool committed = false;
    try {
        if (lock.inPlace())
            commit.writeInPlace(names, files, committed, faultInjection);
        else
            commit.write(names, files, committed, faultInjection);
    } catch (const Failure &) {
        // Past the marker the pairs are written, whatever failed after it.
        if (committed)
            takeWhatIsOnDisk();
        throw;
    }
    takeWhatIsOnDisk();
    return SaveOutcome::Saved;
}

void Catalogue::choose(QStringView text, const std::function<void(const QByteArray &path)> &load) const
{
    chooseSection(m_names, m_files, text, load);
}
