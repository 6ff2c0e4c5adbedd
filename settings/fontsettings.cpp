#include "settings/fontsettings.h"

#include "common/cp1251.h"
#include "common/durablefile.h"
#include "common/failure.h"
#include "common/integer.h"
#include "common/regularfile.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>

namespace {

// number * numerator / denominator to the nearest whole number, halves away from
// zero, in 64 bits (two 32-bit factors always fit); denominator is not 0.
std::int64_t roundedQuotient(int number, int numerator, int denominator)
{
    std::int64_t product = std::int64_t(number) * numerator;
    std::int64_t divisor = denominator;
    if (divisor < 0) {
        product = -product;
        divisor = -divisor;
    }
    // Truncating division after moving half the divisor away from zero.
    const std::int64_t half = divisor / 2;
    return (product >= 0 ? product + half : product - half) / divisor;
}

} // namespace

namespace FontSettings {

int mulDiv(int number, int numerator, int denominator)
{
    if (denominator == 0)
        return -1;
    const std::int64_t result = roundedQuotient(number, numerator, denominator);
    if (result > std::numeric_limits<int>::max() || result < -std::numeric_limits<int>::max())
        return -1;
    return static_cast<int>(result);
}

int sizeFromHeight(int height, int ppi)
{
    return -mulDiv(height, 72, ppi);
}

int heightFromSize(int size, int ppi)
{
    if (ppi <= 0)
        return -mulDiv(size, ppi, 72);
    // A size whose height lies beyond maxPixelSize, 32-bit overflow included
    // (0x7FFFFFFF points, -2147483648 points), gets the same clamp as any other
    // out-of-range size: maxPixelSize with the height's sign. mulDiv's -1 for an
    // overflow would otherwise turn it into a 1 px font.
    const std::int64_t height = -roundedQuotient(size, ppi, 72);
    return static_cast<int>(std::clamp<std::int64_t>(height, -maxPixelSize, maxPixelSize));
}

int screenPpi()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    const int ppi = screen ? qRound(screen->logicalDotsPerInchY()) : 0;
    return ppi > 0 ? ppi : 96;
}

int height(const QFont &font, int ppi)
{
    if (font.pixelSize() > 0)
        return -font.pixelSize();
    // A font that came with a point size (Qt's defaults do).
    return heightFromSize(qRound(font.pointSizeF()), ppi);
}

void setHeight(QFont &font, int height)
{
    if (height == 0)
        return;
    const std::int64_t pixels = height < 0 ? -std::int64_t(height) : height;
    font.setPixelSize(static_cast<int>(std::min<std::int64_t>(pixels, maxPixelSize)));
}

int size(const QFont &font, int ppi)
{
    return sizeFromHeight(height(font, ppi), ppi);
}

void setSize(QFont &font, int size, int ppi)
{
    setHeight(font, heightFromSize(size, ppi));
}

QByteArray name(const QFont &font)
{
    return Cp1251::encodeLossy(font.family());
}

void setName(QFont &font, const QByteArray &cp1251Name)
{
    // One byte is one character in Windows-1251.
    if (!cp1251Name.isEmpty())
        font.setFamily(Cp1251::decode(cp1251Name.left(maxNameLength)));
}

void setName(QFont &font, QStringView name)
{
    if (name.isEmpty())
        return;
    qsizetype length = std::min<qsizetype>(name.size(), maxNameLength);
    // Never keep half of a surrogate pair.
    if (length < name.size() && name.at(length - 1).isHighSurrogate())
        --length;
    font.setFamily(name.left(length).toString());
}

} // namespace FontSettings

namespace {

// The head of a list file: its first two lines, each kept up to maxLength
// bytes, read in small pieces until the second line's break (or the end, or a
// 0 byte) has been passed; nothing after it is read.
void readHead(QFile &file, qsizetype maxLength, QList<QByteArray> &lines, QByteArray &bytes, bool &whole,
              qint64 &restStart)
{
    lines.clear();
    bytes.clear();
    whole = true;
    restStart = 0;
    QByteArray line;
    bool inLine = false;  // a line has begun
    bool afterCr = false; // the last byte was the CR of a line's break
    qint64 at = 0;
    char piece[4096];
    for (;;) {
        const qint64 got = file.read(piece, sizeof piece);
        if (got <= 0)
            break;
        for (qint64 i = 0; i < got; ++i, ++at) {
            const char c = piece[i];
            if (afterCr) {
                afterCr = false;
                if (c == '\n') {
                    if (bytes.size() < 2 * (maxLength + 2))
                        bytes += c;
                    restStart = at + 1;
                    if (lines.size() == 2)
                        return;
                    continue;
                }
                if (lines.size() == 2)
                    return;
            }
            if (c == '\0') {
                if (inLine)
                    lines.append(line);
                restStart = at;
                return;
            }
            if (bytes.size() < 2 * (maxLength + 2))
                bytes += c;
            else
                whole = false;
            if (c == '\r' || c == '\n') {
                lines.append(line);
                line.clear();
                inLine = false;
                restStart = at + 1;
                afterCr = c == '\r';
                if (lines.size() == 2 && !afterCr)
                    return;
                continue;
            }
            inLine = true;
            if (line.size() < maxLength)
                line += c;
            else
                whole = false;
        }
    }
    if (inLine)
        lines.append(line);
    restStart = at;
}

} // namespace

void FontFile::load()
{
    const QString name = Cp1251::decode(m_path);
    DurableFile::removeStrays(name);
    QFile file;
    if (!openRegularFile(file, name))
        throw Failure(Messages::cannotOpenFile(name));
    QList<QByteArray> lines;
    Head head;
    readHead(file, maxLineLength, lines, head.bytes, head.whole, head.restStart);
    if (file.error() != QFileDevice::NoError)
        throw Failure(Messages::cannotOpenFile(name));
    const QFileInfo info(name);
    head.size = info.size();
    head.modified = info.lastModified();
    m_lines = LineList(lines);
    m_head = head;
}

QFont FontFile::withName(QFont font) const
{
    FontSettings::setName(font, m_lines.item(0));
    return font;
}

QFont FontFile::withSize(QFont font, int ppi)
{
    const int height = FontSettings::heightFromSize(readInteger(m_lines.item(1)), ppi);
    FontSettings::setHeight(font, height);
    // A font holds a character height only: the file's height is kept beside it.
    m_fileHeight = height >= 0 ? std::optional<FileHeight>({font, height}) : std::nullopt;
    return font;
}

void FontFile::store(const QFont &font, int ppi)
{
    const bool sizedByFile = m_fileHeight && m_fileHeight->font == font;
    const int height = sizedByFile ? m_fileHeight->height : FontSettings::height(font, ppi);
    m_lines.replace(0, FontSettings::name(font));
    m_lines.replace(1, QByteArray::number(FontSettings::sizeFromHeight(height, ppi)));
    const QByteArray newHead = m_lines.toBytes();
    const QString name = Cp1251::decode(m_path);
    // A file that may not be written refuses the closing as ever, changed or not.
    if (!LineList::mayReplace(name))
        throw Failure(Messages::cannotCreateFile(name));
    const QFileInfo info(name);
    const bool asRead = info.exists() && info.size() == m_head.size && info.lastModified() == m_head.modified;
    if (asRead && m_head.whole && newHead == m_head.bytes)
        return; // the file holds these lines already, line breaks and all

    // The rest as it stands, when the file is the one read at start.
    QFile old;
    const bool restThere = asRead && m_head.size > m_head.restStart && openRegularFile(old, name)
                           && old.seek(m_head.restStart);
    const auto write = [&](QIODevice &file) {
        if (file.write(newHead) != newHead.size())
            return false;
        if (!restThere)
            return true;
        char piece[64 * 1024];
        for (;;) {
            const qint64 got = old.read(piece, sizeof piece);
            if (got <= 0 || file.write(piece, got) != got) {
                // Closed before the rename: Windows renames over no open file.
                old.close();
                return got == 0;
            }
        }
    };
    DurableFile::throwIfFailed(DurableFile::replace(name, write), name);
    // A second closing (after a refused one) compares with what is there now.
    const QFileInfo written(name);
    m_head.bytes = newHead;
    m_head.whole = true;
    m_head.size = written.size();
    m_head.modified = written.lastModified();
    m_head.restStart = restThere ? newHead.size() : written.size();
}
