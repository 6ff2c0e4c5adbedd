/*
 * Builds the contents of a QTextDocument from RTF bytes that arrive in pieces. addData checks the
 * opening signature and feeds the tokenizer, whose callbacks land in Private; there a stack with
 * one state per open group decides where text goes and how it looks. Visible characters gather in
 * a pending run under one character format and enter the document through a single cursor. The end
 * of a paragraph, cell or row is only noted when it is read; prepareContent carries it out when
 * the next content comes. Calling finish after the last piece closes a document whose final brace
 * is missing.
 */
#include "rtfreader.h"

#include "rtfcodepage.h"
#include "rtftokenizer.h"

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>
#include <QUrl>

#include <string_view>
#include <unordered_map>
#include <vector>

namespace {

// Caps that keep any input bounded.
constexpr int maxGroupDepth = 500;
// Deeper \itap values are cut to this, so text from deeper tables lands in the table at level 8.
constexpr int maxTableDepth = 8;
// A row with more cells keeps going in its last column: prepareContent adds no further column and
// leaves the cursor where it is.
constexpr int maxTableColumns = 64;
constexpr int maxFonts = 4096;
constexpr int maxColors = 4096;
// Counts fields open at the same time, not fields in the document, since an entry is dropped when
// its group closes.
constexpr int maxFields = 64;
// A run of characters that would take the instruction past this length is dropped whole, not cut.
constexpr int maxFieldInstruction = 4096;
constexpr int maxFontName = 256;
constexpr int maxTabs = 64;
// Counts decoded bytes, so hex digits may take twice as much of the input.
constexpr qsizetype maxPictureBytes = 32 * 1024 * 1024;
constexpr int twipsPerPixel = 15; // 1440 twips per inch, 96 pixels per inch

// Tells what the text of a group is used for. A control word sets it on the innermost group,
// groups inside inherit it, and the closing brace brings back the outer one.
enum class Dest : uint8_t { Normal, Skip, FontTable, ColorTable, FieldInstruction, Picture };

// The meaning of a control word after lookup. Several spellings may share a value, so the handlers
// below deal with meanings and not with strings.
enum class Word {
    Unknown,
    // destinations
    FontTable, ColorTable, SkipDestination, Field, FieldInstruction, FieldResult, Picture,
    Upr, Ud, ReadableStarred,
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
    InTable, Itap,
    // tables
    Trowd, Cellx, Cell, NestCell, Row, NestRow, BorderSide, BorderNone, BorderStyle,
    VerticalMergeNext, HorizontalMergeNext,
    // pictures
    PngBlip, JpegBlip, OtherBlip, PicW, PicH, PicWGoal, PicHGoal, PicScaleX, PicScaleY,
};

// Built once, on the first call. The keys are views of string literals, which live as long as the
// program, so no key text is copied; a key made from a temporary string would dangle.
const std::unordered_map<std::string_view, Word> &words()
{
    static const std::unordered_map<std::string_view, Word> table = [] {
        std::unordered_map<std::string_view, Word> t = {
            {"fonttbl", Word::FontTable}, {"colortbl", Word::ColorTable},
            {"field", Word::Field}, {"fldinst", Word::FieldInstruction}, {"fldrslt", Word::FieldResult},
            {"pict", Word::Picture}, {"upr", Word::Upr}, {"ud", Word::Ud},
            {"shppict", Word::ReadableStarred}, {"nesttableprops", Word::ReadableStarred},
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
            {"trowd", Word::Trowd}, {"cellx", Word::Cellx}, {"cell", Word::Cell},
            {"nestcell", Word::NestCell}, {"row", Word::Row}, {"nestrow", Word::NestRow},
            {"clvmrg", Word::VerticalMergeNext}, {"clmrg", Word::HorizontalMergeNext},
            {"brdrnone", Word::BorderNone}, {"brdrnil", Word::BorderNone},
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
        // Row and cell sides are treated alike because just one thing is asked of them: whether
        // the row shows a border. Paragraph border words such as \brdrt are not listed and so do
        // not count as a side.
        for (const char *b : {"trbrdrt", "trbrdrl", "trbrdrb", "trbrdrr", "trbrdrh", "trbrdrv",
                              "clbrdrt", "clbrdrl", "clbrdrb", "clbrdrr"})
            t.emplace(b, Word::BorderSide);
        for (const char *b : {"brdrs", "brdrth", "brdrsh", "brdrdb", "brdrdot", "brdrdash",
                              "brdrhair", "brdrinset", "brdroutset", "brdrtriple", "brdrdashsm"})
            t.emplace(b, Word::BorderStyle);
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

// Searches without copying the name. RTF control words are case-sensitive, so the spelling must
// match exactly.
Word lookup(QByteArrayView name)
{
    const auto &t = words();
    const auto it = t.find(std::string_view(name.data(), size_t(name.size())));
    return it == t.end() ? Word::Unknown : it->second;
}

// Part of State, so a group starts with a copy of the outer group's values and its changes vanish
// at the closing brace.
struct CharProps
{
    int font = -1; // -1: the document's default font
    // 24 half-points are 12 points, the size RTF assumes when \fs is absent.
    int halfPoints = 24;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    bool hidden = false;
    bool caps = false;
    bool smallCaps = false;
    int verticalAlign = 0; // 1 superscript, -1 subscript
    // May point past the end of the colour table, or be -1 for no colour; buildCharFormat checks
    // the range before use.
    int foreground = -1; // colour table index
    int background = -1;
    // Set by startFieldResult for the result group of a link; text in that group and the groups
    // inside it carries the link.
    QString href;
};

// Reset by \pard and read when the paragraph ends, so the values at the paragraph mark count for
// the whole paragraph.
struct ParaProps
{
    Qt::Alignment alignment = Qt::AlignLeft;
    int left = 0, right = 0, first = 0, before = 0, after = 0; // twips
    // 0 leaves the document's own spacing. Otherwise the sign and lineMultiple select between a
    // multiple, a minimum and an exact height in buildBlockFormat.
    int lineSpacing = 0;
    bool lineMultiple = false;
    bool rightToLeft = false;
    bool inTable = false;
    // Counts only together with inTable; 1 is the outermost table.
    int nesting = 1;
    // The alignment word comes before its \tx, so it waits here for one tab stop and then falls
    // back to left.
    QTextOption::TabType nextTabType = QTextOption::LeftTab;
    QList<QTextOption::Tab> tabs;
};

// What an open group remembers. groupStart copies the outer state and clears the two owner flags,
// so that ending an inner group does not finish the picture or field of an outer one.
struct State
{
    Dest dest = Dest::Normal;
    Dest outerDest = Dest::Normal; // what \ud restores inside \upr
    bool upr = false;
    bool pictureOwner = false;
    bool fieldOwner = false;
    // Index into fields, or -1. The instruction and result groups inherit it from the \field
    // group, which is how the result finds its instruction.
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
    // The first hex digit of a byte, waiting for the second, or -1. It outlives a call of
    // pictureText, so a pair may be split between two pieces of text.
    int nibble = -1;
    bool tooBig = false;
    // The goal sizes are in twips and the scales in percent; a goal of 0 means the image's own
    // pixel size is used.
    int width = 0, height = 0, widthGoal = 0, heightGoal = 0, scaleX = 100, scaleY = 100;
};

// One open table. Private::tables holds them from the outermost inwards, and the cursor stands in
// the current cell of the last one.
struct TableLevel
{
    QTextTable *table = nullptr;
    int row = 0;
    int column = 0;
    bool cellDone = false; // the next content goes to the next cell
    bool rowDone = false;  // the next content starts a new row
    // Right cell edges in twips from the row definition, kept for the column widths set in
    // closeTable. Left empty for nested tables.
    QList<int> cellx;
    // Cells that continue the cell above or to the left (\clvmrg, \clmrg).
    QList<QPoint> mergedDown;
    // In both lists x is the column and y the row of the continuing cell, not of the cell it
    // joins.
    QList<QPoint> mergedRight;
};

} // namespace

// Holds the whole reading state and handles the tokens. The document belongs to the caller and is
// not deleted here.
class RtfReader::Private final : public RtfTokenizer::Handler
{
public:
    // New content goes behind what the document already holds. One edit block spans the whole
    // read, so the document is not laid out again for each insertion and the read undoes as one
    // step.
    explicit Private(QTextDocument *document)
        : document(document), cursor(document), tokenizer(*this)
    {
        cursor.movePosition(QTextCursor::End);
        cursor.beginEditBlock();
    }
    // Closes the edit block when reading was abandoned or the input rejected; an edit block left
    // open would hold back the document's updates.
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
    // The first bytes, up to the length of the signature, kept until it is complete.
    QByteArray head;
    bool rejected = false;
    bool finished = false;
    bool editing = true; // the cursor's edit block is open

private:
    State &top() { return stack.back(); }
    // True before the first opening brace and after the document's last closing one. The handlers
    // return on it first, since top() needs a state on the stack.
    bool ignoring() const { return done || stack.empty(); }

    void decodeBytes(QByteArrayView bytes);
    void appendChars(QStringView chars);
    void appendChar(char16_t c) { appendChars(QStringView(&c, 1)); }
    void flushDoubleBytes();
    void flushText();
    void ensureFormat();
    QTextCharFormat buildCharFormat() const;
    QTextBlockFormat buildBlockFormat() const;
    int currentCodepage() const;
    int paragraphLevel() const;

    void endParagraph();
    void insertPendingBlock();
    void prepareContent(int level);
    void openTable();
    void closeTable();
    void mergeCells(const TableLevel &level);
    void endCell(int level);
    void endRow(int level);

    void normalWord(Word word, bool hasParameter, int parameter);
    void fontTableText(QByteArrayView bytes);
    void finishFontEntry();
    void colorTableText(QByteArrayView bytes);
    void pictureText(QByteArrayView bytes);
    void finishPicture();
    void startFieldResult();

    std::vector<State> stack;
    int overflowDepth = 0; // groups beyond maxGroupDepth, counted but not kept
    bool done = false;     // the closing brace of the document was read
    // Set by \* and taken by the control word right after it; a brace or text in between clears
    // it.
    bool starPending = false;
    int ucSkip = 0;

    int ansiCodepage = 1252;
    int defaultFont = -1;
    QHash<int, FontEntry> fonts;
    int fontEntry = 0;
    // False until the font table names a number with \f, and for new numbers once maxFonts is
    // reached; text and character set are then ignored.
    bool fontEntryValid = false;
    QByteArray fontName;
    // An invalid QColor marks an entry without components, which stands for the automatic colour.
    QList<QColor> colors;
    int red = 0, green = 0, blue = 0;
    bool colorSet = false;

    // Characters not yet in the document. They share pendingFormat, so the run must be flushed
    // before that format changes or the cursor moves.
    QString pending;
    QTextCharFormat pendingFormat;
    // Format words just raise this flag, so a long row of them costs one format build when text
    // follows.
    bool formatDirty = true;
    // The code page of the text, worked out again when the font may have changed.
    bool codepageDirty = true;
    int codepage = 1252;
    bool wingdings = false;
    // Null for symbol fonts and double-byte code pages, which decodeBytes handles apart.
    const RtfCodepage::Table *codepageTable = nullptr;
    bool blockPending = false;
    // A character format despite its name: the one in force at the paragraph mark, given to the
    // next block when that is made.
    QTextCharFormat pendingBlockFormat;
    // Bytes in a double-byte code page are held here, because the two bytes of one character may
    // arrive as separate \'xx tokens.
    QByteArray doubleBytes;
    int doubleBytesCodepage = 0;

    std::vector<QString> fields; // instruction text of each open field
    Picture picture;
    int pictureCount = 0;
    int footnoteCount = 0;

    std::vector<TableLevel> tables;
    // The row definition read last, from \trowd to the next \trowd. An outermost table copies the
    // edges when it opens.
    QList<int> rowCellx;
    QList<uint8_t> rowCellMerge; // per cell of the row: 1 merged with the cell above, 2 with the left one
    uint8_t nextCellMerge = 0;
    bool rowBorders = false;
    bool borderSidePending = false;
};

// ---- tokens ---------------------------------------------------------------

void RtfReader::Private::groupStart()
{
    if (done)
        return;
    // Held bytes belong to the group still on top, so they are decoded before a new state covers
    // it.
    flushDoubleBytes();
    starPending = false;
    ucSkip = 0;
    if (stack.empty()) {
        stack.emplace_back();
        return;
    }
    // Groups past the cap share the deepest kept state and are merely counted. With 500 states on
    // the stack the next brace makes overflowDepth 1, and the matching closing brace takes it back
    // to 0 without a pop.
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
    // Decoded while the closing group is still on top, as the characters need its font and
    // destination.
    flushDoubleBytes();
    starPending = false;
    ucSkip = 0;
    if (overflowDepth > 0) {
        --overflowDepth;
        return;
    }
    State &s = top();
    // Finishes a name that was not ended by ';' before its group closed.
    if (s.dest == Dest::FontTable && !fontName.isEmpty())
        finishFontEntry();
    if (s.pictureOwner)
        finishPicture();
    if (s.fieldOwner && !fields.empty())
        fields.pop_back();
    // The document is ended before the pop, since the format of its last paragraph is read from
    // the state still on the stack.
    if (stack.size() == 1) {
        endDocument();
        done = true; // anything after the document's closing brace is ignored
    }
    stack.pop_back();
    // The outer group's formatting and font are in force again and must be worked out anew.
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
    // A backslash before a line break means the same as \par.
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
    // A \'xx is one fallback character, however many source characters it takes.
    if (ucSkip > 0) {
        --ucSkip;
        return;
    }
    const char c = char(byte);
    // A byte given as \'3b joins the font name, while a plain ';' in fontTableText ends it. Colour
    // and picture data have no use for such bytes.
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
    // Checked before the append, so the cap holds for one large block too. tooBig stays set, or
    // later bytes would begin new data without the image's start.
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
    // The held bytes were read under the present font and format, so they go out before this word
    // can change either.
    flushDoubleBytes();
    const bool starred = starPending;
    starPending = false;
    State &s = top();
    const Word word = lookup(name);
    // Tested ahead of the two skip rules below: its group starts out skipped, and the word comes
    // with a \* that would skip it again.
    if (word == Word::Ud) {
        s.dest = s.outerDest;
        return;
    }
    if (s.dest == Dest::Skip)
        return;
    // An ignorable destination we do not read is skipped whole.
    if (starred && word != Word::ReadableStarred && word != Word::FieldInstruction
        && word != Word::Picture) {
        s.dest = Dest::Skip;
        return;
    }
    // A missing parameter reads as 0. normalWord also gets hasParameter, because a bare \b means
    // on and \b0 means off.
    const int p = hasParameter ? parameter : 0;

    // These words act in whatever destination the group has, once Skip is ruled out; the second
    // switch handles those whose meaning depends on it.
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
        // Past the cap the field gets no entry: its instruction is dropped and its result shows as
        // plain text without a link.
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
            // A new \f also ends the entry before it. The name must be stored before fontEntry
            // changes, or it would go to the new number.
            if (!fontName.isEmpty())
                finishFontEntry();
            // A number already known may be defined again even when the table is full.
            fontEntryValid = fonts.contains(p) || fonts.size() < maxFonts;
            fontEntry = p;
            if (fontEntryValid)
                fonts[p] = FontEntry();
        } else if (word == Word::FontCharset && fontEntryValid) {
            // \cpg takes precedence over \fcharset in either order: the character set fills in a
            // code page only where none is set, while \cpg overwrites it.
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
            // Keeps an explicit black, \red0\green0\blue0, apart from an empty entry.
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
    // \b and \b1 switch on, \b0 switches off.
    const bool on = !hasParameter || p != 0;
    // Cases that change the character format end in break and reach the dirty flags at the bottom.
    // The others return, because they set their own flags or leave the format alone.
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

    // Page and section breaks have no layout of their own here and just end the paragraph.
    case Word::Par:
    case Word::Page:
    case Word::Sect: endParagraph(); return;
    // The Unicode line separator breaks the line inside a block, so the paragraph's format and
    // spacing stay in one piece.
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
    // Numbers run in reading order. Footnote bodies are skipped groups, so the \chftn inside them
    // does not count again.
    case Word::Chftn: appendChars(QString::number(++footnoteCount)); return;

    case Word::Plain: {
        // The link comes from the field, not from the formatting, so \plain must not end it.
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
    // Zero, negative and missing sizes fall back to 12 points.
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

    // Also clears the tab stops and table membership. Character formatting is kept, so no dirty
    // flag is needed.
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
        // \tqr\tx2880 gives a right-aligned stop at 2880 / 15 = 192 pixels. The type is reset
        // below even when the stop is not kept, so it cannot reach a later one.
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

    case Word::Trowd:
        rowCellx.clear();
        rowCellMerge.clear();
        nextCellMerge = 0;
        rowBorders = false;
        borderSidePending = false;
        return;
    case Word::Cellx:
        // Both lists grow together, so an index into one fits the other. Cell properties precede
        // their \cellx, which is why the merge mark waits in nextCellMerge and is cleared here.
        if (rowCellx.size() < maxTableColumns) {
            rowCellx.append(p);
            rowCellMerge.append(nextCellMerge);
        }
        nextCellMerge = 0;
        return;
    case Word::VerticalMergeNext: nextCellMerge = 1; return;
    case Word::HorizontalMergeNext: nextCellMerge = 2; return;
    case Word::BorderSide: borderSidePending = true; return;
    case Word::BorderNone: borderSidePending = false; return;
    case Word::BorderStyle:
        // A style counts when a table side came just before it, as in \clbrdrt\brdrs; on its own
        // it may belong to a paragraph border.
        if (borderSidePending)
            rowBorders = true;
        borderSidePending = false;
        return;
    // \cell implies a table even when the paragraph lacks \intbl, so the level is raised to 1, and
    // for \nestcell to 2.
    case Word::Cell: endCell(std::max(paragraphLevel(), 1)); return;
    case Word::NestCell: endCell(std::max(paragraphLevel(), 2)); return;
    case Word::Row: endRow(1); return;
    case Word::NestRow: endRow(std::max(paragraphLevel(), 2)); return;
    default: return;
    }
    formatDirty = true;
    codepageDirty = true;
}

void RtfReader::Private::startFieldResult()
{
    // Runs in the result group, after the instruction group has closed and its text is complete.
    // The link is stored in this group's state and so ends with it.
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
        // A quote ends the argument before it and flips the mode. Inside quotes, spaces are kept
        // and an empty argument counts; outside, spaces separate and empty ones are dropped.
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
    // Takes the last argument when no space or closing quote follows it.
    if (!current.isEmpty())
        args.append(current);
    QString url;
    QString bookmark;
    // From HYPERLINK "a.htm" \l "p2" the arguments are a.htm, \l and p2. The first becomes the
    // url, \l takes p2 as the bookmark, and the result is a.htm#p2. With \l alone the link is #p2.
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

// The run's font, or the default font when none is set, decides. If that font is unknown or names
// no code page, the document's own applies.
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
    // The lookup is kept until a font, group or code page word raises the flag, so plain text does
    // not search the font table for each piece.
    if (codepageDirty) {
        codepageDirty = false;
        codepage = currentCodepage();
        const int index = s.ch.font >= 0 ? s.ch.font : defaultFont;
        wingdings = fonts.value(index).wingdings;
        codepageTable = codepage == RtfCodepage::symbol || RtfCodepage::isDoubleByte(codepage)
                            ? nullptr
                            : &RtfCodepage::table(codepage);
    }
    // Just collects; flushDoubleBytes decodes once a brace, a control word or another code page
    // shows that the run is over.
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
        // Must come before the append, as it may flush the older text under its old format. A run
        // that is not empty already has its place, so tables and blocks are looked at only when
        // one starts.
        ensureFormat();
        if (pending.isEmpty())
            prepareContent(paragraphLevel());
        target = &pending;
    }
    if (codepageTable) {
        const char16_t *table = codepageTable->chars.data();
        for (const char b : bytes) {
            const uint8_t u = uint8_t(b);
            // Other control bytes are dropped, since line breaks in the RTF source are not part of
            // the text.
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
    // The instruction goes through appendChars, which checks the field index and the length cap.
    if (target == &fieldChars)
        appendChars(fieldChars);
}

// Decodes in the code page the bytes were collected for. appendChars files the result under the
// state now on top, so this must run before a state is pushed, popped or changed.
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
    // Comparing the built formats keeps a run whole when words cancel out, as \b\b0 does. On a
    // real change the old text is inserted before pendingFormat is replaced.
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
    // Odd values give half sizes: \fs23 is 11.5 points.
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
    // Index 0 is commonly an empty entry, so \cf0 finds an invalid colour and leaves the text in
    // the default one.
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
    // Binds to a temporary copy in both cases; the reference keeps it alive to the end of the
    // function.
    const ParaProps &para = stack.empty() ? ParaProps() : stack.back().para;
    QTextBlockFormat f;
    f.setAlignment(para.alignment);
    f.setLeftMargin(qreal(para.left) / twipsPerPixel);
    f.setRightMargin(qreal(para.right) / twipsPerPixel);
    f.setTextIndent(qreal(para.first) / twipsPerPixel);
    f.setTopMargin(qreal(para.before) / twipsPerPixel);
    f.setBottomMargin(qreal(para.after) / twipsPerPixel);
    // \sl360\slmult1 gives 360 * 100 / 240 = 150 percent, \sl300 at least 20 pixels and \sl-240
    // exactly 16. The negation is done in 64 bits because the smallest int has no positive
    // counterpart.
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
    // RTF measures tab stops from the page margin, Qt from where the line
    // starts, which is the left indent (plus the first-line indent on the first line).
    QList<QTextOption::Tab> tabs;
    // With \li720\tx1440 the stop moves from 96 to 96 - 48 = 48 pixels. Stops at or left of the
    // indent are dropped, as the text starts beyond them.
    for (QTextOption::Tab tab : para.tabs) {
        tab.position -= qreal(para.left) / twipsPerPixel;
        if (tab.position > 0)
            tabs.append(tab);
    }
    // A hanging indent is a tab stop too: a list label and its tab end there.
    if (para.first < 0 && para.left > 0) {
        // With \fi-360\li720 the first line starts 24 pixels left of the indent, so a stop at 24
        // leads back to it. It is inserted before the first stop at or beyond that place, unless
        // one stands exactly there.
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

// 0 outside tables, otherwise at least 1, so \intbl together with \itap0 still means the outermost
// table.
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
    // Brings pendingFormat up to date for the next block. prepareContent then runs even without
    // text, so that an empty paragraph gets its own block: "a\par\par b" gives a, an empty line
    // and b.
    ensureFormat();
    prepareContent(paragraphLevel());
    flushText();
    cursor.setBlockFormat(buildBlockFormat());
    blockPending = true;
    pendingBlockFormat = pendingFormat;
}

void RtfReader::Private::insertPendingBlock()
{
    if (!blockPending)
        return;
    blockPending = false;
    // The new block borrows the format of the one before it until its own paragraph mark sets the
    // right one.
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
    // The common case: the cursor already stands where the text belongs.
    if (int(tables.size()) == level && !moves && !blockPending)
        return;
    // Text still pending belongs to the old place and goes in before the cursor moves.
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
        // The end of a row outranks the end of its last cell: content goes to the first cell of a
        // new row.
        if (t.rowDone) {
            t.table->appendRows(1);
            ++t.row;
            t.column = 0;
            cursor = t.table->cellAt(t.row, 0).firstCursorPosition();
        } else if (t.cellDone) {
            // The first row widens the table as its cells come. For three cells the table starts
            // as 1 by 1 and grows twice; the third \cell sets a flag, and \row replaces it, so no
            // fourth column appears.
            if (t.column + 1 >= t.table->columns() && t.table->columns() < maxTableColumns)
                t.table->appendColumns(1);
            if (t.column + 1 < t.table->columns()) {
                ++t.column;
                cursor = t.table->cellAt(t.row, t.column).firstCursorPosition();
            }
        }
        t.rowDone = t.cellDone = false;
    }
    // A jump of several levels opens the tables inside one another, each in the first cell of the
    // one before.
    while (int(tables.size()) < level)
        openTable();
}

void RtfReader::Private::openTable()
{
    QTextTableFormat format;
    format.setCellPadding(3);
    format.setCellSpacing(0);
    format.setBorderCollapse(true);
    format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    // Borderless only for an outermost table whose row definition lists cells but no border.
    // Nested tables and those without a definition get a line, as nothing is known about their
    // borders.
    format.setBorder(tables.empty() && !rowBorders && !rowCellx.isEmpty() ? 0 : 1);
    TableLevel level;
    // Also moves the cursor into the first cell, where the content or the next nested table goes.
    level.table = cursor.insertTable(1, 1, format);
    level.cellx = tables.empty() ? rowCellx : QList<int>();
    tables.push_back(level);
}

void RtfReader::Private::closeTable()
{
    TableLevel level = tables.back();
    tables.pop_back();
    QTextTable *table = level.table;
    // Widths are set only when the definition fits the columns that really came.
    // \cellx1500\cellx4500 gives 100 and 200 pixels.
    if (level.cellx.size() == table->columns()) {
        QList<QTextLength> widths;
        int previous = 0;
        for (const int x : std::as_const(level.cellx)) {
            // Edges must grow from left to right. A single one that does not discards all widths,
            // and the layout chooses them.
            if (x <= previous) {
                widths.clear();
                break;
            }
            widths.append(QTextLength(QTextLength::FixedLength, qreal(x - previous) / twipsPerPixel));
            previous = x;
        }
        if (!widths.isEmpty()) {
            QTextTableFormat format = table->format();
            format.setColumnWidthConstraints(widths);
            table->setFormat(format);
        }
    }
    // Merging waits until the table is complete, so that cellAt works on a plain grid while cells
    // arrive.
    mergeCells(level);
    // Puts the cursor right behind the table, in the enclosing cell or in the document itself.
    cursor.setPosition(table->lastPosition() + 1);
}

void RtfReader::Private::mergeCells(const TableLevel &level)
{
    QTextTable *table = level.table;
    // Runs of continuing cells join the cell where the run starts; the
    // continuing cells are empty, so no text moves.
    const auto mergeRuns = [&](QList<QPoint> cells, bool down) {
        // Sorted by column and then row for downward merges, and the other way round for sideways
        // ones, so the cells of a run become neighbours in the list.
        std::sort(cells.begin(), cells.end(), [&](QPoint a, QPoint b) {
            return down ? std::pair(a.x(), a.y()) < std::pair(b.x(), b.y())
                        : std::pair(a.y(), a.x()) < std::pair(b.y(), b.x());
        });
        for (qsizetype i = 0; i < cells.size();) {
            const QPoint first = cells.at(i);
            qsizetype j = i + 1;
            while (j < cells.size()
                   && cells.at(j) == first + (down ? QPoint(0, int(j - i)) : QPoint(int(j - i), 0)))
                ++j;
            // Counts the starting cell too. Downward marks at (2,1) and (2,2) form a run of two,
            // so the span is 3 and the merge starts at row 0 of column 2.
            const int span = int(j - i) + 1;
            if (down)
                table->mergeCells(first.y() - 1, first.x(), span, 1);
            else
                table->mergeCells(first.y(), first.x() - 1, 1, span);
            i = j;
        }
    };
    mergeRuns(level.mergedRight, false);
    mergeRuns(level.mergedDown, true);
}

void RtfReader::Private::endCell(int level)
{
    ensureFormat();
    // Runs for an empty cell as well; without it two \cell in a row would count as one.
    prepareContent(level);
    flushText();
    // \cell also ends the last paragraph of the cell, which takes its format here.
    cursor.setBlockFormat(buildBlockFormat());
    if (tables.empty())
        return;
    TableLevel &t = tables.back();
    t.cellDone = true;
    // The row definition in force describes the cells of the outermost table.
    if (tables.size() == 1 && t.column < rowCellMerge.size()) {
        // Cells in the first row or column have nothing to continue. Leaving them out also keeps
        // the start computed in mergeCells from falling to -1.
        if (rowCellMerge.at(t.column) == 1 && t.row > 0)
            t.mergedDown.append(QPoint(t.column, t.row));
        else if (rowCellMerge.at(t.column) == 2 && t.column > 0)
            t.mergedRight.append(QPoint(t.column, t.row));
    }
}

void RtfReader::Private::endRow(int level)
{
    level = std::min(level, maxTableDepth);
    // A row end without an open table at that level is ignored.
    if (int(tables.size()) < level)
        return;
    flushText();
    insertPendingBlock();
    while (int(tables.size()) > level)
        closeTable();
    tables.back().rowDone = true;
    tables.back().cellDone = false;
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
    // Clears the name first, so that one refused here does not run into the next entry.
    const QByteArray name = std::exchange(fontName, QByteArray()).trimmed();
    if (!fontEntryValid || name.isEmpty())
        return;
    const auto it = fonts.find(fontEntry);
    // The first name given to an entry stays; further text for it is ignored.
    if (it == fonts.end() || !it->family.isEmpty())
        return;
    // The name is in the font's own code page, known by now because decoding waited for the end of
    // the entry. A symbol font's page has no letters for a name, so Latin-1 is used.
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
        // For ";\red255\green0\blue0;" the first ';' adds an invalid colour as index 0 and the
        // second adds red as index 1. Empty entries must be stored too, or later indexes would
        // shift.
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
        // The digits 8 and 9 give 8 * 16 + 9 = 137, the byte 0x89. Spaces and line breaks between
        // digits were passed over above.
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
    // Leaves an empty picture behind, so nothing carries over to the next one.
    Picture pict = std::exchange(picture, Picture());
    if (pict.tooBig || pict.data.isEmpty() || (pict.type != Picture::Png && pict.type != Picture::Jpeg))
        return;
    // The picture's own group has the Picture destination, so the group around it tells whether
    // the place is shown.
    if (stack.size() < 2 || stack[stack.size() - 2].dest != Dest::Normal || top().ch.hidden)
        return;
    QImage image;
    if (!image.loadFromData(pict.data, pict.type == Picture::Png ? "PNG" : "JPEG") || image.isNull())
        return;
    // The name links the image format to the resource in the document; the counter keeps names
    // within one read apart.
    const QString name = QStringLiteral("rtf-picture-%1").arg(++pictureCount);
    document->addResource(QTextDocument::ImageResource, QUrl(name), image);
    QTextImageFormat format;
    format.setName(name);
    // A goal of 2880 twips at 50 percent gives 192 * 50 / 100 = 96 pixels. Scales of 0 or less, or
    // above 10000, are ignored.
    const auto scaled = [](int goal, int scale, int natural) {
        const qreal size = goal > 0 ? qreal(goal) / twipsPerPixel : natural;
        return scale > 0 && scale <= 10000 ? size * scale / 100 : size;
    };
    format.setWidth(scaled(pict.widthGoal, pict.scaleX, image.width()));
    format.setHeight(scaled(pict.heightGoal, pict.scaleY, image.height()));
    // The picture takes its place as text would. prepareContent may return without flushing, so
    // the explicit flush puts earlier text ahead of the picture.
    ensureFormat();
    prepareContent(paragraphLevel());
    flushText();
    cursor.insertImage(format);
}

void RtfReader::Private::endDocument()
{
    flushDoubleBytes();
    flushText();
    // A last paragraph without a mark gets its format here. If a block is still waiting, the
    // paragraph was already formatted, and the block is not made.
    if (!blockPending)
        cursor.setBlockFormat(buildBlockFormat());
    while (!tables.empty())
        closeTable(); // merges its cells and sets its column widths
    if (editing)
        cursor.endEditBlock();
    editing = false;
}

void RtfReader::Private::finishDocument()
{
    // When the closing brace was read, groupEnd has already ended the document and nothing more is
    // done.
    tokenizer.finish();
    // A truncated file ends here, with what was read.
    if (!stack.empty() && !done)
        endDocument();
}

// ---- public interface -------------------------------------------------------

RtfReader::RtfReader(QTextDocument *document) : d(std::make_unique<Private>(document)) {}

// Defined here because destroying the private object needs its complete type.
RtfReader::~RtfReader() = default;

// Returns false once the input has proved not to be RTF, and keeps doing so. Pieces that come
// after finish are ignored.
bool RtfReader::addData(QByteArrayView piece)
{
    if (d->rejected || d->finished)
        return !d->rejected;
    static constexpr QByteArrayView signature("{\\rtf");
    // The signature may be cut anywhere. From "{\r" and then "tf1" the head takes three bytes and
    // then two; the full head goes to the tokenizer first, and the remaining "1" follows.
    if (d->head.size() < signature.size()) {
        const qsizetype n = std::min(piece.size(), signature.size() - d->head.size());
        d->head += piece.first(n);
        piece = piece.sliced(n);
        // Fails at the first wrong byte, before the tokenizer has received anything.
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
    // Input that ended within the five bytes of the signature is not RTF either.
    if (d->rejected || d->head.size() < 5)
        return false;
    // A second call does no work and gives the same answer.
    if (!d->finished) {
        d->finished = true;
        d->finishDocument();
    }
    return true;
}
