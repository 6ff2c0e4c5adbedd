#pragma once

#include <iterator>

namespace Cp1251 {

// The characters of bytes 0x80-0xFF (bytes below 0x80 are ASCII), generated
// once by tools/codepagetables and checked in.
extern const char16_t upperHalf[129];

} // namespace Cp1251
