/*
 * Picks the concrete decoder, so callers hold only the interface.
 */
#include "document/plaintextdecoder.h"

#include "document/cp1251textdecoder.h"

std::unique_ptr<PlainTextDecoder> PlainTextDecoder::create()
{
    return std::make_unique<Cp1251TextDecoder>();
}
