#pragma once

#include "document/rtf/rtfcontrolwords_p.h"

#include <QByteArray>
#include <QImage>
#include <QSizeF>

namespace Rtf {

// A picture ({\pict\pngblip\picwgoal1200 89504e47...}): its data as hex
// digits or after \binN, and the size to show it at. Only PNG and JPEG are
// shown; the data of other kinds is not kept, nor any past maxBytes.
class Picture
{
public:
    static constexpr qsizetype maxBytes = 32 * 1024 * 1024;
    static constexpr qreal maxShownSide = 16384; // pixels

    // \pngblip, \jpegblip, the other kinds, \picwN ... \picscaleyN.
    void word(Word word, int parameter);
    // Hex digits, two to a byte; other characters (line breaks) are skipped.
    void hexText(QByteArrayView text);
    void binary(QByteArrayView bytes);

    // The picture's size as its header gives it, without decoding it; invalid
    // when it is not to be shown (another kind, too big, broken data).
    QSize naturalSize() const;
    // The picture, or a null image when it is not to be shown (another kind,
    // too big, broken data).
    QImage image() const;
    // The size to show an image of that natural size at, in pixels: the goal
    // size (\picwgoalN, twips) or the natural one, scaled by \picscalexN per
    // cent, at most maxShownSide.
    QSizeF shownSize(QSize natural) const;

private:
    bool shown() const;

    enum Type { None, Png, Jpeg, Other } m_type = None;
    QByteArray m_data;
    int m_nibble = -1;
    bool m_tooBig = false;
    int m_widthGoal = 0, m_heightGoal = 0, m_scaleX = 100, m_scaleY = 100;
};

} // namespace Rtf
