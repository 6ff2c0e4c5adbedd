/*
 * Works out window corners by integer arithmetic alone, leaving the moving to the caller.
 */
#include "ui/windowplacement.h"

#include <algorithm>

namespace WindowPlacement {

QPoint centred(const QRect &area, const QSize &outer, Height height)
{
    const int down = height == Height::Middle ? 2 : 3;
    return {area.x() + (area.width() - outer.width()) / 2,
            area.y() + (area.height() - outer.height()) / down};
}

QPoint keptInside(QPoint topLeft, const QSize &outer, const QRect &area)
{
    // QRect's right() is left + width - 1, hence the + 1. std::max keeps the upper bound from
    // falling below the lower, which std::clamp requires.
    return {std::clamp(topLeft.x(), area.left(), std::max(area.left(), area.right() + 1 - outer.width())),
            std::clamp(topLeft.y(), area.top(), std::max(area.top(), area.bottom() + 1 - outer.height()))};
}

} // namespace WindowPlacement
