#include "ui/finddialog.h"

#include "ui/windowdesign.h"
#include "ui/windowplacement.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>

namespace FindDialogPlacement {

std::optional<QPoint> offMatch(const QRect &dialog, QPoint matchStart, QPoint afterMatch,
                               int primaryScreenHeight)
{
    // QRect::contains takes left and top inclusive and stops before
    // left + width and top + height.
    const QPoint below = afterMatch + QPoint(0, 20);
    if (!dialog.contains(matchStart) && !dialog.contains(below))
        return std::nullopt;
    const int height = dialog.height();
    if (matchStart.y() > height + 20)
        return QPoint(dialog.left(), matchStart.y() - 20 - height);
    if (matchStart.y() + height < primaryScreenHeight)
        return QPoint(dialog.left(), matchStart.y() + 40);
    return std::nullopt;
}

} // namespace FindDialogPlacement

FindDialog::FindDialog(QWidget *parent)
    : QDialog(parent, fixedDialogFlags)
    , m_field(new QLineEdit(this))
    , m_up(new QRadioButton(QStringLiteral("Вв&ерх"), this))
    , m_down(new QRadioButton(QStringLiteral("Вн&из"), this))
    , m_wholeWord(new QCheckBox(QStringLiteral("Только &слово целиком"), this))
    , m_matchCase(new QCheckBox(QStringLiteral("С учётом &регистра"), this))
    , m_findNext(new QPushButton(QStringLiteral("Найти &далее"), this))
    , m_cancel(new QPushButton(QStringLiteral("От&мена"), this))
{
    setObjectName("findDialog");
    setWindowTitle(QStringLiteral("Найти"));
    setModal(false);
    // The system's dialog font, not the main window's typewriter face.
    setFont(QApplication::font("QDialog"));

    m_field->setObjectName("findField");
    m_field->setMaxLength(int(maxTextLength));
    m_field->setMinimumWidth(m_field->fontMetrics().averageCharWidth() * 28);
    m_up->setObjectName("upButton");
    m_down->setObjectName("downButton");
    m_wholeWord->setObjectName("wholeWordBox");
    m_matchCase->setObjectName("matchCaseBox");
    m_findNext->setObjectName("findNextButton");
    m_cancel->setObjectName("cancelButton");
    m_findNext->setDefault(true);

    auto *label = new QLabel(QStringLiteral("&Найти:"), this);
    label->setBuddy(m_field);

    auto *direction = new QGroupBox(QStringLiteral("Направление"), this);
    auto *directionLayout = new QHBoxLayout(direction);
    directionLayout->addWidget(m_up);
    directionLayout->addWidget(m_down);

    auto *options = new QVBoxLayout;
    options->addStretch();
    options->addWidget(m_wholeWord);
    options->addWidget(m_matchCase);

    auto *buttons = new QVBoxLayout;
    buttons->addWidget(m_findNext);
    buttons->addWidget(m_cancel);
    buttons->addStretch();

    auto *grid = new QGridLayout(this);
    grid->addWidget(label, 0, 0);
    grid->addWidget(m_field, 0, 1, 1, 2);
    grid->addLayout(options, 1, 0, 1, 2);
    grid->addWidget(direction, 1, 2);
    grid->addLayout(buttons, 0, 3, 2, 1);
    grid->setSizeConstraint(QLayout::SetFixedSize);

    // Find Next is available only while the field holds text.
    connect(m_field, &QLineEdit::textChanged, this,
            [this](const QString &text) { m_findNext->setEnabled(!text.isEmpty()); });
    connect(m_findNext, &QPushButton::clicked, this, &FindDialog::requestFindNext);
    connect(m_cancel, &QPushButton::clicked, this, &FindDialog::reject);
    showState();
}

void FindDialog::showWithText(const QString &seed)
{
    if (!seed.isEmpty())
        m_findText = seed.left(maxTextLength);
    if (isVisible()) {
        raise();
        activateWindow();
        return;
    }
    showState();
    place();
    show();
    // The placement centres the window's outer rectangle, whose frame the
    // window manager adds only after the window is shown: centred again now
    // that it is laid out, and once more when the frame is known.
    if (!m_remembered)
        place();
    m_centreWhenFramed = !m_remembered && frameGeometry().size() == size();
    raise();
    activateWindow();
    m_field->setFocus();
    m_field->selectAll();
}

void FindDialog::moveTo(QPoint topLeft)
{
    m_centreWhenFramed = false;
    move(topLeft);
    m_remembered = topLeft;
}

bool FindDialog::event(QEvent *event)
{
    // The frame arrives with the window manager's first configure (a move)
    // or, at the latest, with the activation that follows the mapping.
    const bool mayBeFramed = event->type() == QEvent::Move || event->type() == QEvent::WindowActivate;
    if (m_centreWhenFramed && mayBeFramed && frameGeometry().size() != size()) {
        m_centreWhenFramed = false;
        place();
    }
    return QDialog::event(event);
}

void FindDialog::reject()
{
    m_centreWhenFramed = false;
    // A text typed but not searched for is kept too, so reopening shows it.
    m_findText = m_field->text();
    takeOptions();
    m_remembered = pos();
    QDialog::reject();
}

void FindDialog::requestFindNext()
{
    m_findText = m_field->text();
    takeOptions();
    emit findNextRequested();
}

void FindDialog::takeOptions()
{
    m_options.forward = m_down->isChecked();
    m_options.wholeWord = m_wholeWord->isChecked();
    m_options.matchCase = m_matchCase->isChecked();
}

void FindDialog::showState()
{
    m_field->setText(m_findText);
    m_findNext->setEnabled(!m_findText.isEmpty());
    m_down->setChecked(m_options.forward);
    m_up->setChecked(!m_options.forward);
    m_wholeWord->setChecked(m_options.wholeWord);
    m_matchCase->setChecked(m_options.matchCase);
}

void FindDialog::place()
{
    if (m_remembered) {
        move(*m_remembered);
        return;
    }
    // The size the window will show with: styled and laid out.
    ensurePolished();
    layout()->activate();
    const QWidget *owner = parentWidget() ? parentWidget()->window() : this;
    if (const QScreen *monitor = owner->screen())
        move(WindowPlacement::centred(monitor->geometry(), frameGeometry().size(),
                                     WindowPlacement::Height::UpperThird));
}
