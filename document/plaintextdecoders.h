#pragma once

#include "document/plaintextdecoder.h"
#include "document/plaintextencoding.h"

#include <memory>

// The decoder for each way of reading a plain file: the readers ask here and
// know only the PlainTextDecoder interface, so a new encoding is a new decoder
// and a change to create().
namespace PlainTextDecoders {

// The decoder of the program's own plain files (Windows-1251), or of a
// dictionary's.
std::unique_ptr<PlainTextDecoder> create(PlainTextEncoding encoding = PlainTextEncoding::Windows1251);

} // namespace PlainTextDecoders
