#include "document/rtf/rtfrowdefinition_p.h"

#include <algorithm>

namespace Rtf {

void applyRowWord(RowDef &def, Word word, int p)
{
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

} // namespace Rtf
