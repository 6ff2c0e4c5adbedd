#include "catalogue/cataloguecommit.h"

#include "catalogue/cataloguefiles.h"

#include "common/durablefile.h"
#include "common/failure.h"
#include "common/linelist.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

const QString &namesFile = CatalogueFiles::names;
const QString &filesFile = CatalogueFiles::files;

QString pendingOf(const QString &target)
{
    return target + CatalogueCommit::pendingSuffix;
}

// Writes bytes at offset of an open file and flushes them to the disk.
bool writeAt(QFile &file, qint64 offset, QByteArrayView bytes)
{
    return file.seek(offset) && file.write(bytes.data(), bytes.size()) == bytes.size()
           && DurableFile::flush(file);
}

// Cuts the file to size (when it is longer) and flushes the cut.
bool cutTo(QFile &file, qint64 size)
{
    return file.size() <= size || (file.resize(size) && DurableFile::flush(file));
}

} // namespace

CatalogueCommit::CatalogueCommit(QString folder) : m_folder(std::move(folder)) {}

CatalogueCommit::Change CatalogueCommit::changeOf(const QByteArray &onDisk, qsizetype lines,
                                                  const QList<QByteArray> &added)
{
    Change change;
    const QList<QByteArray> kept = LineList::splitLines(onDisk);
    change.whole = LineList(kept.first(std::min(lines, kept.size())) + added).toBytes();
    change.listEnd = LineList::endOfLines(onDisk, lines);
    change.appended = LineList(added).toBytes();
    // The last line of a file may lack its line break.
    const QByteArrayView list = QByteArrayView(onDisk).first(change.listEnd);
    if (!list.isEmpty() && !list.endsWith('\n') && !list.endsWith('\r') && !added.isEmpty())
        change.appended.prepend("\r\n");
    return change;
}

QString CatalogueCommit::targetOf(const QString &fileName) const
{
    return DurableFile::resolvedTarget(QDir(m_folder).filePath(fileName));
}

void CatalogueCommit::removeLeftovers() const
{
    DurableFile::remove(pendingOf(targetOf(namesFile)));
    DurableFile::remove(pendingOf(targetOf(filesFile)));
    DurableFile::removeStrays(QDir(m_folder).filePath(markerName));
}

void CatalogueCommit::recover() const
{
    const QString marker = QDir(m_folder).filePath(markerName);
    if (QFileInfo::exists(marker)) {
        // The new files were whole and on the disk before the marker was
        // written: rename what has not been renamed yet.
        for (const QString &name : {namesFile, filesFile}) {
            const QString target = targetOf(name);
            if (QFileInfo::exists(pendingOf(target)) && !DurableFile::rename(pendingOf(target), target))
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
    switch (DurableFile::writeAside(pendingOf(target), bytes, target)) {
    case DurableFile::Outcome::Done:
        if (fails(faultInjection, step)) // as if the flush had failed
            throw Failure(Messages::streamWriteError());
        return;
    case DurableFile::Outcome::CannotCreate:
        throw Failure(Messages::cannotCreateFile(shownName));
    case DurableFile::Outcome::WriteFailed:
        throw Failure(Messages::streamWriteError());
    }
}

void CatalogueCommit::write(const Change &names, const Change &files, bool &committed,
                            const FaultInjection &faultInjection) const
{
    committed = false;
    const QString namesTarget = targetOf(namesFile);
    const QString filesTarget = targetOf(filesFile);

    // 1. Both new files, whole and on the disk.
    try {
        writePending(namesTarget, namesFile, names.whole, Step::WriteNames, faultInjection);
        writePending(filesTarget, filesFile, files.whole, Step::WriteFiles, faultInjection);
    } catch (const Failure &) {
        removeLeftovers();
        throw;
    }

    // 2. The marker, there whole or not at all. The new files' names in their
    // folders count before the marker does.
    const QString marker = QDir(m_folder).filePath(markerName);
    if (fails(faultInjection, Step::WriteMarker) || !DurableFile::flushFolder(QFileInfo(namesTarget).absolutePath())
        || !DurableFile::flushFolder(QFileInfo(filesTarget).absolutePath())
        || DurableFile::replace(marker, (namesFile + "\r\n" + filesFile + "\r\n").toLatin1())
               != DurableFile::Outcome::Done) {
        removeLeftovers();
        throw Failure(Messages::cannotCreateFile(namesFile));
    }
    committed = true;

    // 3. The renames.
    if (fails(faultInjection, Step::ReplaceNames) || !DurableFile::rename(pendingOf(namesTarget), namesTarget)) {
        // Nothing has been renamed yet: the commit can still be undone, once
        // the marker is gone.
        if (DurableFile::remove(marker)) {
            committed = false;
            removeLeftovers();
        }
        throw Failure(Messages::cannotCreateFile(namesFile));
    }
    if (fails(faultInjection, Step::ReplaceFiles) || !DurableFile::rename(pendingOf(filesTarget), filesTarget))
        throw Failure(Messages::cannotCreateFile(filesFile)); // recover() completes it

    // 4. Done. A marker that cannot be removed now is removed by the next recover().
    if (!fails(faultInjection, Step::RemoveMarker))
        DurableFile::remove(marker);
}

void CatalogueCommit::writeInPlace(const Change &names, const Change &files, bool &committed,
                                   const FaultInjection &faultInjection) const
{
    committed = false;
    // Both files are opened for writing before either is changed, so a file
    // that may not be written costs the other nothing.
    QFile namesList(targetOf(namesFile));
    QFile filesList(targetOf(filesFile));
    if (!namesList.open(QIODevice::ReadWrite))
        throw Failure(Messages::cannotCreateFile(namesFile));
    if (!filesList.open(QIODevice::ReadWrite))
        throw Failure(Messages::cannotCreateFile(filesFile));
    if (names.appended.isEmpty() || files.appended.isEmpty())
        return; // nothing added: the files stay as they are

    // Whatever went wrong, the lists end where they ended: the bytes after
    // them were never part of them.
    const auto undo = [&] {
        cutTo(namesList, names.listEnd);
        cutTo(filesList, files.listEnd);
    };
    // 1. The new lines after each list, behind the 0 byte that a file
    // extended past its end reads as: the lists are as they were.
    const auto append = [&](QFile &file, const Change &change, Step step) {
        const QByteArrayView rest = QByteArrayView(change.appended).sliced(1);
        if (fails(faultInjection, step) || !cutTo(file, change.listEnd)
            || !writeAt(file, change.listEnd + 1, rest)) {
            undo();
            throw Failure(Messages::streamWriteError());
        }
    };
    append(namesList, names, Step::AppendNames);
    append(filesList, files, Step::AppendFiles);

    // 2. Each 0 byte becomes the first byte of the new lines: one write of
    // one byte, which the system makes whole or not at all.
    const auto join = [&](QFile &file, const Change &change, Step step) {
        if (fails(faultInjection, step) || !writeAt(file, change.listEnd, change.appended.first(1))) {
            undo();
            throw Failure(Messages::streamWriteError());
        }
    };
    join(namesList, names, Step::JoinNames);
    join(filesList, files, Step::JoinFiles);
    committed = true;
}

bool CatalogueCommit::cutUnpairedTails() const
{
    QFile namesList(targetOf(namesFile));
    QFile filesList(targetOf(filesFile));
    if (!namesList.open(QIODevice::ReadWrite) || !filesList.open(QIODevice::ReadWrite))
        return !namesList.exists() || !filesList.exists();
    QByteArray names;
    QByteArray files;
    const LineList::Reading namesRead = LineList::readList(namesList, CatalogueFiles::maxLines, names);
    const LineList::Reading filesRead = LineList::readList(filesList, CatalogueFiles::maxLines, files);
    // A catalogue too long to be read is left as it is: it is refused anyway.
    if (namesRead == LineList::Reading::TooLong || filesRead == LineList::Reading::TooLong)
        return true;
    if (namesRead != LineList::Reading::Read || filesRead != LineList::Reading::Read)
        return false;
    const qsizetype pairs = std::min(LineList::countLines(names), LineList::countLines(files));
    return cutTo(namesList, LineList::endOfLines(names, pairs)) && cutTo(filesList, LineList::endOfLines(files, pairs));
}
