/*
 * Maps the name of an RTF control word to a word value and the kind it belongs to. The whole
 * vocabulary sits in one hash map, filled on the first lookUpWord() call and only read afterwards.
 * Several names may lead to the same word, and the caller then cannot tell them apart, but a name
 * has one entry and so one kind. Supporting another control word means adding its name to the list
 * of the right kind.
 */
#include "document/rtf/rtfcontrolwords_p.h"

#include <QtGlobal>

#include <initializer_list>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace Rtf {

namespace {

using Names = std::initializer_list<std::pair<const char *, Word>>;

// One list per kind: a word's kind is the list it stands in.
const std::unordered_map<std::string_view, WordInfo> &words()
{
    // The keys are views of string literals, which last as long as the program, so the map can
    // hold them without copying the text.
    static const std::unordered_map<std::string_view, WordInfo> table = [] {
        std::unordered_map<std::string_view, WordInfo> t;
        // For lists where each name is paired with its word. emplace() leaves an existing entry
        // alone, so a name listed twice would keep its first meaning; the assertion reports that
        // in debug builds. Where assertions are compiled out, added has no reader, hence
        // maybe_unused.
        const auto add = [&t](WordKind kind, Names names) {
            for (const auto &[name, word] : names) {
                [[maybe_unused]] const bool added = t.emplace(name, WordInfo{word, kind}).second;
                Q_ASSERT_X(added, name, "a name stands for one word");
            }
        };
        // For lists where many names share one word, with the same check against duplicates.
        const auto addAll = [&t](WordKind kind, Word word, std::initializer_list<const char *> names) {
            for (const char *name : names) {
                [[maybe_unused]] const bool added = t.emplace(name, WordInfo{word, kind}).second;
                Q_ASSERT_X(added, name, "a name stands for one word");
            }
        };

        // Destinations that need to be told apart get a word each. "shppict" is listed here while
        // its counterpart "nonshppict" is among the skipped ones below, so a picture stored in
        // both forms is not taken twice.
        add(WordKind::Destination,
            {{"fonttbl", Word::FontTable}, {"colortbl", Word::ColorTable}, {"field", Word::Field},
             {"fldinst", Word::FieldInstruction}, {"fldrslt", Word::FieldResult}, {"pict", Word::Picture},
             {"upr", Word::Upr}, {"ud", Word::Ud}, {"shppict", Word::ReadableStarred},
             {"nesttableprops", Word::NestTableProps}});
        // Groups whose content is never shown: document properties, styles, list
        // definitions, headers and footers, footnote bodies, annotations, index
        // entries, bookmarks, shapes (their text boxes and drawing fallbacks), the
        // picture fallbacks and the plain fallbacks of nested tables.
        addAll(WordKind::Destination, Word::SkipDestination,
               {"stylesheet", "info", "listtable", "listoverridetable", "revtbl", "rsidtbl", "header",
                "headerl", "headerr", "headerf", "footer", "footerl", "footerr", "footerf", "footnote",
                "annotation", "objdata", "nonshppict", "nonesttables", "pn", "pntxta", "pntxtb", "xe", "tc",
                "txe", "rxe", "bkmkstart", "bkmkend", "atnid", "atnauthor", "atnref", "atrfstart", "atrfend",
                "atntime", "atnicn", "atndate", "do", "shpinst", "shprslt", "sp", "sn", "sv", "template",
                "docvar", "userprops", "filetbl", "pgdsctbl", "listpicture", "themedata",
                "colorschememapping", "latentstyles", "datastore", "xmlnstbl", "mmathPr", "ftnsep",
                "ftnsepc", "ftncn", "aftnsep", "aftnsepc", "aftncn", "fchars", "lchars", "falt", "panose",
                "blipuid", "picprop", "generator", "objclass", "objname", "objtime", "deleted", "fontemb",
                "fontfile", "protusertbl", "wgrffmtfilter", "pgptbl", "keywords", "title", "subject",
                "author", "operator", "comment", "doccomm"});

        add(WordKind::Unicode, {{"uc", Word::Uc}, {"u", Word::U}});

        // \deffN stands in the document's header, ahead of the font table, so it names a font by a
        // number whose entry has not been read yet.
        add(WordKind::Document,
            {{"ansi", Word::Ansi}, {"mac", Word::Mac}, {"pc", Word::Pc}, {"pca", Word::Pca},
             {"ansicpg", Word::AnsiCodepage}, {"deff", Word::DefaultFont}});

        // \f cannot be listed here as well, since emplace() would refuse a second entry for the
        // name; it arrives with the kind CharacterFormat even inside the font table.
        add(WordKind::FontTable, {{"fcharset", Word::FontCharset}, {"cpg", Word::FontCodepage}});
        // These three are the words ColorTable::tableWord() acts on; it ignores any other.
        add(WordKind::ColorTable, {{"red", Word::Red}, {"green", Word::Green}, {"blue", Word::Blue}});

        // Words that put a character or a break into the text at the place where they stand,
        // unlike the format words below, which change how text looks.
        add(WordKind::Character,
            {{"par", Word::Par}, {"line", Word::Line}, {"tab", Word::Tab}, {"page", Word::Page},
             {"sect", Word::Sect}, {"emdash", Word::Emdash}, {"endash", Word::Endash},
             {"lquote", Word::Lquote}, {"rquote", Word::Rquote}, {"ldblquote", Word::Ldblquote},
             {"rdblquote", Word::Rdblquote}, {"bullet", Word::Bullet}, {"enspace", Word::Enspace},
             {"emspace", Word::Emspace}, {"qmspace", Word::Qmspace}, {"chftn", Word::Chftn}});

        // \fN is a character format in the text and starts an entry in the font table.
        add(WordKind::CharacterFormat,
            {{"plain", Word::Plain}, {"b", Word::Bold}, {"i", Word::Italic}, {"ulnone", Word::UnderlineNone},
             {"strike", Word::Strike}, {"striked", Word::Strike}, {"f", Word::Font}, {"fs", Word::FontSize},
             {"cf", Word::Foreground}, {"cb", Word::Background}, {"highlight", Word::Background},
             {"chcbpat", Word::Background}, {"super", Word::Super}, {"sub", Word::Sub},
             {"nosupersub", Word::NoSuperSub}, {"up", Word::Up}, {"dn", Word::Dn}, {"v", Word::Hidden},
             {"caps", Word::Caps}, {"scaps", Word::SmallCaps}});
        // Every kind of underline is shown as an underline.
        addAll(WordKind::CharacterFormat, Word::Underline,
               {"ul", "uld", "uldb", "uldash", "uldashd", "uldashdd", "ulhwave", "ulldash", "ulth", "ulthd",
                "ulthdash", "ulthdashd", "ulthdashdd", "ulthldash", "ululdbwave", "ulw", "ulwave"});

        // Some names are synonyms here: "li" and "lin" give the same word, as do "ri" and "rin",
        // and "qd" is read as "qj".
        add(WordKind::ParagraphFormat,
            {{"pard", Word::Pard}, {"ql", Word::Ql}, {"qr", Word::Qr}, {"qc", Word::Qc}, {"qj", Word::Qj},
             {"qd", Word::Qj}, {"li", Word::Li}, {"lin", Word::Li}, {"ri", Word::Ri}, {"rin", Word::Ri},
             {"fi", Word::Fi}, {"sb", Word::Sb}, {"sa", Word::Sa}, {"sl", Word::Sl}, {"slmult", Word::SlMult},
             {"tx", Word::Tx}, {"tqr", Word::Tqr}, {"tqc", Word::Tqc}, {"tqdec", Word::Tqdec},
             {"rtlpar", Word::RtlPar}, {"ltrpar", Word::LtrPar}, {"intbl", Word::InTable},
             {"itap", Word::Itap}, {"s", Word::Style}, {"contextualspace", Word::ContextualSpace},
             {"cbpat", Word::ShadingBack}, {"cfpat", Word::ShadingFore}, {"shading", Word::Shading}});

        // The nested forms have words of their own, so the end of an inner cell or row is not
        // mistaken for that of the outer table.
        add(WordKind::TableEnd,
            {{"cell", Word::Cell}, {"nestcell", Word::NestCell}, {"row", Word::Row}, {"nestrow", Word::NestRow}});

        // A border takes several words: one names the side and the following ones describe its
        // line, so their order in the file carries meaning. \clbrdrt\brdrs\brdrw10 gives
        // CellBorderTop, BorderSolid and BorderWidth, with the 10 passed separately from the name.
        add(WordKind::RowDefinition,
            {{"trowd", Word::Trowd}, {"trleft", Word::RowLeft}, {"cellx", Word::Cellx},
             {"clvmrg", Word::VerticalMergeNext}, {"clmrg", Word::HorizontalMergeNext},
             {"clcbpat", Word::CellShadingBack}, {"clcfpat", Word::CellShadingFore},
             {"clshdng", Word::CellShading}, {"trbrdrt", Word::RowBorderTop}, {"trbrdrl", Word::RowBorderLeft},
             {"trbrdrb", Word::RowBorderBottom}, {"trbrdrr", Word::RowBorderRight},
             {"trbrdrh", Word::RowBorderInsideH}, {"trbrdrv", Word::RowBorderInsideV},
             {"clbrdrt", Word::CellBorderTop}, {"clbrdrl", Word::CellBorderLeft},
             {"clbrdrb", Word::CellBorderBottom}, {"clbrdrr", Word::CellBorderRight},
             {"brdrnone", Word::BorderNone}, {"brdrnil", Word::BorderNone}, {"brdrtbl", Word::BorderNone},
             {"brdrdot", Word::BorderDotted}, {"brdrdash", Word::BorderDashed},
             {"brdrdashsm", Word::BorderDashed}, {"brdrdb", Word::BorderDouble}, {"brdrw", Word::BorderWidth},
             {"brdrcf", Word::BorderColor}});
        // Paragraph, character and diagonal cell borders are not drawn; their
        // style words must not change a table border read before them.
        addAll(WordKind::RowDefinition, Word::OtherBorderSide,
               {"brdrt", "brdrl", "brdrb", "brdrr", "box", "brdrbtw", "brdrbar", "chbrdr", "cldglu", "cldgll"});
        // Line styles that are not told apart all count as solid. A style left out of these lists
        // would come back as an unknown word, and the border would lose its style.
        addAll(WordKind::RowDefinition, Word::BorderSolid,
               {"brdrs", "brdrth", "brdrsh", "brdrhair", "brdrinset", "brdroutset", "brdrtriple", "brdrdashd",
                "brdrdashdd", "brdrdashdot", "brdrdashdotdot", "brdrwavy", "brdrwavydb", "brdrdashdotstr",
                "brdremboss", "brdrengrave", "brdrframe", "brdrthtnsg", "brdrtnthsg", "brdrtnthtnsg",
                "brdrthtnmg", "brdrtnthmg", "brdrtnthtnmg", "brdrthtnlg", "brdrtnthlg", "brdrtnthtnlg"});

        // The picture's own size (picw, pich) and the size it should be shown at (picwgoal,
        // pichgoal) stay separate words, as a file may give both.
        add(WordKind::Picture,
            {{"pngblip", Word::PngBlip}, {"jpegblip", Word::JpegBlip}, {"picw", Word::PicW},
             {"pich", Word::PicH}, {"picwgoal", Word::PicWGoal}, {"pichgoal", Word::PicHGoal},
             {"picscalex", Word::PicScaleX}, {"picscaley", Word::PicScaleY}});
        // Formats other than PNG and JPEG share one word: the reader learns that the data is
        // neither, but not which format it is.
        addAll(WordKind::Picture, Word::OtherBlip,
               {"emfblip", "wmetafile", "macpict", "dibitmap", "wbitmap", "pmmetafile"});
        return t;
    }();
    return table;
}

} // namespace

WordInfo lookUpWord(QByteArrayView name)
{
    // The match is exact and case-sensitive, so name must come without its backslash and number:
    // "b" is found, "b0" and "B" are not.
    const auto &t = words();
    // Built from pointer and length, so name needs no terminating zero. The view is used only for
    // this search, so the bytes need not outlive the call.
    const auto it = t.find(std::string_view(name.data(), size_t(name.size())));
    // An unknown name is no error: the caller gets a default WordInfo. The result is a copy, so
    // nothing done to it reaches the shared map.
    return it == t.end() ? WordInfo() : it->second;
}

} // namespace Rtf
