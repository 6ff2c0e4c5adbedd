#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// All of the program's text is Windows-1251 bytes. These helpers are the only
// place where bytes become QString and back: at the edge of a widget or a path.
namespace Cp1251 {

// False when this Qt build has no Windows-1251 codec (a Qt without ICU).
bool isAvailable();

QString decode(QByteArrayView bytes);

// The bytes of text, or nothing when a character has no Windows-1251 byte
// (such text can never equal anything the program read from its files).
std::optional<QByteArray> encode(QStringView text);

// Like encode(), but a character without a byte becomes '?'. For places that
// must produce some bytes (writing a font name the user picked).
QByteArray encodeLossy(QStringView text);

} // namespace Cp1251
