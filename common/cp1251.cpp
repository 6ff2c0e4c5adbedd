#include "common/cp1251.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace Cp1251 {

namespace {
constexpr const char *codecName = "windows-1251";
}

bool isAvailable()
{
    return QStringDecoder(codecName).isValid() && QStringEncoder(codecName).isValid();
}

QString decode(QByteArrayView bytes)
{
    QStringDecoder decoder(codecName);
    return decoder.decode(bytes);
}

std::optional<QByteArray> encode(QStringView text)
{
    // The converter may substitute an unmappable character silently, so the
    // bytes count only when they decode back to the very same text.
    QStringEncoder encoder(codecName, QStringConverter::Flag::Stateless);
    QByteArray bytes = encoder.encode(text);
    if (decode(bytes) != text)
        return std::nullopt;
    return bytes;
}

QByteArray encodeLossy(QStringView text)
{
    QStringEncoder encoder(codecName, QStringConverter::Flag::Stateless);
    const QByteArray bytes = encoder.encode(text);
    if (decode(bytes) == text)
        return bytes;
    // The converter's own substitute is a control byte (0x1A); use '?' instead,
    // one per character (a surrogate pair is one character).
    QByteArray result;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype length = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const auto one = encode(text.mid(i, length));
        result += one ? *one : QByteArray("?");
        i += length - 1;
    }
    return result;
}

} // namespace Cp1251
