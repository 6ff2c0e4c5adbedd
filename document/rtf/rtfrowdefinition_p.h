#pragma once

#include "document/rtf/rtfcontrolwords_p.h"
#include "document/rtf/rtfstate_p.h"

#include <QList>
#include <QTextFrameFormat>

#include <array>
#include <cstdint>

// Row definitions: \trowd starts one, the cell words before each \cellxN
// describe that cell (N is its right edge), and border words describe the
// side named last.
//   \trowd\trleft-100\clvmgf\clcbpat2\cellx3000\clbrdrt\brdrs\cellx6000
namespace Rtf {

constexpr int maxTableColumns = 64;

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
    QList<CellDef> cells; // at most maxTableColumns
    int left = 0; // twips, the row's left edge (\trleft)
    std::array<BorderSide, 6> sides;
    CellDef next;          // the cell being described, added by \cellx
    int borderTarget = -1; // the side the border words describe: 0-5 the row's, 6-9 the next cell's
};

// Applies a word of kind WordKind::RowDefinition to def.
void applyRowWord(RowDef &def, Word word, int parameter);

} // namespace Rtf
