// Fuzzes the two line splitters: the line list's file reading and the view's
// plain-text decoder. Aborts when an invariant breaks:
//  - no item holds CR, LF or a 0 byte, the count without splitting agrees, and
//    saving then loading gives the items back;
//  - the decoder gives the same text whatever the piece boundaries.

#include "document/cp1251textdecoder.h"
#include "common/linelist.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));

    const QList<QByteArray> items = LineList::splitLines(bytes);
    if (LineList::countLines(bytes) != items.size())
        std::abort();
    LineList list;
    for (const QByteArray &item : items) {
        if (item.contains('\r') || item.contains('\n') || item.contains('\0'))
            std::abort();
        list.append(item);
    }
    if (LineList::splitLines(list.toBytes()) != items)
        std::abort();

    Cp1251TextDecoder whole;
    QString expected;
    whole.feed(bytes, expected);
    whole.finish(expected);
    // Pieces sized by the first byte, 1 to 16 bytes each.
    const qsizetype step = size ? 1 + data[0] % 16 : 1;
    Cp1251TextDecoder pieces;
    QString actual;
    for (qsizetype at = 0; at < bytes.size(); at += step)
        pieces.feed(bytes.sliced(at, std::min(step, bytes.size() - at)), actual);
    pieces.finish(actual);
    if (actual != expected)
        std::abort();
    return 0;
}
