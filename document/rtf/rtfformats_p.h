#pragma once

#include "document/rtf/rtfcontrolwords_p.h"
#include "document/rtf/rtfheightestimate_p.h"
#include "document/rtf/rtfstate_p.h"

#include <QColor>
#include <QTextBlockFormat>
#include <QTextCharFormat>

// Character and paragraph formats: the words that set them, and the Qt
// formats they become. Pure functions of their arguments.
namespace Rtf {

class ColorTable;
class FontTable;

// Applies a character-format word (\b, \b0, \fs24, \cf2, \plain, ...) to ch.
// False when the word sets no character format. parameter is 0 when absent.
//   (Bold, no parameter) => bold; (Bold, 0) => not bold
bool applyCharacterWord(CharProps &ch, Word word, bool hasParameter, int parameter);

// Applies a paragraph-format word (\pard, \qc, \li720, \tx, \intbl, ...) to para.
// False when the word sets no paragraph format.
bool applyParagraphWord(ParaProps &para, Word word, bool hasParameter, int parameter);

// The format of text written with ch.
QTextCharFormat charFormat(const CharProps &ch, const FontTable &fonts, const ColorTable &colors);

// The format of a paragraph with para: lengths in pixels, tab stops counted
// from where the line starts.
QTextBlockFormat blockFormat(const ParaProps &para, const ColorTable &colors);

// The vertical spacing of a paragraph with para, in pixels, as blockFormat() sets it.
//   \sb240\sa120\sl-360 => before 16, after 8, exactly 24 a line
ParagraphSpacing paragraphSpacing(const ParaProps &para);

// The colour a fill shows; invalid for none.
//   back white, fore red, 2500 (a quarter) => (255, 191, 191)
QColor shadingColor(const Shading &shading, const ColorTable &colors);

} // namespace Rtf
