// Placeholder until the reader lands: recognises RTF and reads nothing.
#include "rtfreader.h"

#include <QTextDocument>

class RtfReader::Private
{
public:
    QByteArray head;
    bool rejected = false;
};

RtfReader::RtfReader(QTextDocument *) : d(std::make_unique<Private>()) {}
RtfReader::~RtfReader() = default;

bool RtfReader::addData(QByteArrayView piece)
{
    if (d->head.size() < 5)
        d->head += piece.first(std::min<qsizetype>(piece.size(), 5 - d->head.size()));
    if (!QByteArrayView("{\\rtf").startsWith(d->head) && !d->head.startsWith("{\\rtf"))
        d->rejected = true;
    return !d->rejected;
}

bool RtfReader::finish()
{
    return !d->rejected && d->head == "{\\rtf";
}
