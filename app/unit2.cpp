/*
 * Builds the about window at a fixed size, with its children placed by pixel coordinates. The
 * constructor makes all of them once, and a click on OK goes through the close slot. The key
 * handler takes Escape out before the dialog base class sees it and passes the other keys on.
 */
#include "unit2.h"

#include "shadowlabel.h"
#include "windowdesign.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

TForm2::TForm2(QWidget *parent)
    : QDialog(parent, fixedDialogFlags)
{
    setObjectName("Form2");
    setWindowTitle(QStringLiteral("О программе"));
    setWindowIcon(QIcon(":/icons/talvir.svg"));
    setModal(false);
    setFixedSize(246, 190);
    move(452, 133);

    setFont(designFont("MS Sans Serif", 11));

    RxLabel1 = new ShadowLabel(QStringLiteral("Тальвир \r\n           версии 1.4"), this);
    RxLabel1->setObjectName("RxLabel1");
    QFont titleFont = designFont("Comic Sans MS", 21);
    titleFont.setBold(true);
    RxLabel1->setFont(titleFont);
    RxLabel1->setTextColor(Qt::cyan);
    RxLabel1->setShadowColor(Qt::black);
    RxLabel1->move(16, 16);
    // Measured after the font is set, since the size hint depends on it.
    RxLabel1->resize(RxLabel1->sizeHint());

    Label1 = new QLabel(QStringLiteral("talvir@example.org"), this);
    Label1->setObjectName("Label1");
    QFont contactFont = designFont("Lucida Console", 11);
    contactFont.setUnderline(true);
    Label1->setFont(contactFont);
    // Without this the label would not paint the Window colour set below.
    Label1->setAutoFillBackground(true);
    QPalette contactPalette = Label1->palette();
    contactPalette.setColor(QPalette::Window, QColor(0xB4, 0xB4, 0xB4)); // the active-border grey
    contactPalette.setColor(QPalette::WindowText, QColor(0x00, 0x00, 0x80)); // navy
    Label1->setPalette(contactPalette);
    Label1->setCursor(Qt::PointingHandCursor);
    Label1->move(72, 96);
    Label1->resize(Label1->sizeHint());

    StaticText2 = new QLabel(QStringLiteral("Словари читать — не перечитать!"), this);
    StaticText2->setObjectName("StaticText2");
    StaticText2->move(40, 120);
    // Never smaller than 162 by 17: a hint of 150 by 15 grows to 162 by 17, one of 180 by 15 to
    // 180 by 17.
    StaticText2->resize(StaticText2->sizeHint().expandedTo(QSize(162, 17)));

    BitBtn1 = new QPushButton(QIcon(":/icons/ok.svg"), QStringLiteral("OK"), this);
    BitBtn1->setObjectName("BitBtn1");
    BitBtn1->setGeometry(72, 160, 105, 25);
    BitBtn1->setDefault(true);
    BitBtn1->setAutoDefault(true);
    BitBtn1->setFocus();
    connect(BitBtn1, &QPushButton::clicked, this, &TForm2::BitBtn1Click);
}

void TForm2::BitBtn1Click()
{
    close();
}

void TForm2::keyPressEvent(QKeyEvent *event)
{
    // Enter presses OK (the default button); Esc does nothing here.
    if (event->key() == Qt::Key_Escape) {
        // QDialog would reject on Escape and hide the window, so the key must not reach it.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
