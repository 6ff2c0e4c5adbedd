#include "document/rtf/rtfreader.h"

#include "document/rtf/rtfcodepage.h"
#include "document/rtf/rtftokenizer.h"

#include <QColor>
#include <QImage>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>
#include <QUrl>

#include <array>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {

// Caps that keep any input bounded.
constexpr int maxGroupDepth = 500;
constexpr int maxTableDepth = 8;
constexpr int maxTableColumns = 64;
constexpr int maxTableRows = 1'000'000;
// A row that brings a new column boundary past this many rows lays its cells
// on the columns the table has: splitting a column re-merges every row above.
constexpr int maxRegridRows = 512;
constexpr qreal maxColumnWidth = 4000; // pixels
constexpr int maxFonts = 4096;
constexpr int maxColors = 4096;
constexpr int maxFields = 64;
constexpr int maxFieldInstruction = 4096;
constexpr int maxFontName = 256;
constexpr int maxTabs = 64;
constexpr qsizetype maxPictureBytes = 32 * 1024 * 1024;
constexpr int twipsPerPixel = 15; // 1440 twips per inch, 96 pixels per inch

enum class Dest : uint8_t { Normal, Skip, FontTable, ColorTable, FieldInstruction, Picture };

enum class Word {
    Unknown,
    // destinations
    FontTable, ColorTable, SkipDestination, Field, FieldInstruction, FieldResult, Picture,
    Upr, Ud, ReadableStarred, NestTableProps,
    // document
    Ansi, Mac, Pc, Pca, AnsiCodepage, DefaultFont, Uc, U,
    // font and colour tables
    FontCharset, FontCodepage, Red, Green, Blue,
    // characters
    Par, Line, Tab, Page, Sect, Emdash, Endash, Lquote, Rquote, Ldblquote, Rdblquote, Bullet,
    Enspace, Emspace, Qmspace, Chftn,
    // character format
    Plain, Bold, Italic, Underline, UnderlineNone, Strike, Font, FontSize, Foreground, Background,
    Super, Sub, NoSuperSub, Up, Dn, Hidden, Caps, SmallCaps,
    // paragraph format
    Pard, Ql, Qr, Qc, Qj, Li, Ri, Fi, Sb, Sa, Sl, SlMult, Tx, Tqr, Tqc, Tqdec, RtlPar, LtrPar,
    InTable, Itap, Style, ContextualSpace, ShadingBack, ShadingFore, Shading,
    // table cells and rows ending
    Cell, NestCell, Row, NestRow,
    // row definitions, from Trowd to BorderColor (see isRowDefinition)
    Trowd, RowLeft, Cellx, VerticalMergeNext, HorizontalMergeNext,
    CellShadingBack, CellShadingFore, CellShading,
    // borders: the side the next border words describe (in the order of
    // RowDef::sides and CellDef::sides), then the border's style, width and colour
    RowBorderTop, RowBorderLeft, RowBorderBottom, RowBorderRight, RowBorderInsideH, RowBorderInsideV,
    CellBorderTop, CellBorderLeft, CellBorderBottom, CellBorderRight, OtherBorderSide, BorderNone, BorderSolid, BorderDotted,
    BorderDashed, BorderDouble, BorderWidth, BorderColor,
    // pictures
    PngBlip, JpegBlip, OtherBlip, PicW, PicH, PicWGoal, PicHGoal, PicScaleX, PicScaleY,
};

// The words that describe a row, its cells and their borders (tableWord).
constexpr bool isRowDefinition(Word word)
{
    return word >= Word::Trowd && word <= Word::BorderColor;
}

const std::unordered_map<std::string_view, Word> &words()
{
    static const std::unordered_map<std::string_view, Word> table = [] {
        std::unordered_map<std::string_view, Word> t = {
            {"fonttbl", Word::FontTable}, {"colortbl", Word::ColorTable},
            {"field", Word::Field}, {"fldinst", Word::FieldInstruction}, {"fldrslt", Word::FieldResult},
            {"pict", Word::Picture}, {"upr", Word::Upr}, {"ud", Word::Ud},
            {"shppict", Word::ReadableStarred}, {"nesttableprops", Word::NestTableProps},
            {"ansi", Word::Ansi}, {"mac", Word::Mac}, {"pc", Word::Pc}, {"pca", Word::Pca},
            {"ansicpg", Word::AnsiCodepage}, {"deff", Word::DefaultFont}, {"uc", Word::Uc}, {"u", Word::U},
            {"fcharset", Word::FontCharset}, {"cpg", Word::FontCodepage},
            {"red", Word::Red}, {"green", Word::Green}, {"blue", Word::Blue},
            {"par", Word::Par}, {"line", Word::Line}, {"tab", Word::Tab}, {"page", Word::Page},
            {"sect", Word::Sect}, {"emdash", Word::Emdash}, {"endash", Word::Endash},
            {"lquote", Word::Lquote}, {"rquote", Word::Rquote}, {"ldblquote", Word::Ldblquote},
            {"rdblquote", Word::Rdblquote}, {"bullet", Word::Bullet}, {"enspace", Word::Enspace},
            {"emspace", Word::Emspace}, {"qmspace", Word::Qmspace}, {"chftn", Word::Chftn},
            {"plain", Word::Plain}, {"b", Word::Bold}, {"i", Word::Italic},
            {"ulnone", Word::UnderlineNone}, {"strike", Word::Strike}, {"striked", Word::Strike},
            {"f", Word::Font}, {"fs", Word::FontSize}, {"cf", Word::Foreground},
            {"cb", Word::Background}, {"highlight", Word::Background}, {"chcbpat", Word::Background},
            {"super", Word::Super}, {"sub", Word::Sub}, {"nosupersub", Word::NoSuperSub},
            {"up", Word::Up}, {"dn", Word::Dn}, {"v", Word::Hidden}, {"caps", Word::Caps},
            {"scaps", Word::SmallCaps},
            {"pard", Word::Pard}, {"ql", Word::Ql}, {"qr", Word::Qr}, {"qc", Word::Qc},
            {"qj", Word::Qj}, {"qd", Word::Qj}, {"li", Word::Li}, {"lin", Word::Li},
            {"ri", Word::Ri}, {"rin", Word::Ri}, {"fi", Word::Fi}, {"sb", Word::Sb}, {"sa", Word::Sa},
            {"sl", Word::Sl}, {"slmult", Word::SlMult}, {"tx", Word::Tx}, {"tqr", Word::Tqr},
            {"tqc", Word::Tqc}, {"tqdec", Word::Tqdec}, {"rtlpar", Word::RtlPar},
            {"ltrpar", Word::LtrPar}, {"intbl", Word::InTable}, {"itap", Word::Itap},
            {"s", Word::Style}, {"contextualspace", Word::ContextualSpace},
            {"cbpat", Word::ShadingBack}, {"cfpat", Word::ShadingFore}, {"shading", Word::Shading},
            {"trowd", Word::Trowd}, {"trleft", Word::RowLeft}, {"cellx", Word::Cellx}, {"cell", Word::Cell},
            {"nestcell", Word::NestCell}, {"row", Word::Row}, {"nestrow", Word::NestRow},
            {"clvmrg", Word::VerticalMergeNext}, {"clmrg", Word::HorizontalMergeNext},
            {"clcbpat", Word::CellShadingBack}, {"clcfpat", Word::CellShadingFore},
            {"clshdng", Word::CellShading},
            {"brdrnone", Word::BorderNone}, {"brdrnil", Word::BorderNone}, {"brdrtbl", Word::BorderNone},
            {"brdrdot", Word::BorderDotted}, {"brdrdash", Word::BorderDashed},
            {"brdrdashsm", Word::BorderDashed}, {"brdrdb", Word::BorderDouble},
            {"brdrw", Word::BorderWidth}, {"brdrcf", Word::BorderColor},
            {"pngblip", Word::PngBlip}, {"jpegblip", Word::JpegBlip},
            {"emfblip", Word::OtherBlip}, {"wmetafile", Word::OtherBlip}, {"macpict", Word::OtherBlip},
            {"dibitmap", Word::OtherBlip}, {"wbitmap", Word::OtherBlip}, {"pmmetafile", Word::OtherBlip},
            {"picw", Word::PicW}, {"pich", Word::PicH}, {"picwgoal", Word::PicWGoal},
            {"pichgoal", Word::PicHGoal}, {"picscalex", Word::PicScaleX}, {"picscaley", Word::PicScaleY},
        };
        // Every kind of underline is shown as an underline.
        for (const char *ul : {"ul", "uld", "uldb", "uldash", "uldashd", "uldashdd", "ulhwave",
                               "ulldash", "ulth", "ulthd", "ulthdash", "ulthdashd", "ulthdashdd",
                               "ulthldash", "ululdbwave", "ulw", "ulwave"})
            t.emplace(ul, Word::Underline);
        t.insert({{"trbrdrt", Word::RowBorderTop}, {"trbrdrl", Word::RowBorderLeft},
                  {"trbrdrb", Word::RowBorderBottom}, {"trbrdrr", Word::RowBorderRight},
                  {"trbrdrh", Word::RowBorderInsideH}, {"trbrdrv", Word::RowBorderInsideV},
                  {"clbrdrt", Word::CellBorderTop}, {"clbrdrl", Word::CellBorderLeft},
                  {"clbrdrb", Word::CellBorderBottom}, {"clbrdrr", Word::CellBorderRight}});
        // Paragraph, character and diagonal cell borders are not drawn; their
        // style words must not change a table border read before them.
        for (const char *b : {"brdrt", "brdrl", "brdrb", "brdrr", "box", "brdrbtw", "brdrbar",
                              "chbrdr", "cldglu", "cldgll"})
            t.emplace(b, Word::OtherBorderSide);
        for (const char *b : {"brdrs", "brdrth", "brdrsh", "brdrhair", "brdrinset", "brdroutset",
                              "brdrtriple", "brdrdashd", "brdrdashdd", "brdrdashdot", "brdrdashdotdot",
                              "brdrwavy", "brdrwavydb", "brdrdashdotstr", "brdremboss", "brdrengrave",
                              "brdrframe", "brdrthtnsg", "brdrtnthsg", "brdrtnthtnsg", "brdrthtnmg",
                              "brdrtnthmg", "brdrtnthtnmg", "brdrthtnlg", "brdrtnthlg", "brdrtnthtnlg"})
            t.emplace(b, Word::BorderSolid);
        // Groups whose content is never shown: document properties, styles, list
        // definitions, headers and footers, footnote bodies, annotations, index
        // entries, bookmarks, shapes (their text boxes and drawing fallbacks), the
        // picture fallbacks and the plain fallbacks of nested tables.
        for (const char *d : {"stylesheet", "info", "listtable", "listoverridetable", "revtbl",
                              "rsidtbl", "header", "headerl", "headerr", "headerf", "footer",
                              "footerl", "footerr", "footerf", "footnote", "annotation", "objdata",
                              "nonshppict", "nonesttables", "pn", "pntxta", "pntxtb", "xe", "tc",
                              "txe", "rxe", "bkmkstart", "bkmkend", "atnid", "atnauthor", "atnref",
                              "atrfstart", "atrfend", "atntime", "atnicn", "atndate", "do",
                              "shpinst", "shprslt", "sp", "sn", "sv", "template", "docvar",
                              "userprops", "filetbl", "pgdsctbl", "listpicture", "themedata",
                              "colorschememapping", "latentstyles", "datastore", "xmlnstbl",
                              "mmathPr", "ftnsep", "ftnsepc", "ftncn", "aftnsep", "aftnsepc",
                              "aftncn", "fchars", "lchars", "falt", "panose", "blipuid", "picprop",
                              "generator", "objclass", "objname", "objtime", "deleted", "fontemb",
                              "fontfile", "protusertbl", "wgrffmtfilter", "pgptbl", "keywords",
                              "title", "subject", "author", "operator", "comment", "doccomm"})
            t.emplace(d, Word::SkipDestination);
        return t;
    }();
    return table;
}

Word lookup(QByteArrayView name)
{
    const auto &t = words();
    const auto it = t.find(std::string_view(name.data(), size_t(name.size())));
    return it == t.end() ? Word::Unknown : it->second;
}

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

struct FontEntry
{
    QString family;
    int codepage = 0; // 0: the document's code page
    bool wingdings = false;
};

struct Picture
{
    enum Type { None, Png, Jpeg, Other } type = None;
    QByteArray data;
    int nibble = -1;
    bool tooBig = false;
    int width = 0, height = 0, widthGoal = 0, heightGoal = 0, scaleX = 100, scaleY = 100;
};

// One side of a cell's border as a row or cell definition gives it.
struct BorderSide
{
    enum State : uint8_t { Unset, None, Drawn } state = Unset;
    QTextFrameFormat::BorderStyle style = QTextFrameFormat::BorderStyle_Solid;
    int width = 0; // twips; 0 is the thinnest line
    int color = -1;
};

enum CellSide { CellTop, CellLeft, CellBottom, CellRight };
enum RowSide { RowTop, RowLeft, RowBottom, RowRight, RowInsideH, RowInsideV };

// How a cell continues another (\clvmrg, \clmrg); a cell may do both.
enum CellMerge : uint8_t { mergedDown = 1, mergedLeft = 2 };

struct CellDef
{
    int cellx = 0;
    uint8_t merge = 0; // CellMerge flags
    std::array<BorderSide, 4> sides;
    Shading shading;
};

// The definition of a table row (\trowd ... \cellx): the row's border sides
// (\trbrdrt ... \trbrdrv) are the default for each of its cells' own sides.
struct RowDef
{
    QList<CellDef> cells;
    int left = 0; // twips, the row's left edge (\trleft)
    std::array<BorderSide, 6> sides;
    CellDef next;         // the cell being described, added by \cellx
    int borderTarget = -1; // the side the border words describe: 0-5 the row's, 6-9 the next cell's
};

// Cells of one grid column (and span) that continue the cell above (\clvmrg),
// from the cell they continue down to the last of them.
struct MergeRun
{
    int column = 0;
    int span = 1;
    int firstRow = 0;
    int lastRow = 0;
};

// A table being read. Its columns are the union of the boundaries (\cellx) of
// its rows: a cell covers the columns between its row's boundaries, so rows
// that divide the width differently share one grid. The table grows by a few
// rows at a time (Qt recounts a table's grid after every change of its shape,
// so a row at a time would cost the whole table per row); the spare rows go
// when it closes.
struct TableLevel
{
    QTextTable *table = nullptr;
    int row = 0;     // the row being filled
    int rows = 1;    // the table's rows, the spare ones included
    int columns = 1; // the table's columns
    int cell = 0;    // the cell of the row being filled, in the order of the file
    int column = 0;  // its first column
    int columnEnd = 1;
    bool cellDone = false; // the next content goes to the next cell
    bool rowDone = false;  // the next content starts a new row
    int left = 0;          // twips, the table's left edge
    QList<int> edges;      // twips, the right edge of each column; empty: no grid
    // The first column and the span of each cell of the row being filled; -1
    // for a cell merged into the one before it (\clmrg).
    QList<int> cellColumns;
    QList<int> cellSpans;
    QList<MergeRun> runs; // cells continuing down, merged when their run ends
    // The last row ended and its definition: the table's bottom edge is drawn
    // when the table closes.
    int lastRow = -1;
    RowDef lastRowDef;
};

} // namespace

class RtfReader::Private final : public RtfTokenizer::Handler
{
public:
    explicit Private(QTextDocument *document)
        : document(document), cursor(document), tokenizer(*this)
    {
        cursor.movePosition(QTextCursor::End);
        cursor.beginEditBlock();
    }
    ~Private() override
    {
        if (editing)
            cursor.endEditBlock();
    }

    void groupStart() override;
    void groupEnd() override;
    void controlWord(QByteArrayView name, bool hasParameter, int parameter) override;
    void controlSymbol(char symbol) override;
    void text(QByteArrayView bytes) override;
    void hexByte(uint8_t byte) override;
    void binary(QByteArrayView bytes) override;

    void finishDocument();
    void endDocument();

    QTextDocument *document;
    QTextCursor cursor;
    RtfTokenizer tokenizer;
    QByteArray head;
    bool rejected = false;
    bool finished = false;
    bool editing = true; // the cursor's edit block is open

private:
    State &top() { return stack.back(); }
    bool ignoring() const { return done || stack.empty(); }

    void decodeBytes(QByteArrayView bytes);
    void appendChars(QStringView chars);
    void appendChar(char16_t c) { appendChars(QStringView(&c, 1)); }
    void flushDoubleBytes();
    void flushText();
    void ensureFormat();
    QTextCharFormat buildCharFormat() const;
    QTextBlockFormat buildBlockFormat() const;
    void setParagraphFormat();
    QColor colorAt(int index) const;
    QColor shadingColor(const Shading &shading) const;
    void formatRow(TableLevel &level, const RowDef &def, bool lastRow);
    int currentCodepage() const;
    int paragraphLevel() const;

    void endParagraph();
    void insertPendingBlock();
    void prepareContent(int level);
    void openTable();
    void closeTable();
    void layOutRow(TableLevel &level, const RowDef *def);
    bool placeCells(TableLevel &level, const RowDef &def, bool fresh, int laidOut, QList<int> &columns,
                    QList<int> &spans);
    void fitRow(TableLevel &level, const RowDef &def);
    void addEdge(TableLevel &level, int edge, int laidOut);
    void splitColumn(TableLevel &level, int column, int laidOut);
    void nextCell(TableLevel &level);
    void mergeRuns(TableLevel &level, int endedBefore);
    void endCell(int level);
    void endRow(int level);

    void normalWord(Word word, bool hasParameter, int parameter);
    void tableWord(Word word, int parameter);
    void fontTableText(QByteArrayView bytes);
    void finishFontEntry();
    void colorTableText(QByteArrayView bytes);
    void pictureText(QByteArrayView bytes);
    void finishPicture();
    void startFieldResult();

    std::vector<State> stack;
    int overflowDepth = 0; // groups beyond maxGroupDepth, counted but not kept
    bool done = false;     // the closing brace of the document was read
    bool starPending = false;
    int ucSkip = 0;

    int ansiCodepage = 1252;
    int defaultFont = -1;
    QHash<int, FontEntry> fonts;
    int fontEntry = 0;
    bool fontEntryValid = false;
    QByteArray fontName;
    QList<QColor> colors;
    int red = 0, green = 0, blue = 0;
    bool colorSet = false;

    QString pending;
    QTextCharFormat pendingFormat;
    bool formatDirty = true;
    // The code page of the text, worked out again when the font may have changed.
    bool codepageDirty = true;
    int codepage = 1252;
    bool wingdings = false;
    const RtfCodepage::Table *codepageTable = nullptr;
    bool blockPending = false;
    QTextCharFormat pendingBlockFormat;
    QByteArray doubleBytes;
    int doubleBytesCodepage = 0;

    std::vector<QString> fields; // instruction text of each open field
    Picture picture;
    int pictureCount = 0;
    int footnoteCount = 0;

    std::vector<TableLevel> tables;
    RowDef rowDef;       // the outermost table's row in force
    RowDef nestedRowDef; // the last nested row's, which follows its cells

    // The paragraph ended last, for the spacing between paragraphs of one style.
    QTextBlock previousBlock;
    int previousStyle = 0;
    bool previousContextualSpace = false;
};

// ---- tokens ---------------------------------------------------------------

void RtfReader::Private::groupStart()
{
    if (done)
        return;
    flushDoubleBytes();
    starPending = false;
    ucSkip = 0;
    if (stack.empty()) {
        stack.emplace_back();
        return;
    }
    if (int(stack.size()) >= maxGroupDepth) {
        ++overflowDepth;
        return;
    }
    State s = top();
    s.pictureOwner = false;
    s.fieldOwner = false;
    s.outerDest = s.dest;
    if (s.upr) {
        // The first group of \upr is the ANSI version of the \*\ud group that follows.
        s.upr = false;
        s.dest = Dest::Skip;
    }
    stack.push_back(std::move(s));
}

void RtfReader::Private::groupEnd()
{
    if (ignoring())
        return;
    flushDoubleBytes();
    starPending = false;
    ucSkip = 0;
    if (overflowDepth > 0) {
        --overflowDepth;
        return;
    }
    State &s = top();
    if (s.dest == Dest::FontTable && !fontName.isEmpty())
        finishFontEntry();
    if (s.pictureOwner)
        finishPicture();
    if (s.fieldOwner && !fields.empty())
        fields.pop_back();
    if (stack.size() == 1) {
        endDocument();
        done = true; // anything after the document's closing brace is ignored
    }
    stack.pop_back();
    formatDirty = true;
    codepageDirty = true;
}

void RtfReader::Private::controlSymbol(char symbol)
{
    if (ignoring())
        return;
    if (symbol == '*') {
        starPending = true;
        return;
    }
    starPending = false;
    switch (symbol) {
    case '{':
    case '}':
    case '\\':
        text(QByteArrayView(&symbol, 1));
        return;
    default:
        break;
    }
    flushDoubleBytes();
    const Dest dest = top().dest;
    if (dest != Dest::Normal && dest != Dest::FieldInstruction)
        return;
    switch (symbol) {
    case '~': appendChar(u'\u00A0'); break;
    case '-': appendChar(u'\u00AD'); break;
    case '_': appendChar(u'\u2011'); break;
    case '\n':
        if (dest == Dest::Normal)
            endParagraph();
        break;
    case '\t': appendChar(u'\t'); break;
    default: break; // \: (index subentry), \| (formula) and the rest show nothing
    }
}

void RtfReader::Private::text(QByteArrayView bytes)
{
    if (ignoring())
        return;
    starPending = false;
    if (ucSkip > 0) {
        const qsizetype n = std::min<qsizetype>(ucSkip, bytes.size());
        ucSkip -= int(n);
        bytes = bytes.sliced(n);
        if (bytes.isEmpty())
            return;
    }
    switch (top().dest) {
    case Dest::Skip: return;
    case Dest::FontTable: fontTableText(bytes); return;
    case Dest::ColorTable: colorTableText(bytes); return;
    case Dest::Picture: pictureText(bytes); return;
    case Dest::Normal:
    case Dest::FieldInstruction: decodeBytes(bytes); return;
    }
}

void RtfReader::Private::hexByte(uint8_t byte)
{
    if (ignoring())
        return;
    starPending = false;
    if (ucSkip > 0) {
        --ucSkip;
        return;
    }
    const char c = char(byte);
    switch (top().dest) {
    case Dest::FontTable:
        if (fontName.size() < maxFontName)
            fontName.append(c);
        return;
    case Dest::Normal:
    case Dest::FieldInstruction: decodeBytes(QByteArrayView(&c, 1)); return;
    default: return;
    }
}

void RtfReader::Private::binary(QByteArrayView bytes)
{
    if (ignoring() || top().dest != Dest::Picture || picture.tooBig)
        return;
    if (picture.data.size() + bytes.size() > maxPictureBytes) {
        picture.tooBig = true;
        picture.data.clear();
        return;
    }
    picture.data.append(bytes);
}

void RtfReader::Private::controlWord(QByteArrayView name, bool hasParameter, int parameter)
{
    if (ignoring())
        return;
    flushDoubleBytes();
    const bool starred = starPending;
    starPending = false;
    State &s = top();
    const Word word = lookup(name);
    if (word == Word::Ud) {
        s.dest = s.outerDest;
        return;
    }
    if (s.dest == Dest::Skip)
        return;
    // An ignorable destination we do not read is skipped whole.
    if (starred && word != Word::ReadableStarred && word != Word::NestTableProps
        && word != Word::FieldInstruction && word != Word::Picture) {
        s.dest = Dest::Skip;
        return;
    }
    const int p = hasParameter ? parameter : 0;

    switch (word) {
    case Word::SkipDestination: s.dest = Dest::Skip; return;
    case Word::FontTable: s.dest = Dest::FontTable; return;
    case Word::ColorTable:
        s.dest = Dest::ColorTable;
        colorSet = false;
        red = green = blue = 0;
        return;
    case Word::Picture:
        s.dest = Dest::Picture;
        s.pictureOwner = true;
        picture = Picture();
        return;
    case Word::Field:
        if (fields.size() < size_t(maxFields)) {
            s.field = int(fields.size());
            s.fieldOwner = true;
            fields.emplace_back();
        } else {
            s.field = -1;
        }
        return;
    case Word::FieldInstruction:
        if (s.dest == Dest::Normal || s.dest == Dest::FieldInstruction)
            s.dest = Dest::FieldInstruction;
        return;
    case Word::FieldResult: startFieldResult(); return;
    case Word::Upr: s.upr = true; return;
    case Word::NestTableProps: s.nestedTableProps = true; return;
    case Word::U:
        if (s.dest == Dest::Normal || s.dest == Dest::FieldInstruction) {
            const int code = p < 0 ? p + 65536 : p;
            if (code > 0 && code <= 0xFFFF)
                appendChar(char16_t(code));
        }
        ucSkip = top().uc;
        return;
    case Word::Uc: s.uc = std::clamp(p, 0, 16); return;
    default: break;
    }

    switch (s.dest) {
    case Dest::FontTable:
        if (word == Word::Font) {
            if (!fontName.isEmpty())
                finishFontEntry();
            fontEntryValid = fonts.contains(p) || fonts.size() < maxFonts;
            fontEntry = p;
            if (fontEntryValid)
                fonts[p] = FontEntry();
        } else if (word == Word::FontCharset && fontEntryValid) {
            FontEntry &f = fonts[fontEntry];
            if (f.codepage == 0)
                f.codepage = RtfCodepage::fromCharset(p);
        } else if (word == Word::FontCodepage && fontEntryValid && p > 0) {
            fonts[fontEntry].codepage = p;
        }
        return;
    case Dest::ColorTable:
        if (word == Word::Red || word == Word::Green || word == Word::Blue) {
            const int v = std::clamp(p, 0, 255);
            (word == Word::Red ? red : word == Word::Green ? green : blue) = v;
            colorSet = true;
        }
        return;
    case Dest::Picture:
        switch (word) {
        case Word::PngBlip: picture.type = Picture::Png; break;
        case Word::JpegBlip: picture.type = Picture::Jpeg; break;
        case Word::OtherBlip: picture.type = Picture::Other; break;
        case Word::PicW: picture.width = p; break;
        case Word::PicH: picture.height = p; break;
        case Word::PicWGoal: picture.widthGoal = p; break;
        case Word::PicHGoal: picture.heightGoal = p; break;
        case Word::PicScaleX: picture.scaleX = p; break;
        case Word::PicScaleY: picture.scaleY = p; break;
        default: break;
        }
        return;
    case Dest::Normal: normalWord(word, hasParameter, p); return;
    default: return;
    }
}

// ---- the document ---------------------------------------------------------

void RtfReader::Private::normalWord(Word word, bool hasParameter, int p)
{
    State &s = top();
    CharProps &ch = s.ch;
    ParaProps &para = s.para;
    const bool on = !hasParameter || p != 0;
    if (isRowDefinition(word)) {
        tableWord(word, p);
        return;
    }
    switch (word) {
    case Word::Ansi: ansiCodepage = 1252; codepageDirty = true; return;
    case Word::Mac: ansiCodepage = 10000; codepageDirty = true; return;
    case Word::Pc: ansiCodepage = 437; codepageDirty = true; return;
    case Word::Pca: ansiCodepage = 850; codepageDirty = true; return;
    case Word::AnsiCodepage:
        if (p > 0)
            ansiCodepage = p;
        codepageDirty = true;
        return;
    case Word::DefaultFont:
        defaultFont = p;
        formatDirty = codepageDirty = true;
        return;

    case Word::Par:
    case Word::Page:
    case Word::Sect: endParagraph(); return;
    case Word::Line: appendChar(u'\u2028'); return;
    case Word::Tab: appendChar(u'\t'); return;
    case Word::Emdash: appendChar(u'\u2014'); return;
    case Word::Endash: appendChar(u'\u2013'); return;
    case Word::Lquote: appendChar(u'\u2018'); return;
    case Word::Rquote: appendChar(u'\u2019'); return;
    case Word::Ldblquote: appendChar(u'\u201C'); return;
    case Word::Rdblquote: appendChar(u'\u201D'); return;
    case Word::Bullet: appendChar(u'\u2022'); return;
    case Word::Enspace: appendChar(u'\u2002'); return;
    case Word::Emspace: appendChar(u'\u2003'); return;
    case Word::Qmspace: appendChar(u'\u2005'); return;
    case Word::Chftn: appendChars(QString::number(++footnoteCount)); return;

    case Word::Plain: {
        const QString href = ch.href;
        ch = CharProps();
        ch.href = href;
        break;
    }
    case Word::Bold: ch.bold = on; break;
    case Word::Italic: ch.italic = on; break;
    case Word::Underline: ch.underline = on; break;
    case Word::UnderlineNone: ch.underline = false; break;
    case Word::Strike: ch.strike = on; break;
    case Word::Font: ch.font = p; break;
    case Word::FontSize: ch.halfPoints = p > 0 ? std::min(p, 3276) : 24; break;
    case Word::Foreground: ch.foreground = p; break;
    case Word::Background: ch.background = p; break;
    case Word::Super: ch.verticalAlign = 1; break;
    case Word::Sub: ch.verticalAlign = -1; break;
    case Word::NoSuperSub: ch.verticalAlign = 0; break;
    case Word::Up: ch.verticalAlign = p > 0 ? 1 : 0; break;
    case Word::Dn: ch.verticalAlign = p > 0 ? -1 : 0; break;
    case Word::Hidden: ch.hidden = on; break;
    case Word::Caps: ch.caps = on; break;
    case Word::SmallCaps: ch.smallCaps = on; break;

    case Word::Pard: para = ParaProps(); return;
    case Word::Ql: para.alignment = Qt::AlignLeft; return;
    case Word::Qr: para.alignment = Qt::AlignRight; return;
    case Word::Qc: para.alignment = Qt::AlignHCenter; return;
    case Word::Qj: para.alignment = Qt::AlignJustify; return;
    case Word::Li: para.left = p; return;
    case Word::Ri: para.right = p; return;
    case Word::Fi: para.first = p; return;
    case Word::Sb: para.before = p; return;
    case Word::Sa: para.after = p; return;
    case Word::Sl: para.lineSpacing = p; return;
    case Word::SlMult: para.lineMultiple = on; return;
    case Word::Tqr: para.nextTabType = QTextOption::RightTab; return;
    case Word::Tqc: para.nextTabType = QTextOption::CenterTab; return;
    case Word::Tqdec: para.nextTabType = QTextOption::DelimiterTab; return;
    case Word::Tx:
        if (para.tabs.size() < maxTabs && p >= 0) {
            QTextOption::Tab tab(qreal(p) / twipsPerPixel, para.nextTabType);
            if (tab.type == QTextOption::DelimiterTab)
                tab.delimiter = u'.';
            para.tabs.append(tab);
        }
        para.nextTabType = QTextOption::LeftTab;
        return;
    case Word::RtlPar: para.rightToLeft = true; return;
    case Word::LtrPar: para.rightToLeft = false; return;
    case Word::InTable: para.inTable = true; return;
    case Word::Itap: para.nesting = std::clamp(p, 0, maxTableDepth); return;
    case Word::Style: para.style = p; return;
    case Word::ContextualSpace: para.contextualSpace = on; return;
    case Word::ShadingBack: para.shading.back = p; return;
    case Word::ShadingFore: para.shading.fore = p; return;
    case Word::Shading: para.shading.percent = p; return;

    case Word::Cell: endCell(std::max(paragraphLevel(), 1)); return;
    case Word::NestCell: endCell(std::max(paragraphLevel(), 2)); return;
    case Word::Row: endRow(1); return;
    case Word::NestRow: endRow(std::max(paragraphLevel(), 2)); return;
    default: return;
    }
    formatDirty = true;
    codepageDirty = true;
}

// Row definitions: \trowd starts one, the cell words before each \cellx
// describe that cell, and border words describe the side named last.
void RtfReader::Private::tableWord(Word word, int p)
{
    RowDef &def = top().nestedTableProps ? nestedRowDef : rowDef;
    CellDef &cell = def.next;
    BorderSide *side = def.borderTarget < 0 ? nullptr
                       : def.borderTarget < 6 ? &def.sides[def.borderTarget]
                                              : &cell.sides[def.borderTarget - 6];
    const auto setStyle = [&](BorderSide::State state, QTextFrameFormat::BorderStyle style) {
        if (side) {
            side->state = state;
            side->style = style;
        }
    };
    switch (word) {
    case Word::Trowd: def = RowDef(); return;
    case Word::RowLeft: def.left = p; return;
    case Word::Cellx:
        cell.cellx = p;
        if (def.cells.size() < maxTableColumns)
            def.cells.append(cell);
        cell = CellDef();
        def.borderTarget = -1;
        return;
    case Word::VerticalMergeNext: cell.merge |= mergedDown; return;
    case Word::HorizontalMergeNext: cell.merge |= mergedLeft; return;
    case Word::CellShadingBack: cell.shading.back = p; return;
    case Word::CellShadingFore: cell.shading.fore = p; return;
    case Word::CellShading: cell.shading.percent = p; return;
    case Word::RowBorderTop:
    case Word::RowBorderLeft:
    case Word::RowBorderBottom:
    case Word::RowBorderRight:
    case Word::RowBorderInsideH:
    case Word::RowBorderInsideV:
    case Word::CellBorderTop:
    case Word::CellBorderLeft:
    case Word::CellBorderBottom:
    case Word::CellBorderRight:
        def.borderTarget = int(word) - int(Word::RowBorderTop);
        // A side named again is described afresh.
        (def.borderTarget < 6 ? def.sides[def.borderTarget] : cell.sides[def.borderTarget - 6]) = BorderSide();
        return;
    case Word::OtherBorderSide: def.borderTarget = -1; return;
    case Word::BorderNone: setStyle(BorderSide::None, QTextFrameFormat::BorderStyle_None); return;
    case Word::BorderSolid: setStyle(BorderSide::Drawn, QTextFrameFormat::BorderStyle_Solid); return;
    case Word::BorderDotted: setStyle(BorderSide::Drawn, QTextFrameFormat::BorderStyle_Dotted); return;
    case Word::BorderDashed: setStyle(BorderSide::Drawn, QTextFrameFormat::BorderStyle_Dashed); return;
    case Word::BorderDouble: setStyle(BorderSide::Drawn, QTextFrameFormat::BorderStyle_Double); return;
    case Word::BorderWidth:
        if (side)
            side->width = std::clamp(p, 0, 255);
        return;
    case Word::BorderColor:
        if (side)
            side->color = p;
        return;
    default: return;
    }
}

void RtfReader::Private::startFieldResult()
{
    State &s = top();
    if (s.dest != Dest::Normal || s.field < 0 || size_t(s.field) >= fields.size())
        return;
    // HYPERLINK "url" [\l "bookmark"] [\o "tip"] ...
    const QString inst = fields[s.field].trimmed();
    if (!inst.startsWith(u"HYPERLINK", Qt::CaseInsensitive))
        return;
    QStringList args;
    QString current;
    bool quoted = false;
    for (const QChar c : QStringView(inst).sliced(9)) {
        if (c == u'"') {
            if (quoted)
                args.append(current);
            else if (!current.isEmpty())
                args.append(current);
            current.clear();
            quoted = !quoted;
        } else if (c.isSpace() && !quoted) {
            if (!current.isEmpty())
                args.append(current);
            current.clear();
        } else {
            current.append(c);
        }
    }
    if (!current.isEmpty())
        args.append(current);
    QString url;
    QString bookmark;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &a = args.at(i);
        if (a.startsWith(u'\\') && a.size() == 2) {
            const QString value = i + 1 < args.size() ? args.at(i + 1) : QString();
            if (a.at(1) == u'l')
                bookmark = value;
            ++i; // the switch's argument
        } else if (url.isEmpty()) {
            url = a;
        }
    }
    if (!bookmark.isEmpty())
        url += u'#' + bookmark;
    if (!url.isEmpty()) {
        s.ch.href = url;
        formatDirty = true;
    }
}

int RtfReader::Private::currentCodepage() const
{
    const int index = stack.back().ch.font >= 0 ? stack.back().ch.font : defaultFont;
    const auto it = fonts.constFind(index);
    if (it != fonts.constEnd() && it->codepage != 0)
        return it->codepage;
    return ansiCodepage;
}

void RtfReader::Private::decodeBytes(QByteArrayView bytes)
{
    const State &s = stack.back();
    if (s.dest == Dest::Normal && s.ch.hidden)
        return; // hidden text (\v) is not shown
    if (codepageDirty) {
        codepageDirty = false;
        codepage = currentCodepage();
        const int index = s.ch.font >= 0 ? s.ch.font : defaultFont;
        wingdings = fonts.value(index).wingdings;
        codepageTable = codepage == RtfCodepage::symbol || RtfCodepage::isDoubleByte(codepage)
                            ? nullptr
                            : &RtfCodepage::table(codepage);
    }
    if (RtfCodepage::isDoubleByte(codepage)) {
        if (doubleBytesCodepage != codepage)
            flushDoubleBytes();
        doubleBytesCodepage = codepage;
        doubleBytes.append(bytes);
        return;
    }
    // Most text goes straight to the pending run; the field instruction takes a copy.
    QString fieldChars;
    QString *target = &fieldChars;
    if (s.dest == Dest::Normal) {
        ensureFormat();
        if (pending.isEmpty())
            prepareContent(paragraphLevel());
        target = &pending;
    }
    if (codepageTable) {
        const char16_t *table = codepageTable->chars.data();
        for (const char b : bytes) {
            const uint8_t u = uint8_t(b);
            if (u >= 0x20 || u == '\t')
                target->append(QChar(table[u]));
        }
    } else {
        for (const char b : bytes) {
            if (uint8_t(b) >= 0x20)
                target->append(QChar(RtfCodepage::symbolChar(uint8_t(b), wingdings)));
            else if (b == '\t')
                target->append(u'\t');
        }
    }
    if (target == &fieldChars)
        appendChars(fieldChars);
}

void RtfReader::Private::flushDoubleBytes()
{
    if (doubleBytes.isEmpty())
        return;
    const QByteArray bytes = std::exchange(doubleBytes, QByteArray());
    QString chars = RtfCodepage::decode(doubleBytesCodepage, bytes);
    chars.removeIf([](QChar c) { return c.unicode() < 0x20 && c != u'\t'; });
    appendChars(chars);
}

void RtfReader::Private::appendChars(QStringView chars)
{
    if (chars.isEmpty())
        return;
    State &s = top();
    if (s.dest == Dest::FieldInstruction) {
        if (s.field >= 0 && size_t(s.field) < fields.size()
            && fields[s.field].size() + chars.size() <= maxFieldInstruction)
            fields[s.field].append(chars);
        return;
    }
    if (s.dest != Dest::Normal || s.ch.hidden)
        return;
    ensureFormat();
    if (pending.isEmpty())
        prepareContent(paragraphLevel());
    pending.append(chars);
}

void RtfReader::Private::ensureFormat()
{
    if (!formatDirty)
        return;
    formatDirty = false;
    const QTextCharFormat format = buildCharFormat();
    if (format != pendingFormat) {
        flushText();
        pendingFormat = format;
    }
}

void RtfReader::Private::flushText()
{
    if (pending.isEmpty())
        return;
    cursor.insertText(pending, pendingFormat);
    pending.clear();
}

QTextCharFormat RtfReader::Private::buildCharFormat() const
{
    const CharProps &ch = stack.back().ch;
    QTextCharFormat f;
    const auto font = fonts.constFind(ch.font >= 0 ? ch.font : defaultFont);
    // Text of a symbol font has become ordinary Unicode characters (a bullet, a
    // Greek letter), which that font's own encoding would draw wrongly or not at all.
    if (font != fonts.constEnd() && !font->family.isEmpty() && font->codepage != RtfCodepage::symbol)
        f.setFontFamilies({font->family});
    f.setFontPointSize(ch.halfPoints / 2.0);
    if (ch.bold)
        f.setFontWeight(QFont::Bold);
    if (ch.italic)
        f.setFontItalic(true);
    if (ch.underline)
        f.setFontUnderline(true);
    if (ch.strike)
        f.setFontStrikeOut(true);
    if (ch.caps)
        f.setFontCapitalization(QFont::AllUppercase);
    else if (ch.smallCaps)
        f.setFontCapitalization(QFont::SmallCaps);
    if (ch.verticalAlign > 0)
        f.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
    else if (ch.verticalAlign < 0)
        f.setVerticalAlignment(QTextCharFormat::AlignSubScript);
    if (ch.foreground >= 0 && ch.foreground < colors.size() && colors.at(ch.foreground).isValid())
        f.setForeground(colors.at(ch.foreground));
    if (ch.background >= 0 && ch.background < colors.size() && colors.at(ch.background).isValid())
        f.setBackground(colors.at(ch.background));
    if (!ch.href.isEmpty()) {
        f.setAnchor(true);
        f.setAnchorHref(ch.href);
    }
    return f;
}

QTextBlockFormat RtfReader::Private::buildBlockFormat() const
{
    const ParaProps &para = stack.empty() ? ParaProps() : stack.back().para;
    QTextBlockFormat f;
    f.setAlignment(para.alignment);
    f.setLeftMargin(qreal(para.left) / twipsPerPixel);
    f.setRightMargin(qreal(para.right) / twipsPerPixel);
    f.setTextIndent(qreal(para.first) / twipsPerPixel);
    f.setTopMargin(qreal(para.before) / twipsPerPixel);
    f.setBottomMargin(qreal(para.after) / twipsPerPixel);
    if (para.lineSpacing != 0) {
        if (para.lineMultiple && para.lineSpacing > 0)
            f.setLineHeight(std::min(para.lineSpacing, 2400) * 100.0 / 240, QTextBlockFormat::ProportionalHeight);
        else if (para.lineSpacing > 0)
            f.setLineHeight(qreal(para.lineSpacing) / twipsPerPixel, QTextBlockFormat::MinimumHeight);
        else
            f.setLineHeight(qreal(-qint64(para.lineSpacing)) / twipsPerPixel, QTextBlockFormat::FixedHeight);
    }
    if (para.rightToLeft)
        f.setLayoutDirection(Qt::RightToLeft);
    if (const QColor shading = shadingColor(para.shading); shading.isValid())
        f.setBackground(shading);
    // RTF measures tab stops from the page margin, Qt from where the line
    // starts, which is the left indent (plus the first-line indent on the first line).
    QList<QTextOption::Tab> tabs;
    for (QTextOption::Tab tab : para.tabs) {
        tab.position -= qreal(para.left) / twipsPerPixel;
        if (tab.position > 0)
            tabs.append(tab);
    }
    // A hanging indent is a tab stop too: a list label and its tab end there.
    if (para.first < 0 && para.left > 0) {
        const qreal indent = qreal(-para.first) / twipsPerPixel;
        const auto before = std::find_if(tabs.begin(), tabs.end(),
                                         [&](const QTextOption::Tab &t) { return t.position >= indent; });
        if (before == tabs.end() || before->position != indent)
            tabs.insert(before, QTextOption::Tab(indent, QTextOption::LeftTab));
    }
    if (!tabs.isEmpty())
        f.setTabPositions(tabs);
    return f;
}

// Sets the format of the paragraph just ended. Paragraphs of one style that
// ask for contextual spacing (\contextualspace, as lists do) have no space
// between them: the earlier one loses its space after, the later its space before.
void RtfReader::Private::setParagraphFormat()
{
    QTextBlockFormat format = buildBlockFormat();
    const ParaProps &para = stack.empty() ? ParaProps() : stack.back().para;
    const QTextBlock block = cursor.block();
    if ((para.contextualSpace || previousContextualSpace) && para.style == previousStyle
        && previousBlock.isValid() && previousBlock.next() == block
        && QTextCursor(previousBlock).currentFrame() == cursor.currentFrame()) {
        if (para.contextualSpace)
            format.setTopMargin(0);
        if (previousContextualSpace) {
            QTextBlockFormat previous = previousBlock.blockFormat();
            previous.setBottomMargin(0);
            QTextCursor(previousBlock).setBlockFormat(previous);
        }
    }
    cursor.setBlockFormat(format);
    previousBlock = block;
    previousStyle = para.style;
    previousContextualSpace = para.contextualSpace;
}

int RtfReader::Private::paragraphLevel() const
{
    const ParaProps &para = stack.back().para;
    return para.inTable ? std::max(para.nesting, 1) : 0;
}

// A paragraph mark ends the block; the next block is made when content
// follows, so that a table right after a paragraph follows that paragraph (no
// empty line before it) and the document's last mark adds no empty line.
void RtfReader::Private::endParagraph()
{
    ensureFormat();
    prepareContent(paragraphLevel());
    flushText();
    setParagraphFormat();
    blockPending = true;
    pendingBlockFormat = pendingFormat;
}

void RtfReader::Private::insertPendingBlock()
{
    if (!blockPending)
        return;
    blockPending = false;
    cursor.insertBlock(cursor.blockFormat(), pendingBlockFormat);
}

// Tables: RTF lists the cells of a row one after another (\cell ends a cell,
// \row a row; \intbl marks the paragraphs inside, \itapN their nesting level),
// and the document grows its tables as those cells arrive. A cell or row ended
// is only left when the next content arrives, so that the last \cell of a row
// adds no column.
void RtfReader::Private::prepareContent(int level)
{
    level = std::min(level, maxTableDepth);
    const bool moves = !tables.empty() && (tables.back().cellDone || tables.back().rowDone);
    if (int(tables.size()) == level && !moves && !blockPending)
        return;
    flushText();
    if (blockPending) {
        if (level > int(tables.size()) && !moves)
            blockPending = false; // the table opens after the paragraph just ended
        else
            insertPendingBlock();
    }
    while (int(tables.size()) > level)
        closeTable();
    if (!tables.empty()) {
        TableLevel &t = tables.back();
        if (t.rowDone && t.row + 1 < maxTableRows) {
            if (++t.row >= t.rows) {
                const int more = std::max(4, t.rows / 32);
                t.table->appendRows(more);
                t.rows += more;
            }
            // The outermost row's definition comes before its cells; a nested
            // row's follows them, so the row before it tells.
            layOutRow(t, tables.size() == 1 ? &rowDef : &t.lastRowDef);
            cursor = t.table->cellAt(t.row, t.column).firstCursorPosition();
        } else if (t.cellDone) {
            nextCell(t);
        }
        t.rowDone = t.cellDone = false;
    }
    while (int(tables.size()) < level)
        openTable();
}

void RtfReader::Private::openTable()
{
    QTextTableFormat format;
    format.setCellPadding(3);
    format.setCellSpacing(0);
    format.setBorderCollapse(true);
    // Borders are the cells' own, drawn where the row definition asks for them.
    format.setBorder(0);
    TableLevel level;
    level.table = cursor.insertTable(1, 1, format);
    tables.push_back(level);
    layOutRow(tables.back(), tables.size() == 1 ? &rowDef : nullptr);
    cursor = level.table->cellAt(0, 0).firstCursorPosition();
}

// Puts the cells of the row about to be filled on the table's grid, adding the
// columns its boundaries bring, and merges the columns each cell covers. The
// row is still empty, so no text moves. Without a usable definition the cells
// take one column each, in order.
void RtfReader::Private::layOutRow(TableLevel &t, const RowDef *def)
{
    t.cell = 0;
    t.column = 0;
    t.columnEnd = 1;
    t.cellColumns = {0};
    t.cellSpans = {1};
    if (!def)
        return;
    const bool fresh = t.row == 0 && t.edges.isEmpty() && t.columns == 1;
    if (!fresh && t.edges.isEmpty())
        return; // a table without a grid keeps one column per cell
    QList<int> columns, spans;
    if (!placeCells(t, *def, fresh, t.row, columns, spans))
        return;
    t.cellColumns = columns;
    t.cellSpans = spans;
    for (qsizetype i = 0; i < columns.size(); ++i)
        if (spans.at(i) > 1)
            t.table->mergeCells(t.row, columns.at(i), 1, spans.at(i));
    t.columnEnd = spans.at(0);
}

// Works out the first column and the span of each cell of a row definition
// (-1 and 0 for a cell merged into the one before), adding the boundaries it
// brings to the grid; rows from laidOut on are not laid out yet. False when the
// definition cannot be placed (no cells, boundaries out of order).
bool RtfReader::Private::placeCells(TableLevel &t, const RowDef &def, bool fresh, int laidOut,
                                    QList<int> &columns, QList<int> &spans)
{
    const int left = fresh ? def.left : t.left;
    // The right edge of each cell; a cell merged into the one before widens it.
    QList<int> rightEdges;
    int previous = left;
    for (const CellDef &cell : def.cells) {
        if (cell.cellx <= previous)
            return false;
        if ((cell.merge & mergedLeft) && !rightEdges.isEmpty())
            rightEdges.back() = cell.cellx;
        else
            rightEdges.append(cell.cellx);
        previous = cell.cellx;
    }
    if (rightEdges.isEmpty())
        return false;
    if (fresh)
        t.left = left;
    for (const int edge : std::as_const(rightEdges))
        addEdge(t, edge, laidOut);

    int start = 0;
    int group = 0;
    for (const CellDef &cell : def.cells) {
        if ((cell.merge & mergedLeft) && !columns.isEmpty()) {
            columns.append(-1);
            spans.append(0);
            continue;
        }
        const int edge = rightEdges.at(group++);
        const auto it = std::lower_bound(t.edges.cbegin(), t.edges.cend(), edge);
        const int end = std::min(int(it - t.edges.cbegin()), int(t.edges.size()) - 1) + 1;
        if (end <= start) {
            // Its boundary fell on the column before (the grid is full): it
            // shares the cell before it. (The first cell always has a column.)
            columns.append(-1);
            spans.append(0);
            continue;
        }
        columns.append(start);
        spans.append(end - start);
        start = end;
    }
    return true;
}

// A nested row's definition follows its cells, which were laid out as the row
// before: where the definition only widens cells (the columns they start in
// agree), the row takes its own boundaries and spans.
void RtfReader::Private::fitRow(TableLevel &t, const RowDef &def)
{
    const qsizetype filled = std::min(qsizetype(t.cell) + 1, t.cellColumns.size());
    if (t.edges.isEmpty() || def.cells.size() < filled)
        return;
    QList<int> columns, spans;
    if (!placeCells(t, def, false, t.row + 1, columns, spans))
        return;
    for (qsizetype i = 0; i < filled; ++i)
        if (columns.at(i) != t.cellColumns.at(i))
            return;
    for (qsizetype i = 0; i < filled; ++i) {
        if (spans.at(i) > t.cellSpans.at(i)) {
            t.table->mergeCells(t.row, columns.at(i), 1, spans.at(i));
            t.cellSpans[i] = spans.at(i);
        }
    }
}

// Adds a column boundary to the grid, unless it is there already or cannot be
// added (the grid is full, or the table too long to split a column): the row's
// cells then end at the next boundary there is.
void RtfReader::Private::addEdge(TableLevel &t, int edge, int laidOut)
{
    const auto it = std::lower_bound(t.edges.begin(), t.edges.end(), edge);
    const int at = int(it - t.edges.begin());
    if (it != t.edges.end() && *it == edge)
        return;
    if (t.edges.isEmpty()) {
        t.edges.append(edge); // the new table's one column
        return;
    }
    if (t.columns >= maxTableColumns || (at < t.edges.size() && t.row > maxRegridRows))
        return;
    if (at == t.edges.size())
        t.table->appendColumns(1);
    else
        splitColumn(t, at, laidOut);
    ++t.columns;
    t.edges.insert(at, edge);
}

// Divides a column in two: a new column follows it, and every cell of the rows
// laid out that ended with the divided column widens over the new one.
void RtfReader::Private::splitColumn(TableLevel &t, int column, int laidOut)
{
    t.table->insertColumns(column + 1, 1);
    for (int r = 0; r < laidOut; ++r) {
        const QTextTableCell cell = t.table->cellAt(r, column);
        if (cell.row() == r && cell.column() + cell.columnSpan() - 1 == column)
            t.table->mergeCells(r, cell.column(), cell.rowSpan(), cell.columnSpan() + 1);
    }
    const auto shift = [column](int &first, int &span) {
        if (first > column)
            ++first;
        else if (first >= 0 && first + span > column)
            ++span;
    };
    for (MergeRun &run : t.runs)
        shift(run.column, run.span);
    if (laidOut > t.row) {
        for (qsizetype i = 0; i < t.cellColumns.size(); ++i)
            shift(t.cellColumns[i], t.cellSpans[i]);
        if (t.column > column)
            ++t.column;
        if (t.columnEnd > column)
            ++t.columnEnd;
    }
}

// Moves to the next cell of the row: the one its definition places, or for a
// cell beyond the definition the next column (a new one while there is room,
// which leaves the table without its grid).
void RtfReader::Private::nextCell(TableLevel &t)
{
    ++t.cell;
    int column = -1;
    if (t.cell < t.cellColumns.size()) {
        column = t.cellColumns.at(t.cell);
    } else {
        if (t.columnEnd >= t.columns && t.columns < maxTableColumns) {
            t.table->appendColumns(1);
            ++t.columns;
            t.edges.clear();
        }
        if (t.columnEnd < t.columns)
            column = t.columnEnd;
        if (t.cellColumns.size() < maxTableColumns) {
            t.cellColumns.append(column);
            t.cellSpans.append(column < 0 ? 0 : 1);
        }
    }
    if (column < 0)
        return; // its content joins the cell before
    t.column = column;
    t.columnEnd = column + std::max(t.cell < t.cellSpans.size() ? t.cellSpans.at(t.cell) : 1, 1);
    cursor = t.table->cellAt(t.row, t.column).firstCursorPosition();
}

// Merges the runs of cells continuing down that ended before row endedBefore.
void RtfReader::Private::mergeRuns(TableLevel &t, int endedBefore)
{
    qsizetype kept = 0;
    for (qsizetype i = 0; i < t.runs.size(); ++i) {
        const MergeRun run = t.runs.at(i);
        if (run.lastRow >= endedBefore)
            t.runs[kept++] = run;
        else
            t.table->mergeCells(run.firstRow, run.column, run.lastRow - run.firstRow + 1, run.span);
    }
    t.runs.resize(kept);
}

void RtfReader::Private::closeTable()
{
    TableLevel level = tables.back();
    tables.pop_back();
    QTextTable *table = level.table;
    if (level.rows > level.row + 1)
        table->removeRows(level.row + 1, level.rows - level.row - 1);
    if (level.lastRow == level.row)
        formatRow(level, level.lastRowDef, true);
    mergeRuns(level, maxTableRows);
    QTextTableFormat format = table->format();
    if (!level.edges.isEmpty() && level.edges.size() == level.columns) {
        QList<QTextLength> widths;
        int previous = level.left;
        for (const int x : std::as_const(level.edges)) {
            const qreal width = std::min(qreal(x - previous) / twipsPerPixel, maxColumnWidth);
            widths.append(QTextLength(QTextLength::FixedLength, width));
            previous = x;
        }
        format.setColumnWidthConstraints(widths);
    }
    if (level.left > 0)
        format.setLeftMargin(std::min(qreal(level.left) / twipsPerPixel, maxColumnWidth));
    table->setFormat(format);
    cursor.setPosition(table->lastPosition() + 1);
}

void RtfReader::Private::endCell(int level)
{
    ensureFormat();
    prepareContent(level);
    flushText();
    setParagraphFormat();
    if (tables.empty())
        return;
    tables.back().cellDone = true;
}

void RtfReader::Private::endRow(int level)
{
    level = std::min(level, maxTableDepth);
    if (int(tables.size()) < level)
        return;
    flushText();
    insertPendingBlock();
    while (int(tables.size()) > level)
        closeTable();
    TableLevel &t = tables.back();
    // A nested row's definition follows its cells; the outermost row's is
    // still in force.
    t.lastRowDef = level == 1 ? rowDef : nestedRowDef;
    t.lastRow = t.row;
    const RowDef &def = t.lastRowDef;
    // A first row laid out without a definition, one column per cell, takes
    // its boundaries from the definition that follows it.
    if (t.row == 0 && t.edges.isEmpty() && t.columns == t.cellColumns.size() && t.columns == def.cells.size()) {
        QList<int> edges;
        int previous = def.left;
        for (const CellDef &cell : def.cells) {
            if (cell.cellx <= previous || (cell.merge & mergedLeft)) {
                edges.clear();
                break;
            }
            edges.append(cell.cellx);
            previous = cell.cellx;
        }
        t.edges = edges;
        t.left = def.left;
    } else if (level > 1) {
        fitRow(t, def);
    }
    // Cells continuing the cell above extend its run or start one.
    for (qsizetype i = 0; t.row > 0 && i < def.cells.size() && i < t.cellColumns.size(); ++i) {
        const int column = t.cellColumns.at(i);
        if (!(def.cells.at(i).merge & mergedDown) || column < 0)
            continue;
        const int span = t.cellSpans.at(i);
        const auto run = std::find_if(t.runs.begin(), t.runs.end(), [&](const MergeRun &r) {
            return r.column == column && r.span == span && r.lastRow == t.row - 1;
        });
        if (run != t.runs.end())
            run->lastRow = t.row;
        else if (t.runs.size() < maxTableColumns)
            t.runs.append({column, span, t.row - 1, t.row});
    }
    mergeRuns(t, t.row);
    formatRow(t, def, false);
    t.rowDone = true;
    t.cellDone = false;
}

QColor RtfReader::Private::colorAt(int index) const
{
    return index >= 0 && index < colors.size() ? colors.at(index) : QColor();
}

QColor RtfReader::Private::shadingColor(const Shading &shading) const
{
    const QColor back = colorAt(shading.back);
    if (shading.percent <= 0)
        return back;
    const QColor over = back.isValid() ? back : QColor(Qt::white);
    const QColor fore = colorAt(shading.fore).isValid() ? colorAt(shading.fore) : QColor(Qt::black);
    const int share = std::min(shading.percent, 10000);
    const auto mix = [&](int b, int f) { return (b * (10000 - share) + f * share + 5000) / 10000; };
    return QColor(mix(over.red(), fore.red()), mix(over.green(), fore.green()), mix(over.blue(), fore.blue()));
}

// Gives the cells of the row just ended their fills and border sides. A cell's
// own side wins over the row's; the row's outer sides apply at the table's
// edges and its inside ones between cells. The bottom edge of the table is
// known when it closes (lastRow).
void RtfReader::Private::formatRow(TableLevel &level, const RowDef &def, bool lastRow)
{
    QTextTable *table = level.table;
    const int row = level.lastRow;
    const int cells = int(std::min(def.cells.size(), level.cellColumns.size()));
    if (row < 0 || row > level.row)
        return;
    for (int c = 0; c < cells; ++c) {
        const CellDef &cell = def.cells.at(c);
        const auto side = [&](CellSide own, RowSide fallback) -> const BorderSide & {
            return cell.sides[own].state != BorderSide::Unset ? cell.sides[own] : def.sides[fallback];
        };
        std::array<const BorderSide *, 4> sides = {
            &side(CellTop, row == 0 ? RowTop : RowInsideH),
            &side(CellLeft, c == 0 ? RowLeft : RowInsideV),
            &side(CellBottom, lastRow ? RowBottom : RowInsideH),
            &side(CellRight, c == cells - 1 ? RowRight : RowInsideV),
        };
        const QColor background = lastRow ? QColor() : shadingColor(cell.shading);
        if (lastRow)
            sides = {nullptr, nullptr, sides[CellBottom], nullptr};
        const bool anySide = std::any_of(sides.begin(), sides.end(), [](const BorderSide *b) {
            return b && b->state != BorderSide::Unset;
        });
        if (!anySide && !background.isValid())
            continue;
        if (level.cellColumns.at(c) < 0)
            continue;
        QTextTableCell tableCell = table->cellAt(row, level.cellColumns.at(c));
        QTextTableCellFormat format = tableCell.format().toTableCellFormat();
        if (background.isValid())
            format.setBackground(background);
        for (int i = 0; i < 4; ++i) {
            const BorderSide *b = sides[i];
            if (!b || b->state == BorderSide::Unset)
                continue;
            const bool drawn = b->state == BorderSide::Drawn;
            const qreal width = drawn ? std::clamp((b->width + twipsPerPixel / 2) / twipsPerPixel, 1, 8) : 0;
            const QTextFrameFormat::BorderStyle style = drawn ? b->style : QTextFrameFormat::BorderStyle_None;
            const QBrush brush(colorAt(b->color).isValid() ? colorAt(b->color) : QColor(Qt::black));
            switch (CellSide(i)) {
            case CellTop:
                format.setTopBorder(width);
                format.setTopBorderStyle(style);
                format.setTopBorderBrush(brush);
                break;
            case CellLeft:
                format.setLeftBorder(width);
                format.setLeftBorderStyle(style);
                format.setLeftBorderBrush(brush);
                break;
            case CellBottom:
                format.setBottomBorder(width);
                format.setBottomBorderStyle(style);
                format.setBottomBorderBrush(brush);
                break;
            case CellRight:
                format.setRightBorder(width);
                format.setRightBorderStyle(style);
                format.setRightBorderBrush(brush);
                break;
            }
        }
        tableCell.setFormat(format);
    }
}

// ---- tables of the header ---------------------------------------------------

void RtfReader::Private::fontTableText(QByteArrayView bytes)
{
    for (const char c : bytes) {
        if (c == ';')
            finishFontEntry();
        else if (fontName.size() < maxFontName)
            fontName.append(c);
    }
}

void RtfReader::Private::finishFontEntry()
{
    const QByteArray name = std::exchange(fontName, QByteArray()).trimmed();
    if (!fontEntryValid || name.isEmpty())
        return;
    const auto it = fonts.find(fontEntry);
    if (it == fonts.end() || !it->family.isEmpty())
        return;
    const int codepage = it->codepage == 0 ? ansiCodepage : it->codepage;
    it->family = codepage == RtfCodepage::symbol ? QString::fromLatin1(name)
                                                 : RtfCodepage::decode(codepage, name);
    it->wingdings = it->family.startsWith(u"Wingdings", Qt::CaseInsensitive);
}

void RtfReader::Private::colorTableText(QByteArrayView bytes)
{
    for (const char c : bytes) {
        if (c != ';')
            continue;
        if (colors.size() < maxColors)
            colors.append(colorSet ? QColor(red, green, blue) : QColor());
        colorSet = false;
        red = green = blue = 0;
    }
}

// ---- pictures ---------------------------------------------------------------

void RtfReader::Private::pictureText(QByteArrayView bytes)
{
    if (picture.tooBig || picture.type == Picture::Other)
        return;
    for (const char c : bytes) {
        int v;
        if (c >= '0' && c <= '9')
            v = c - '0';
        else if (c >= 'a' && c <= 'f')
            v = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            v = c - 'A' + 10;
        else
            continue;
        if (picture.nibble < 0) {
            picture.nibble = v;
        } else {
            if (picture.data.size() >= maxPictureBytes) {
                picture.tooBig = true;
                picture.data.clear();
                return;
            }
            picture.data.append(char(picture.nibble * 16 + v));
            picture.nibble = -1;
        }
    }
}

void RtfReader::Private::finishPicture()
{
    Picture pict = std::exchange(picture, Picture());
    if (pict.tooBig || pict.data.isEmpty() || (pict.type != Picture::Png && pict.type != Picture::Jpeg))
        return;
    if (stack.size() < 2 || stack[stack.size() - 2].dest != Dest::Normal || top().ch.hidden)
        return;
    QImage image;
    if (!image.loadFromData(pict.data, pict.type == Picture::Png ? "PNG" : "JPEG") || image.isNull())
        return;
    const QString name = QStringLiteral("rtf-picture-%1").arg(++pictureCount);
    document->addResource(QTextDocument::ImageResource, QUrl(name), image);
    QTextImageFormat format;
    format.setName(name);
    const auto scaled = [](int goal, int scale, int natural) {
        const qreal size = goal > 0 ? qreal(goal) / twipsPerPixel : natural;
        return scale > 0 && scale <= 10000 ? size * scale / 100 : size;
    };
    format.setWidth(scaled(pict.widthGoal, pict.scaleX, image.width()));
    format.setHeight(scaled(pict.heightGoal, pict.scaleY, image.height()));
    ensureFormat();
    prepareContent(paragraphLevel());
    flushText();
    cursor.insertImage(format);
}

void RtfReader::Private::endDocument()
{
    flushDoubleBytes();
    flushText();
    if (!blockPending)
        setParagraphFormat();
    while (!tables.empty())
        closeTable(); // merges its cells and sets its column widths
    if (editing)
        cursor.endEditBlock();
    editing = false;
}

void RtfReader::Private::finishDocument()
{
    tokenizer.finish();
    // A truncated file ends here, with what was read.
    if (!stack.empty() && !done)
        endDocument();
}

// ---- public interface -------------------------------------------------------

RtfReader::RtfReader(QTextDocument *document) : d(std::make_unique<Private>(document)) {}

RtfReader::~RtfReader() = default;

bool RtfReader::addData(QByteArrayView piece)
{
    if (d->rejected || d->finished)
        return !d->rejected;
    static constexpr QByteArrayView signature("{\\rtf");
    if (d->head.size() < signature.size()) {
        const qsizetype n = std::min(piece.size(), signature.size() - d->head.size());
        d->head += piece.first(n);
        piece = piece.sliced(n);
        if (!signature.startsWith(d->head)) {
            d->rejected = true;
            return false;
        }
        if (d->head.size() < signature.size())
            return true;
        d->tokenizer.feed(d->head);
    }
    d->tokenizer.feed(piece);
    return true;
}

bool RtfReader::finish()
{
    if (d->rejected || d->head.size() < 5)
        return false;
    if (!d->finished) {
        d->finished = true;
        d->finishDocument();
    }
    return true;
}
