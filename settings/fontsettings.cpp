#include "fontsettings.h"

#include "cp1251.h"
#include "integer.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>

namespace FontSettings {

int mulDiv(int number, int numerator, int denominator)
{
    if (denominator == 0)
        return -1;
    std::int64_t product = std::int64_t(number) * numerator;
    std::int64_t divisor = denominator;
    if (divisor < 0) {
        product = -product;
        divisor = -divisor;
    }
    // Truncating division after moving half the divisor away from zero.
    const std::int64_t half = divisor / 2;
    const std::int64_t result = (product >= 0 ? product + half : product - half) / divisor;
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
    return -mulDiv(size, ppi, 72);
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
    // Character by character, so that one without a Windows-1251 byte becomes
    // a plain '?' rather than whatever the converter substitutes.
    QByteArray bytes;
    for (const char32_t c : QStringView(font.family()).toUcs4()) {
        const std::optional<QByteArray> one = Cp1251::encode(QString::fromUcs4(&c, 1));
        bytes += one ? *one : QByteArray("?");
    }
    return bytes;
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

void restore(LineList &l5, const QByteArray &path, QFont font, int ppi,
             const std::function<void(const QFont &)> &apply)
{
    l5.load(path);
    setName(font, l5.item(0));
    apply(font);
    setSize(font, readInteger(l5.item(1)), ppi);
    apply(font);
}

void store(LineList &l5, const QByteArray &path, const QFont &font, int ppi)
{
    l5.replace(0, name(font));
    l5.replace(1, QByteArray::number(size(font, ppi)));
    l5.save(path);
}

} // namespace FontSettings
