#include "document/plaintextdecoder.h"

#include "document/cp1251textdecoder.h"
#include "document/detectingtextdecoder.h"

std::unique_ptr<PlainTextDecoder> PlainTextDecoder::create(PlainTextEncoding encoding)
{
    if (encoding == PlainTextEncoding::FromContent)
        return std::make_unique<DetectingTextDecoder>();
    return std::make_unique<Cp1251TextDecoder>();
}
