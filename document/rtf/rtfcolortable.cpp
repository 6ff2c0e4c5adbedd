/*
 * Gathers colour components as control words arrive and turns them into one entry at each
 * semicolon, so words and text must be passed on in document order.
 */
#include "document/rtf/rtfcolortable_p.h"

#include <algorithm>

namespace Rtf {

void ColorTable::startTable()
{
    m_set = false;
    m_red = m_green = m_blue = 0;
}

void ColorTable::tableWord(Word word, int p)
{
    if (word == Word::Red || word == Word::Green || word == Word::Blue) {
        const int v = std::clamp(p, 0, 255);
        (word == Word::Red ? m_red : word == Word::Green ? m_green : m_blue) = v;
        // Set even for a value of 0, so \red0\green0\blue0 gives black and not "auto".
        m_set = true;
    }
}

void ColorTable::tableText(QByteArrayView bytes)
{
    for (const char c : bytes) {
        if (c != ';')
            continue;
        // An entry past the cap is dropped, but its components are still reset below.
        if (m_colors.size() < maxColors)
            m_colors.append(m_set ? QColor(m_red, m_green, m_blue) : QColor());
        m_set = false;
        m_red = m_green = m_blue = 0;
    }
}

QColor ColorTable::at(int index) const
{
    return index >= 0 && index < m_colors.size() ? m_colors.at(index) : QColor();
}

} // namespace Rtf
