#include "settings/fontsettings.h"

#include "common/cp1251.h"
#include "common/integer.h"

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

void FontFile::load()
{
    m_lines.load(m_path);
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
    m_cellHeight = height > 0 ? std::optional<CellHeight>({font, height}) : std::nullopt;
    return font;
}

void FontFile::store(const QFont &font, int ppi)
{
    const bool sizedByFile = m_cellHeight && m_cellHeight->font == font;
    const int height = sizedByFile ? m_cellHeight->height : FontSettings::height(font, ppi);
    m_lines.replace(0, FontSettings::name(font));
    m_lines.replace(1, QByteArray::number(FontSettings::sizeFromHeight(height, ppi)));
    m_lines.save(m_path);
}
