#pragma once

#include <QByteArray>
#include <QString>

#include <array>
#include <optional>

// All of the program's text is Windows-1251 bytes. These helpers are the only
// place where bytes become QString and back: at the edge of a widget or a path.
// They use the program's own table, so they give the same on any Qt.
namespace Cp1251 {

// The character of every byte. Each of the 256 bytes has one of its own (0x98,
// which the code page leaves undefined, is U+0098), so every byte string
// decodes and encodes back to itself.
const std::array<char16_t, 256> &table();

QString decode(QByteArrayView bytes);

// The bytes of text, or nothing when a character has no Windows-1251 byte
// (such text can never equal anything the program read from its files).
std::optional<QByteArray> encode(QStringView text);

// Like encode(), but a character without a byte becomes '?'. For places that
// must produce some bytes (writing a font name the user picked).
QByteArray encodeLossy(QStringView text);

} // namespace Cp1251
