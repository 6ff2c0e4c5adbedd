#include "cp1251.h"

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
    QByteArray bytes = encodeLossy(text);
    if (decode(bytes) != text)
        return std::nullopt;
    return bytes;
}

QByteArray encodeLossy(QStringView text)
{
    QStringEncoder encoder(codecName, QStringConverter::Flag::Stateless);
    return encoder.encode(text);
}

} // namespace Cp1251
