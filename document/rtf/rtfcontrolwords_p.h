#pragma once

#include <QByteArrayView>

#include <cstdint>

// The control words the reader acts on, by what they do. Several names may
// share one word ("ul", "ulwave" and the other underlines are Underline).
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

// The words that describe a row, its cells and their borders.
constexpr bool isRowDefinition(Word word)
{
    return word >= Word::Trowd && word <= Word::BorderColor;
}

// The word a control word's name stands for; Unknown for any other name.
//   "b" => Bold, "ulwave" => Underline, "stylesheet" => SkipDestination
Word lookUpWord(QByteArrayView name);

} // namespace Rtf
