#include "common/linelist.h"

#include "common/cp1251.h"
#include "common/durablefile.h"
#include "common/failure.h"
#include "common/regularfile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>

QList<QByteArray> LineList::splitLines(QByteArrayView bytes)
{
    QList<QByteArray> lines;
    // A list of 100,000 names grows once, not by doubling: its lines end with
    // an LF each (or a CR each, in the oldest files).
    const QByteArrayView read = bytes.first(std::find(bytes.begin(), bytes.end(), '\0') - bytes.begin());
    const qsizetype lineFeeds = read.count('\n');
    lines.reserve((lineFeeds > 0 ? lineFeeds : read.count('\r')) + 1);
    const char *p = bytes.data();
    const char *const end = p + bytes.size();
    while (p < end && *p != '\0') {
        const char *start = p;
        while (p < end && *p != '\r' && *p != '\n' && *p != '\0')
            ++p;
        lines.append(QByteArray(start, p - start));
        if (p < end && *p == '\r')
            ++p;
        if (p < end && *p == '\n')
            ++p;
    }
    return lines;
}

void LineList::load(const QByteArray &path)
{
    const QString name = Cp1251::decode(path);
    QFile file;
    if (!openRegularFile(file, name))
        throw Failure(Messages::cannotOpenFile(name));
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw Failure(Messages::cannotOpenFile(name));
    m_items = splitLines(bytes);
}

QByteArray LineList::toBytes() const
{
    QByteArray text;
    qsizetype size = 0;
    for (const QByteArray &item : m_items)
        size += item.size() + 2;
    text.reserve(size);
    for (const QByteArray &item : m_items) {
        text += item;
        text += "\r\n";
    }
    return text;
}

bool LineList::mayReplace(const QString &name)
{
    const QFileInfo target(name);
    // An existing target that may not be written is refused up front, as creating
    // it for writing would be; a rename would otherwise replace it. A file
    // without any write bit counts as read-only for every user, root included,
    // like the read-only attribute of other systems.
    constexpr auto anyWrite = QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;
    const bool readOnly = target.exists() && (!target.isWritable() || !(target.permissions() & anyWrite));
    return !name.isEmpty() && !target.isDir() && !readOnly;
}

void LineList::save(const QByteArray &path) const
{
    const QString name = Cp1251::decode(path);
    if (!mayReplace(name))
        throw Failure(Messages::cannotCreateFile(name));

    // No writing in place where the folder takes no new files: a crash in the
    // middle could leave the file empty, with no copy of its old text.
    QSaveFile file(name);
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly))
        throw Failure(Messages::cannotCreateFile(name));
    const QByteArray text = toBytes();
    if (file.write(text) != text.size() || !DurableFile::flush(file)) {
        file.cancelWriting();
        throw Failure(Messages::streamWriteError());
    }
    if (!file.commit())
        throw Failure(file.error() == QFileDevice::RenameError
                          ? Messages::cannotCreateFile(name)
                          : Messages::streamWriteError());
    // The rename counts once the folder is on the disk too (the file's bytes
    // were flushed before it).
    DurableFile::flushFolder(QFileInfo(name).absolutePath());
}

const QByteArray &LineList::item(qsizetype i) const
{
    if (i < 0 || i >= m_items.size())
        throw Failure(Messages::listIndexOutOfBounds(i));
    return m_items.at(i);
}

void LineList::replace(qsizetype i, const QByteArray &s)
{
    if (i == m_items.size())
        append(s);
    else if (i >= 0 && i < m_items.size())
        m_items[i] = s;
    else
        throw Failure(Messages::unableToInsertLine());
}

void LineList::append(const QByteArray &s)
{
    try {
        m_items.append(s);
    } catch (const std::bad_alloc &) {
        throw Failure(Messages::unableToInsertLine());
    }
}
