#include "common/linelist.h"

#include "common/cp1251.h"
#include "common/durablefile.h"
#include "common/failure.h"
#include "common/regularfile.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstring>
#include <limits>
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

qsizetype LineList::endOfLines(QByteArrayView bytes, qsizetype count)
{
    const qsizetype zero = bytes.indexOf('\0');
    const qsizetype listEnd = zero < 0 ? bytes.size() : zero;
    qsizetype end = 0;
    qsizetype seen = 0;
    forEachLine(bytes, [&](const char *start, qsizetype length) {
        if (seen++ >= count)
            return;
        end = start - bytes.data() + length;
        if (end < listEnd && bytes.at(end) == '\r')
            ++end;
        if (end < listEnd && bytes.at(end) == '\n')
            ++end;
    });
    return seen > count ? end : listEnd;
}

LineList::Reading LineList::readList(QIODevice &file, qsizetype maxLines, QByteArray &bytes)
{
    // Counted as read: a line ends at a CR, or at an LF that does not follow
    // a CR; one more for bytes after the last break.
    constexpr qint64 piece = 256 * 1024;
    qsizetype breaks = 0;
    char previous = 0;
    bytes.clear();
    // A file's size says how much to make room for (a device's is 0).
    bytes.reserve(qsizetype(std::clamp<qint64>(file.size() - file.pos(), 0, 64 * 1024 * 1024)) + piece);
    for (;;) {
        const qsizetype at = bytes.size();
        if (bytes.capacity() < at + piece)
            bytes.reserve(std::max(2 * bytes.capacity(), at + piece));
        bytes.resize(at + piece);
        const qint64 got = file.read(bytes.data() + at, piece);
        if (got < 0) {
            bytes.clear();
            return Reading::Failed;
        }
        bytes.resize(at + got);
        const void *zero = std::memchr(bytes.constData() + at, '\0', size_t(got));
        if (zero)
            bytes.resize(static_cast<const char *>(zero) - bytes.constData());
        // Every CR, and every LF but those right after a CR (memchr reads
        // many bytes at a time).
        const char *const begin = bytes.constData() + at;
        const char *const end = bytes.constData() + bytes.size();
        for (const char *p = begin; p < end; ++breaks) {
            p = static_cast<const char *>(std::memchr(p, '\r', size_t(end - p)));
            if (!p)
                break;
            ++p;
        }
        for (const char *p = begin; p < end;) {
            const char *lf = static_cast<const char *>(std::memchr(p, '\n', size_t(end - p)));
            if (!lf)
                break;
            if ((lf == begin ? previous : lf[-1]) != '\r')
                ++breaks;
            p = lf + 1;
        }
        if (end > begin)
            previous = end[-1];
        const bool last = zero || got < piece;
        const qsizetype lines = breaks + (last && previous != '\r' && previous != '\n' && !bytes.isEmpty() ? 1 : 0);
        if (lines > maxLines) {
            bytes.clear();
            return Reading::TooLong;
        }
        if (last)
            return Reading::Read;
    }
}

namespace {
// Opens and reads a list file as load() does; throws "Cannot open file %s".
std::optional<QByteArray> readListFile(const QByteArray &path, qsizetype maxLines)
{
    const QString name = Cp1251::decode(path);
    QFile file;
    if (!openRegularFile(file, name))
        throw Failure(Messages::cannotOpenFile(name));
    QByteArray bytes;
    switch (LineList::readList(file, maxLines, bytes)) {
    case LineList::Reading::Read:
        return bytes;
    case LineList::Reading::TooLong:
        return std::nullopt;
    case LineList::Reading::Failed:
        break;
    }
    throw Failure(Messages::cannotOpenFile(name));
}
} // namespace

void LineList::load(const QByteArray &path)
{
    [[maybe_unused]] const bool whole = load(path, std::numeric_limits<qsizetype>::max());
}

bool LineList::load(const QByteArray &path, qsizetype maxLines)
{
    std::optional<QByteArray> bytes = readListFile(path, maxLines);
    if (!bytes)
        return false;
    m_items.clear();
    m_unsplit = std::make_shared<Unsplit>();
    m_unsplit->bytes = std::move(*bytes);
    return true;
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

    // Written beside the target and renamed over it, so that no crash leaves
    // it half-written. A folder that takes no new files refuses: rewriting the
    // file in place could leave it empty after a crash.
    DurableFile::throwIfFailed(DurableFile::replace(name, toBytes()), name);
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
