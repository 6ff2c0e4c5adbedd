#pragma once

#include "document/rtf/rtfcontrolwords_p.h"

#include <QColor>
#include <QList>

namespace Rtf {

// The document's colours ({\colortbl;\red255\green0\blue0;}): an entry per
// ';', invalid (the reader's "auto", the view's own colour) where no
// component was given. Capped at maxColors entries.
class ColorTable
{
public:
    static constexpr int maxColors = 4096;

    // The table's group starts.
    void startTable();
    // \redN, \greenN, \blueN.
    void tableWord(Word word, int parameter);
    void tableText(QByteArrayView bytes);

    // The colour of an index; invalid for "auto" and past the table.
    QColor at(int index) const;

private:
    QList<QColor> m_colors;
    int m_red = 0, m_green = 0, m_blue = 0;
    bool m_set = false;
};

} // namespace Rtf
