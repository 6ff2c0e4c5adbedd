/*
 * Installs on single group boxes a proxy style that corrects the frame rectangle and passes other
 * sub-controls through.
 */
#include "ui/titledframestyle.h"

#include <QApplication>
#include <QGroupBox>
#include <QStyleFactory>

void TitledFrameStyle::apply(QGroupBox *box)
{
    // A style of the application's kind of its own, which the proxy owns.
    auto *style = new TitledFrameStyle(QStyleFactory::create(QApplication::style()->name()));
    // setStyle() takes no ownership; the parent link deletes the style with its box.
    style->setParent(box);
    box->setStyle(style);
}

QRect TitledFrameStyle::subControlRect(ComplexControl control, const QStyleOptionComplex *option,
                                       SubControl subControl, const QWidget *widget) const
{
    QRect rect = QProxyStyle::subControlRect(control, option, subControl, widget);
    if (control != CC_GroupBox || subControl != SC_GroupBoxFrame)
        return rect;
    const QRect title = QProxyStyle::subControlRect(control, option, SC_GroupBoxLabel, widget);
    // With a title from y 0 to 15, a frame top of 16 moves up to 7; the bottom stays.
    if (!title.isEmpty() && rect.top() > title.center().y())
        rect.setTop(title.center().y());
    return rect;
}
