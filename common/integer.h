#pragma once

#include <QByteArray>

// Reads a whole number the way the settings files store it:
//   optional spaces (byte 32 only), then either an optional '+'/'-' and decimal
//   digits fitting a signed 32-bit value, or, unsigned, a hexadecimal number
//   introduced by '$', 'x', 'X', "0x" or "0X" whose value fits 32 bits, taken as
//   a 32-bit pattern ("$FFFFFFFF" => -1). Nothing may follow the digits.
//   " 12" => 12, "+12" => 12, "12 " => fails, "" => fails.
// Throws "'%s' is not a valid integer value" with the whole text.
int readInteger(const QByteArray &text);
