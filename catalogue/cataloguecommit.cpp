#include "catalogue/cataloguecommit.h"

#include "catalogue/catalogue.h"
#include "common/durablefile.h"
#include "common/failure.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

const QString namesName = QString::fromLatin1(Catalogue::namesFile);
const QString filesName = QString::fromLatin1(Catalogue::filesFile);

QString pendingOf(const QString &target)
{
    return target + CatalogueCommit::pendingSuffix;
}

// Writes bytes to an open file and flushes them to the disk.
bool writeDurably(QFile &file, const QByteArray &bytes)
{
    return file.write(bytes) == bytes.size() && DurableFile::flush(file);
}

} // namespace

CatalogueCommit::CatalogueCommit(QString folder) : m_folder(std::move(folder)) {}

QString CatalogueCommit::targetOf(const QString &fileName) const
{
    const QString path = QDir(m_folder).filePath(fileName);
    const QFileInfo info(path);
    return info.isSymLink() && info.exists() ? info.canonicalFilePath() : path;
}

void CatalogueCommit::removeLeftovers() const
{
    DurableFile::remove(pendingOf(targetOf(namesName)));
    DurableFile::remove(pendingOf(targetOf(filesName)));
    DurableFile::remove(pendingOf(QDir(m_folder).filePath(markerName)));
}

void CatalogueCommit::recover() const
{
    const QString marker = QDir(m_folder).filePath(markerName);
    if (QFileInfo::exists(marker)) {
        // The new files were whole and on the disk before the marker was
        // written: rename what has not been renamed yet.
        for (const QString &name : {namesName, filesName}) {
            const QString target = targetOf(name);
            if (QFileInfo::exists(pendingOf(target)) && !DurableFile::replace(pendingOf(target), target))
                throw Failure(Messages::cannotCreateFile(name));
        }
        DurableFile::remove(marker);
    }
    // Without a marker nothing has been renamed: what was written is dropped.
    removeLeftovers();
}

void CatalogueCommit::writePending(const QString &target, const QString &shownName,
                                   const QByteArray &bytes, Step step,
                                   const FaultInjection &faultInjection) const
{
    QFile file(pendingOf(target));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw Failure(Messages::cannotCreateFile(shownName));
    if (fails(faultInjection, step) || !writeDurably(file, bytes))
        throw Failure(Messages::streamWriteError());
    // The new file takes the old one's permissions; a new file gets the usual ones.
    const QFileInfo old(target);
    file.setPermissions(old.exists() ? old.permissions()
                                     : QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser
                                           | QFileDevice::WriteUser | QFileDevice::ReadGroup
                                           | QFileDevice::ReadOther);
}

void CatalogueCommit::write(const Change &names, const Change &files, bool &committed,
                            const FaultInjection &faultInjection) const
{
    committed = false;
    const QString namesTarget = targetOf(namesName);
    const QString filesTarget = targetOf(filesName);

    // A folder that takes no new files: the files can only be written in place.
    {
        QFile probe(pendingOf(namesTarget));
        const bool takesNewFiles = probe.open(QIODevice::WriteOnly | QIODevice::Truncate);
        probe.close();
        if (!takesNewFiles) {
            writeInPlace(names, files, committed, faultInjection);
            return;
        }
    }

    // 1. Both new files, whole and on the disk.
    try {
        writePending(namesTarget, namesName, names.whole, Step::WriteNames, faultInjection);
        writePending(filesTarget, filesName, files.whole, Step::WriteFiles, faultInjection);
    } catch (const Failure &) {
        removeLeftovers();
        throw;
    }

    // 2. The marker: written under a name of its own and renamed into place, so
    // that it is there whole or not at all.
    const QString marker = QDir(m_folder).filePath(markerName);
    {
        QFile file(pendingOf(marker));
        const bool written = !fails(faultInjection, Step::WriteMarker)
                             && file.open(QIODevice::WriteOnly | QIODevice::Truncate)
                             && writeDurably(file, (namesName + "\r\n" + filesName + "\r\n").toLatin1());
        file.close();
        // The new files' names in their folders count before the marker does.
        if (!written || !DurableFile::flushFolder(QFileInfo(namesTarget).absolutePath())
            || !DurableFile::flushFolder(QFileInfo(filesTarget).absolutePath())
            || !DurableFile::replace(pendingOf(marker), marker)) {
            removeLeftovers();
            throw Failure(Messages::cannotCreateFile(namesName));
        }
    }
    committed = true;

    // 3. The renames.
    if (fails(faultInjection, Step::ReplaceNames) || !DurableFile::replace(pendingOf(namesTarget), namesTarget)) {
        // Nothing has been renamed yet: the commit can still be undone, once
        // the marker is gone.
        if (DurableFile::remove(marker)) {
            committed = false;
            removeLeftovers();
        }
        throw Failure(Messages::cannotCreateFile(namesName));
    }
    if (fails(faultInjection, Step::ReplaceFiles) || !DurableFile::replace(pendingOf(filesTarget), filesTarget))
        throw Failure(Messages::cannotCreateFile(filesName)); // recover() completes it

    // 4. Done. A marker that cannot be removed now is removed by the next recover().
    if (!fails(faultInjection, Step::RemoveMarker))
        DurableFile::remove(marker);
}

void CatalogueCommit::writeInPlace(const Change &names, const Change &files, bool &committed,
                                   const FaultInjection &faultInjection) const
{
    // Both files are opened for writing before either is changed, so a file
    // that may not be written costs the other nothing.
    QFile namesFile(targetOf(namesName));
    QFile filesFile(targetOf(filesName));
    if (!namesFile.open(QIODevice::ReadWrite))
        throw Failure(Messages::cannotCreateFile(namesName));
    if (!filesFile.open(QIODevice::ReadWrite))
        throw Failure(Messages::cannotCreateFile(filesName));
    const QByteArray oldNames = namesFile.readAll();
    const QByteArray oldFiles = filesFile.readAll();

    // Appending never touches the bytes already there, so a crash in the
    // middle can leave at most a part of the new lines at a file's end, never
    // lose an entry. Only a file that cannot be appended to is rewritten whole.
    const auto change = [](QFile &file, const QByteArray &old, const Change &change) {
        if (change.appendable)
            return file.seek(old.size()) && writeDurably(file, change.appended);
        return file.resize(0) && file.seek(0) && writeDurably(file, change.whole);
    };
    const auto restore = [](QFile &file, const QByteArray &old, const Change &change) {
        if (change.appendable) {
            file.resize(old.size());
            DurableFile::flush(file);
        } else if (file.resize(0) && file.seek(0)) {
            writeDurably(file, old);
        }
    };
    // names.txt first: should the second write never happen, the extra names
    // are listed and load nothing, where extra files would make every pick fail.
    if (fails(faultInjection, Step::AppendNames) || !change(namesFile, oldNames, names)) {
        restore(namesFile, oldNames, names);
        throw Failure(Messages::streamWriteError());
    }
    if (fails(faultInjection, Step::AppendFiles) || !change(filesFile, oldFiles, files)) {
        restore(filesFile, oldFiles, files);
        restore(namesFile, oldNames, names);
        throw Failure(Messages::streamWriteError());
    }
    committed = true;
}
