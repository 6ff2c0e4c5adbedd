#include "common/linelist.h"

#include "common/cp1251.h"
#include "common/durablefile.h"
#include "common/failure.h"
#include "common/regularfile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <cstring>
#include <optional>
#include <utility>

struct LineList::Unsplit
{
    QByteArray bytes;
    qsizetype count = -1; // -1: not counted yet
    std::optional<QList<QByteArray>> lines;
};

namespace {

// Calls line(start, length) for each line of bytes: CR LF, a lone LF and a
// lone CR each end a line, a line break at the end adds none, the first 0 byte
// ends the list.
template <typename LineFunction>
void forEachLine(QByteArrayView bytes, LineFunction &&line)
{
    if (bytes.isEmpty())
        return;
    const char *p = bytes.data();
    const char *const end = [&] {
        const void *zero = std::memchr(p, '\0', size_t(bytes.size()));
        return zero ? static_cast<const char *>(zero) : p + bytes.size();
    }();
    // The next CR and the next LF, each looked for again (with memchr, which
    // reads many bytes at a time) only once the cursor has passed it: a list of
    // 100,000 names is split without a test per byte.
    const auto next = [end](const char *from, char c) {
        const void *found = std::memchr(from, c, size_t(end - from));
        return found ? static_cast<const char *>(found) : end;
    };
    const char *nextCr = next(p, '\r');
    const char *nextLf = next(p, '\n');
    while (p < end) {
        if (nextCr < p)
            nextCr = next(p, '\r');
        if (nextLf < p)
            nextLf = next(p, '\n');
        const char *const lineEnd = std::min(nextCr, nextLf);
        line(p, lineEnd - p);
        p = lineEnd;
        if (p < end && *p == '\r')
            ++p;
        if (p < end && *p == '\n')
            ++p;
    }
}

} // namespace

QList<QByteArray> LineList::splitLines(QByteArrayView bytes)
{
    QList<QByteArray> lines;
    forEachLine(bytes, [&](const char *start, qsizetype length) {
        lines.append(QByteArray(start, length));
    });
    return lines;
}

qsizetype LineList::countLines(QByteArrayView bytes)
{
    qsizetype count = 0;
    forEachLine(bytes, [&](const char *, qsizetype) { ++count; });
    return count;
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
    m_items.clear();
    m_unsplit = std::make_shared<Unsplit>();
    m_unsplit->bytes = bytes;
}

QByteArray LineList::toBytes() const
{
    QByteArray text;
    qsizetype size = 0;
    for (const QByteArray &item : lines())
        size += item.size() + 2;
    text.reserve(size);
    for (const QByteArray &item : lines()) {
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

    const QByteArray text = toBytes();
#ifdef Q_OS_WIN
    // A new file beside the old one, renamed over it. QSaveFile renames without
    // write-through here, so DurableFile::replace does it: the rename is on the
    // disk when it returns. (QTemporaryFile keeps its file open until it is
    // destroyed, and an open file cannot be renamed here.) A failed step
    // removes the new file; one left by a crash is overwritten next time.
    QFile file(name + QStringLiteral(".new"));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw Failure(Messages::cannotCreateFile(name));
    const bool written = file.write(text) == text.size() && DurableFile::flush(file);
    file.close();
    if (!written) {
        file.remove();
        throw Failure(Messages::streamWriteError());
    }
    if (!DurableFile::replace(file.fileName(), name)) {
        file.remove();
        throw Failure(Messages::cannotCreateFile(name));
    }
#else
    // No writing in place where the folder takes no new files: a crash in the
    // middle could leave the file empty, with no copy of its old text.
    QSaveFile file(name);
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly))
        throw Failure(Messages::cannotCreateFile(name));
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
#endif
}

const QList<QByteArray> &LineList::lines() const
{
    if (m_unsplit) {
        if (!m_unsplit->lines) {
            m_unsplit->lines = splitLines(m_unsplit->bytes);
            m_unsplit->bytes.clear(); // the copies that share it take the lines
        }
        m_items = *m_unsplit->lines; // shared until one of the lists changes
        m_unsplit.reset();
    }
    return m_items;
}

qsizetype LineList::count() const
{
    if (!m_unsplit)
        return m_items.size();
    if (m_unsplit->lines)
        return m_unsplit->lines->size();
    if (m_unsplit->count < 0)
        m_unsplit->count = countLines(m_unsplit->bytes);
    return m_unsplit->count;
}

QList<QByteArray> &LineList::lines()
{
    std::as_const(*this).lines();
    return m_items;
}

const QByteArray &LineList::item(qsizetype i) const
{
    const QList<QByteArray> &items = lines();
    if (i < 0 || i >= items.size())
        throw Failure(Messages::listIndexOutOfBounds(i));
    return items.at(i);
}

void LineList::replace(qsizetype i, const QByteArray &s)
{
    if (i == count())
        append(s);
    else if (i >= 0 && i < count())
        lines()[i] = s;
    else
        throw Failure(Messages::unableToInsertLine());
}

void LineList::append(const QByteArray &s)
{
    try {
        lines().append(s);
    } catch (const std::bad_alloc &) {
        throw Failure(Messages::unableToInsertLine());
    }
}
