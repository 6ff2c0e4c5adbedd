#pragma once

#include "common/linelist.h"

#include <QByteArray>
#include <QDateTime>
#include <QFont>
#include <QStringView>

#include <optional>

// The view's remembered font: font.dat holds its face name (line 1) and its size
// in points (line 2); later lines are kept as they are.
//
// Heights follow the Windows convention: negative for a character height (the
// usual case), positive for a cell height, 0 for the face's default. A QFont
// holds a negative height h as pixel size -h. Qt has no cell height and no
// "default" pixel size, so a positive height is taken as that many pixels and a
// height of 0 leaves the size as it was. Pixel sizes are capped at
// maxPixelSize, far beyond any readable text, so that a wild size in font.dat
// cannot make the layout run out of range.
namespace FontSettings {

constexpr int maxNameLength = 31;
constexpr int maxPixelSize = 4096;

// number * numerator / denominator in 64 bits, to the nearest whole number with
// halves away from zero; -1 when the denominator is 0 or the result does not
// fit in 32 bits (the classic rounding helper behaves so).
int mulDiv(int number, int numerator, int denominator);

// Points and heights through the screen's logical pixels per inch:
//   size = -height * 72 / ppi, height = -(size * ppi / 72), each rounded.
//   At 96 ppi: 8 <-> -11, 10 <-> -13, 12 <-> -16, -1 <-> 1.
// A height beyond maxPixelSize either way is clamped to it, keeping its sign.
int sizeFromHeight(int height, int ppi);
int heightFromSize(int size, int ppi);

// The logical pixels per inch of the primary screen (96 without a screen).
int screenPpi();

int height(const QFont &font, int ppi);
void setHeight(QFont &font, int height);
int size(const QFont &font, int ppi);
void setSize(QFont &font, int size, int ppi);

// The face name as Windows-1251 bytes; a character without a byte becomes '?'.
QByteArray name(const QFont &font);
// A name longer than 31 characters is cut to its first 31; an empty name is
// ignored and the font keeps its face.
void setName(QFont &font, const QByteArray &cp1251Name);
void setName(QFont &font, QStringView name);

} // namespace FontSettings

// font.dat and the lines read from it at start, so that closing writes back
// every line it had, with the first two replaced.
//
// Only the first two lines matter, so only they are read, each kept up to
// maxLineLength bytes (the name uses 31 of them, a size a dozen); what follows
// them stays on the disk. Closing writes the file only when those two lines
// change, and then copies the rest from the file as it is, byte for byte
// (unless the file changed meanwhile: then the rest is what another writer
// left, and only the two lines are written).
class FontFile
{
public:
    static constexpr qsizetype maxLineLength = 4096;

    explicit FontFile(QByteArray path = "font.dat") : m_path(std::move(path)) {}

    // The start-up step, in three parts; the caller applies each font as soon
    // as it has it, so that a failing later part leaves the earlier applied:
    //   load() removes what a closing that died left beside font.dat, then
    //   reads the file; throws "Cannot open file %s";
    //   withName() is the font named by line 1; throws "List index out of bounds (0)";
    //   withSize() is the font sized by line 2, in points; throws "List index out
    //   of bounds (1)" or "'%s' is not a valid integer value".
    void load();
    QFont withName(QFont font) const;
    QFont withSize(QFont font, int ppi);

    // The closing step: line 1 becomes the font's name, line 2 its size in
    // points as a decimal number (appended when the file had fewer lines), then
    // the lines are saved when they changed (or the file is no longer the one
    // read). Throws Failure: "Cannot create file %s" (also for a read-only
    // file whose lines did not change), "Stream write error".
    // A QFont has no cell height and no "the face's default height", so a
    // negative size or size 0 (a positive height, or 0) gives a font that
    // keeps its pixels or takes that many; the file's own height is
    // remembered with the font it made, and while the font is unchanged at
    // closing, its size is written back as it was.
    void store(const QFont &font, int ppi);

    // The first two lines as read (fewer when the file had fewer).
    const LineList &lines() const { return m_lines; }

private:
    struct FileHeight
    {
        QFont font;
        int height;
    };
    // What was read of the file: its first two lines and what stands after them.
    struct Head
    {
        QByteArray bytes;        // the two lines with their breaks, as on disk
        bool whole = false;      // no line was cut to maxLineLength
        qint64 restStart = 0;    // where the third line starts
        qint64 size = -1;        // the file's size and time when read
        QDateTime modified;
    };

    QByteArray m_path;
    LineList m_lines;
    Head m_head;
    std::optional<FileHeight> m_fileHeight;
};
