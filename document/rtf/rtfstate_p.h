#pragma once

#include <QList>
#include <QString>
#include <QTextOption>

#include <cstdint>

// What a group of RTF sets: where its text goes and the character and
// paragraph properties in force. Each group starts with a copy of its outer
// group's state and drops it at its closing brace.
namespace Rtf {

constexpr int twipsPerPixel = 15; // 1440 twips per inch, 96 pixels per inch
// Qt lays a table's cells out twice (once at unbounded width to measure them,
// once at their width), and so a table nested n deep 2^(n-1) times over: 1,000
// rows 8 deep took seconds. Content nested deeper goes into the cells of the
// deepest table kept.
constexpr int maxTableDepth = 3;
constexpr int maxTabs = 64;
// Lengths of a paragraph (indents, spacing, tab stops) and a picture's goal
// size are kept within 22 inches, the widest page a word processor offers:
// Qt measures layout in 26.6 fixed point, whose range ends at 33 million
// pixels, and a length past it (\li2147483647) leaves the layout undefined.
constexpr int maxTwips = 31680;
constexpr int boundedTwips(int twips)
{
    return twips < -maxTwips ? -maxTwips : twips > maxTwips ? maxTwips : twips;
}

// Where the text of a group goes.
enum class Dest : uint8_t { Normal, Skip, FontTable, ColorTable, FieldInstruction, Picture };

struct CharProps
{
    int font = -1; // -1: the document's default font
    int halfPoints = 24;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    bool hidden = false;
    bool caps = false;
    bool smallCaps = false;
    int verticalAlign = 0; // 1 superscript, -1 subscript
    int foreground = -1; // colour table index
    int background = -1;
    QString href;
};

// A fill: the background colour, or a pattern colour laid over it at a share
// of percent hundredths of a per cent (\shadingN, \clshdngN). A share with no
// pattern colour is black, one with no background lies over white.
struct Shading
{
    int back = -1; // colour table index
    int fore = -1;
    int percent = 0;
};

struct ParaProps
{
    Qt::Alignment alignment = Qt::AlignLeft;
    int left = 0, right = 0, first = 0, before = 0, after = 0; // twips
    int lineSpacing = 0;
    bool lineMultiple = false;
    bool rightToLeft = false;
    bool inTable = false;
    int nesting = 1;
    int style = 0;
    bool contextualSpace = false; // no space between paragraphs of the same style
    Shading shading;
    QTextOption::TabType nextTabType = QTextOption::LeftTab;
    QList<QTextOption::Tab> tabs;
};

struct State
{
    Dest dest = Dest::Normal;
    Dest outerDest = Dest::Normal; // what \ud restores inside \upr
    bool upr = false;
    bool pictureOwner = false;
    bool fieldOwner = false;
    bool nestedTableProps = false; // a row definition here describes a nested table
    int field = -1;
    int uc = 1;
    CharProps ch;
    ParaProps para;
};

} // namespace Rtf
