#pragma once

#include "document/rtf/rtfcontrolwords_p.h"

#include <QByteArray>
#include <QHash>
#include <QString>

namespace Rtf {

struct FontEntry
{
    QString family;
    int codepage = 0; // 0: the document's code page
    bool wingdings = false;
};

// The document's fonts ({\fonttbl {\f0\fcharset204 Times New Roman Cyr;} ...})
// and the code pages their text is written in: a font's own (\cpgN, else its
// \fcharsetN), else the document's (\ansi, \ansicpgN, ...). A font's name is
// written in its own code page. Capped at maxFonts entries.
//   {\f1\fcharset204 Arial;} then \f1 \'c6 => 1251 => "Ж"
class FontTable
{
public:
    static constexpr int maxFonts = 4096;
    static constexpr int maxFontName = 256;

    // Words of the font table's group: \fN starts an entry, \fcharsetN and \cpgN describe it.
    void tableWord(Word word, int parameter);
    // The entries' names, each ended by ';'.
    void tableText(QByteArrayView bytes);
    void tableByte(char byte);
    // A group of the table ends: a name with no ';' still counts.
    void endGroup();

    void setDocumentCodepage(int codepage) { m_documentCodepage = codepage; }
    int documentCodepage() const { return m_documentCodepage; }
    void setDefaultFont(int font) { m_defaultFont = font; }

    // The entry of font index (-1: the default font \deffN); null when there is none.
    const FontEntry *find(int font) const;
    // The code page of text in font index (-1: the default font).
    int codepage(int font) const;

private:
    void finishEntry();

    QHash<int, FontEntry> m_fonts;
    int m_entry = 0;
    bool m_entryValid = false;
    QByteArray m_name;
    int m_documentCodepage = 1252;
    int m_defaultFont = -1;
};

} // namespace Rtf
