/*
 * Gathers the bytes of one picture, from hex digits or raw binary, and turns them into an image
 * through Qt's PNG and JPEG readers. Control words set the kind and the goal size, the data calls
 * append to one buffer, and the size and image calls read it. Data that would pass the cap empties
 * the buffer and sets a flag, after which nothing is added or shown.
 */
#include "document/rtf/rtfpicture_p.h"

#include "document/rtf/rtfstate_p.h"
#include "document/rtf/rtftokenizer.h"

#include <QBuffer>
#include <algorithm>
#include <QImageReader>

namespace Rtf {

void Picture::word(Word word, int p)
{
    switch (word) {
    case Word::PngBlip: m_type = Png; break;
    case Word::JpegBlip: m_type = Jpeg; break;
    case Word::OtherBlip: m_type = Other; break;
    case Word::PicWGoal: m_widthGoal = boundedTwips(p); break;
    case Word::PicHGoal: m_heightGoal = boundedTwips(p); break;
    case Word::PicScaleX: m_scaleX = p; break;
    case Word::PicScaleY: m_scaleY = p; break;
    default: break;
    }
}

void Picture::hexText(QByteArrayView text)
{
    if (m_tooBig || m_type == Other)
        return;
    for (const char c : text) {
        const int v = RtfTokenizer::hexDigit(c);
        if (v < 0)
            continue;
        // The first digit of a pair waits in a member, so a pair split between two calls still
        // joins: 8 ending one and 9 starting the next give 8 * 16 + 9 = 137.
        if (m_nibble < 0) {
            m_nibble = v;
            continue;
        }
        if (m_data.size() >= maxBytes) {
            m_tooBig = true;
            m_data.clear();
            return;
        }
        m_data.append(char(m_nibble * 16 + v));
        m_nibble = -1;
    }
}

void Picture::binary(QByteArrayView bytes)
{
    if (m_tooBig)
        return;
    if (m_data.size() + bytes.size() > maxBytes) {
        m_tooBig = true;
        m_data.clear();
        return;
    }
    m_data.append(bytes);
}

bool Picture::shown() const
{
    return !m_tooBig && !m_data.isEmpty() && (m_type == Png || m_type == Jpeg);
}

QSize Picture::naturalSize() const
{
    if (!shown())
        return QSize();
    QBuffer buffer;
    buffer.setData(m_data);
    buffer.open(QIODevice::ReadOnly);
    return QImageReader(&buffer, m_type == Png ? "PNG" : "JPEG").size();
}

QImage Picture::image() const
{
    QImage image;
    if (!shown() || !image.loadFromData(m_data, m_type == Png ? "PNG" : "JPEG"))
        return QImage();
    return image;
}

QSizeF Picture::shownSize(QSize natural) const
{
    // A goal of 1200 twips is 80 pixels, and a scale of 50 makes that 40; a scale outside 1 to
    // 10000 leaves the size as it is.
    const auto scaled = [](int goal, int scale, int size) {
        const qreal shown = goal > 0 ? qreal(goal) / twipsPerPixel : size;
        return std::min(scale > 0 && scale <= 10000 ? shown * scale / 100 : shown, maxShownSide);
    };
    return QSizeF(scaled(m_widthGoal, m_scaleX, natural.width()), scaled(m_heightGoal, m_scaleY, natural.height()));
}

} // namespace Rtf
