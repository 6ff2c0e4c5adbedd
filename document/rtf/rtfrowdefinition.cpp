/*
 * Builds a table row's definition one control word at a time. Words about a cell collect in the
 * definition's next cell until \cellx gives its right edge, which appends it and starts a blank
 * one. A word naming a side sets the border target, and the style, width and colour words after it
 * fill in that side, so the order of the words matters.
 */
#include "document/rtf/rtfrowdefinition_p.h"

#include <algorithm>

namespace Rtf {

namespace {

// Targets from here up are the cell's sides, shifted by this much: 8 is CellBottom, 8 - 6 = 2.
constexpr int rowSides = 6;

// The border words that follow describe side target (a RowSide, or rowSides +
// a CellSide of the cell being described); a side named again is described afresh.
void describeSide(RowDef &def, int target)
{
    def.borderTarget = target;
    (target < rowSides ? def.sides[target] : def.next.sides[target - rowSides]) = BorderSide();
}

} // namespace

void applyRowWord(RowDef &def, Word word, int p)
{
    CellDef &cell = def.next;
    BorderSide *side = def.borderTarget < 0 ? nullptr
                       : def.borderTarget < rowSides ? &def.sides[def.borderTarget]
                                                     : &cell.sides[def.borderTarget - rowSides];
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
        // Edges are stored even when out of order; placeCells refuses such a row later.
        cell.cellx = p;
        if (def.cells.size() < maxTableColumns)
            def.cells.append(cell);
        // Reset even when the row is full and the cell was dropped, so that its merge flags,
        // shading and borders don't pass to the cell after it.
        cell = CellDef();
        def.borderTarget = -1;
        return;
    case Word::VerticalMergeNext: cell.merge |= mergedDown; return;
    case Word::HorizontalMergeNext: cell.merge |= mergedLeft; return;
    case Word::CellShadingBack: cell.shading.back = p; return;
    case Word::CellShadingFore: cell.shading.fore = p; return;
    case Word::CellShading: cell.shading.percent = p; return;
    case Word::RowBorderTop: describeSide(def, RowTop); return;
    case Word::RowBorderLeft: describeSide(def, RowLeft); return;
    case Word::RowBorderBottom: describeSide(def, RowBottom); return;
    case Word::RowBorderRight: describeSide(def, RowRight); return;
    case Word::RowBorderInsideH: describeSide(def, RowInsideH); return;
    case Word::RowBorderInsideV: describeSide(def, RowInsideV); return;
    case Word::CellBorderTop: describeSide(def, rowSides + CellTop); return;
    case Word::CellBorderLeft: describeSide(def, rowSides + CellLeft); return;
    case Word::CellBorderBottom: describeSide(def, rowSides + CellBottom); return;
    case Word::CellBorderRight: describeSide(def, rowSides + CellRight); return;
    // Clears the target, so that the border words of a side not kept here don't overwrite the side
    // named before.
    case Word::OtherBorderSide: def.borderTarget = -1; return;
    // None is not Unset: a cell side set to None hides the row's default, while an Unset one takes
    // it.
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

} // namespace Rtf
