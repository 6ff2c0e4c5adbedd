/*
 * Builds the font table entry by entry, then tells which font and code page a text uses. Name
 * bytes gather undecoded until ';', the next \fN or the end of a group finishes the entry, so a
 * code page word must come before that to affect how the name is decoded.
 */
#include "document/rtf/rtffonttable_p.h"

#include "document/rtf/rtfcodepage.h"

namespace Rtf {

void FontTable::tableWord(Word word, int p)
{
    if (word == Word::Font) {
        if (!m_name.isEmpty())
            finishEntry();
        // When the table is full a known index can still be redefined; the words and name of a new
        // one are ignored.
        m_entryValid = m_fonts.contains(p) || m_fonts.size() < maxFonts;
        m_entry = p;
        if (m_entryValid)
            m_fonts[p] = FontEntry();
    } else if (word == Word::FontCharset && m_entryValid) {
        FontEntry &f = m_fonts[m_entry];
        // A code page from \cpgN wins, whichever of the two words comes first.
        if (f.codepage == 0)
            f.codepage = RtfCodepage::fromCharset(p);
    } else if (word == Word::FontCodepage && m_entryValid && p > 0) {
        m_fonts[m_entry].codepage = p;
    }
}

void FontTable::tableText(QByteArrayView bytes)
{
    for (const char c : bytes) {
        if (c == ';')
            finishEntry();
        else if (m_name.size() < maxFontName)
            m_name.append(c);
    }
}

void FontTable::tableByte(char byte)
{
    if (m_name.size() < maxFontName)
        m_name.append(byte);
}

void FontTable::endGroup()
{
    if (!m_name.isEmpty())
        finishEntry();
}

void FontTable::finishEntry()
{
    const QByteArray name = std::exchange(m_name, QByteArray()).trimmed();
    if (!m_entryValid || name.isEmpty())
        return;
    const auto it = m_fonts.find(m_entry);
    // An entry keeps its first name; text after its ';' cannot replace it.
    if (it == m_fonts.end() || !it->family.isEmpty())
        return;
    const int codepage = it->codepage == 0 ? m_documentCodepage : it->codepage;
    // Decoded as symbols, the name's letters would become other characters.
    it->family = codepage == RtfCodepage::symbol ? QString::fromLatin1(name)
                                                 : RtfCodepage::decode(codepage, name);
    it->wingdings = it->family.startsWith(u"Wingdings", Qt::CaseInsensitive);
}

const FontEntry *FontTable::find(int font) const
{
    const auto it = m_fonts.constFind(font >= 0 ? font : m_defaultFont);
    return it == m_fonts.constEnd() ? nullptr : &*it;
}

int FontTable::codepage(int font) const
{
    const FontEntry *entry = find(font);
    return entry && entry->codepage != 0 ? entry->codepage : m_documentCodepage;
}

} // namespace Rtf
