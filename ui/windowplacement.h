#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

// Where the program puts a window it places itself: the main window at its
// first show, the find dialog, the font dialog, the not-found warning and the
// file dialog of the add-dictionary dialog. Each window measures itself (its
// outer frame, or the size it will show with) and asks here.
namespace WindowPlacement {

// How far down: the middle, or a third of the room left (where the dialogs
// sit, their eye line above the middle).
enum class Height { Middle, UpperThird };

// The top-left corner of a window of size outer across the middle of area and
// down it as height says. C++ division truncates toward zero, also for a
// window larger than the area (-101 / 2 is -50).
//   area 0,0 1000x800, outer 400x200 => 300,300 (Middle), 300,200 (UpperThird)
QPoint centred(const QRect &area, const QSize &outer, Height height = Height::Middle);

// topLeft moved as little as keeps a window of size outer inside area; a
// window larger than area keeps area's left or top edge.
//   area 0,0 1000x800, outer 400x200, topLeft 700,-5 => 600,0
QPoint keptInside(QPoint topLeft, const QSize &outer, const QRect &area);

} // namespace WindowPlacement
