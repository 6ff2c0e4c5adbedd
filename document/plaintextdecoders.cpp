/*
 * Maps an encoding to a new decoder, which the caller owns.
 */
#include "document/plaintextdecoders.h"

#include "document/cp1251textdecoder.h"
#include "document/detectingtextdecoder.h"

namespace PlainTextDecoders {

std::unique_ptr<PlainTextDecoder> create(PlainTextEncoding encoding)
{
    if (encoding == PlainTextEncoding::FromContent)
        return std::make_unique<DetectingTextDecoder>();
    // Every other value lands here, including an enumerator added without its own branch.
    return std::make_unique<Cp1251TextDecoder>();
}

} // namespace PlainTextDecoders
