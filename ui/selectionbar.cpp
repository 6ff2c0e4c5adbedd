/*
 * Turns the mouse on a narrow strip into requests to select lines. The strip knows nothing of the
 * text: a left press sends the pointer's y with extend false, a drag sends further ones with true,
 * and the callback, which must not be empty, does the selecting.
 */
#include "ui/selectionbar.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

// Qt has no arrow pointing right, so the usual arrow is drawn mirrored, with
// its tip at the top right.
QCursor rightArrowCursor()
{
    const int size = 32;
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF arrow[] = {
        {size - 1.5, 1.5},  {size - 1.5, 17.0}, {size - 5.5, 13.0}, {size - 8.5, 20.0},
        {size - 11.0, 19.0}, {size - 8.0, 12.0}, {size - 13.5, 12.0},
    };
    QPainterPath path;
    path.addPolygon(QPolygonF(std::begin(arrow), std::end(arrow)));
    path.closeSubpath();
    painter.fillPath(path, Qt::white);
    painter.setPen(QPen(Qt::black, 1.0));
    painter.drawPath(path);
    painter.end();
    // The hot spot (30, 1) is the pixel that holds the arrow's tip at (30.5, 1.5).
    return QCursor(pixmap, size - 2, 1);
}

} // namespace

SelectionBar::SelectionBar(std::function<void(int, bool)> selectLines, QWidget *parent)
    : QWidget(parent), m_selectLines(std::move(selectLines))
{
    setObjectName(QStringLiteral("selectionBar"));
    setCursor(rightArrowCursor());
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);
}

void SelectionBar::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    m_selectLines(event->position().toPoint().y(), false);
    event->accept();
}

void SelectionBar::mouseMoveEvent(QMouseEvent *event)
{
    // In a move event button() is always NoButton, so the held buttons are asked for. A drag can
    // leave the strip, so y may be negative or beyond its height.
    if (event->buttons() & Qt::LeftButton)
        m_selectLines(event->position().toPoint().y(), true);
    event->accept();
}
