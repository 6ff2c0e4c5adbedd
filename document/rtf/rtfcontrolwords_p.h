#pragma once

#include <QByteArrayView>

#include <cstdint>

// The control words the reader acts on, by what they do. Several names may
// share one word ("ul", "ulwave" and the other underlines are Underline), and
// each word has one kind, which says who acts on it; the order of the words
// below means nothing.
namespace Rtf {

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
    // row definitions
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

// Who acts on a word.
enum class WordKind : uint8_t {
    Unknown,
    Destination,     // where the group's text goes: \fonttbl, \field, \pict, skipped groups
    Unicode,         // \uN and \ucN, in any destination
    Document,        // the document's code page and default font
    FontTable,       // a font entry's character set or code page
    ColorTable,      // a colour's components
    Character,       // puts a character or a paragraph mark in the text
    CharacterFormat, // changes the character properties of the group
    ParagraphFormat, // changes the paragraph properties of the group
    TableEnd,        // ends a cell or a row
    RowDefinition,   // describes a row, its cells and their borders
    Picture,         // a picture's kind and size
};

struct WordInfo
{
    Word word = Word::Unknown;
    WordKind kind = WordKind::Unknown;
};

// The word a control word's name stands for and its kind; Unknown for any other name.
//   "b" => Bold, CharacterFormat; "ulwave" => Underline, CharacterFormat;
//   "stylesheet" => SkipDestination, Destination; "cellx" => Cellx, RowDefinition
WordInfo lookUpWord(QByteArrayView name);

} // namespace Rtf
