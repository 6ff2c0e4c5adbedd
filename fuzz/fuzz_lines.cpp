// Fuzzes the two line splitters: the line list's file reading and the view's
// plain-text decoder. Aborts when an invariant breaks:
//  - no item holds CR, LF or a 0 byte, the count without splitting agrees, and
//    saving then loading gives the items back;
//  - the decoders (Windows-1251, and the dictionaries' that finds the
//    encoding) give the same text, and the same decision, whatever the piece
//    boundaries.

#include "document/cp1251textdecoder.h"
#include "document/detectingtextdecoder.h"
#include "common/linelist.h"

#include <cstdint>
#include <cstdlib>

namespace {

// Decodes bytes whole and in pieces of step bytes; aborts when they differ.
template<typename Decoder>
void decodeBothWays(QByteArrayView bytes, qsizetype step)
{
    Decoder whole;
    QString expected;
    whole.feed(bytes, expected);
    whole.finish(expected);
    Decoder pieces;
    QString actual;
    for (qsizetype at = 0; at < bytes.size(); at += step)
        pieces.feed(bytes.sliced(at, std::min(step, bytes.size() - at)), actual);
    pieces.finish(actual);
    if (pieces.wantsRestart() != whole.wantsRestart() || (!whole.wantsRestart() && actual != expected))
        std::abort();
}

} // namespace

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

    // Pieces sized by the first byte, 1 to 16 bytes each.
    const qsizetype step = size ? 1 + data[0] % 16 : 1;
    decodeBothWays<Cp1251TextDecoder>(bytes, step);
    decodeBothWays<DetectingTextDecoder>(bytes, step);
    return 0;
}
