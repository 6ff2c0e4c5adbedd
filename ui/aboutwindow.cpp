/*
 * Builds a fixed-size window of absolutely placed children: a shadowed title with the version, a
 * contact line, a motto and an OK button. The whole window is laid out in the constructor, and the
 * button's click goes straight to close().
 */
#include "ui/aboutwindow.h"

#include "ui/shadowlabel.h"
#include "ui/windowdesign.h"

#include "talvirversion.h"

#include <QLabel>
#include <QPushButton>

AboutWindow::AboutWindow(QWidget *parent)
    : EscapeProofDialog(parent, fixedDialogFlags)
{
    setObjectName("aboutWindow");
    setWindowTitle(QStringLiteral("О программе"));
    setModal(false);
    setFixedSize(246, 190);
    move(452, 133);

    // Set before the children are made: they inherit it, and the motto's size hint is measured
    // with it.
    setFont(designFont("MS Sans Serif", 11));

    m_title = new ShadowLabel(QStringLiteral("Тальвир \r\n           версии ")
                                  + QLatin1String(talvirVersion), this);
    m_title->setObjectName("title");
    QFont titleFont = designFont("Comic Sans MS", 21);
    titleFont.setBold(true);
    m_title->setFont(titleFont);
    m_title->setTextColor(Qt::cyan);
    m_title->setShadowColor(Qt::black);
    m_title->move(16, 16);
    // The hint depends on text and font, so both are set before the label is sized.
    m_title->resize(m_title->sizeHint());

    m_contact = new QLabel(QStringLiteral("talvir@example.org"), this);
    m_contact->setObjectName("contact");
    QFont contactFont = designFont("Lucida Console", 11);
    contactFont.setUnderline(true);
    m_contact->setFont(contactFont);
    // Without this a label leaves its background unpainted, and the Window colour set below would
    // not show.
    m_contact->setAutoFillBackground(true);
    QPalette contactPalette = m_contact->palette();
    contactPalette.setColor(QPalette::Window, QColor(0xB4, 0xB4, 0xB4)); // the active-border grey
    contactPalette.setColor(QPalette::WindowText, QColor(0x00, 0x00, 0x80)); // navy
    m_contact->setPalette(contactPalette);
    m_contact->setCursor(Qt::PointingHandCursor);
    m_contact->move(72, 96);
    m_contact->resize(m_contact->sizeHint());

    m_motto = new QLabel(QStringLiteral("Словари читать — не перечитать!"), this);
    m_motto->setObjectName("motto");
    m_motto->move(40, 120);
    // The hint can only enlarge the label: it is at least 162 by 17, and grows where the font in
    // use needs more.
    m_motto->resize(m_motto->sizeHint().expandedTo(QSize(162, 17)));

    m_okButton = new QPushButton(QIcon(":/icons/ok.svg"), QStringLiteral("OK"), this);
    m_okButton->setObjectName("okButton");
    m_okButton->setGeometry(72, 160, 105, 25);
    m_okButton->setDefault(true);
    m_okButton->setAutoDefault(true);
    m_okButton->setFocus();
    connect(m_okButton, &QPushButton::clicked, this, &QWidget::close);
}
