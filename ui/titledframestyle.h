#pragma once

#include <QProxyStyle>

class QGroupBox;

// The group box of classic dialogs: the frame's top line runs through the
// middle of the title. Qt's Fusion style draws the title above the line
// instead, a text line lower, where a control placed just below the title (the
// add-dictionary dialog's file edit, 16 pixels down) covers the line. Styles
// that already draw the line through the title are left as they are.
class TitledFrameStyle : public QProxyStyle
{
    Q_OBJECT

public:
    // Gives the box this style over the application's own; the box owns it.
    static void apply(QGroupBox *box);

    QRect subControlRect(ComplexControl control, const QStyleOptionComplex *option,
                         SubControl subControl, const QWidget *widget) const override;

private:
    using QProxyStyle::QProxyStyle;
};
