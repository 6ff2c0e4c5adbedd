#include "unit1.h"

#include "cp1251.h"
#include "errorbox.h"
#include "fontdialog.h"
#include "fontsettings.h"
#include "sectionlookup.h"
#include "tearofftoolbar.h"
#include "textview.h"
#include "unit2.h"
#include "unit4.h"
#include "windowdesign.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QScreen>
#include <QSessionManager>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

namespace {
const QByteArray fontFile = "font.dat";
const QByteArray startPage = "zelmos.txt";
const QByteArray namesFile = "names.txt";
const QByteArray filesFile = "files.txt";
const QByteArray helpFile = "\xd0\xe8\xe8\xe4 \xec\xe8.txt"; // "Риид ми.txt" in Windows-1251

constexpr QSize designClientSize(400, 391);
constexpr QSize designOuterSize(408, 418);
constexpr int minimumOuterWidth = 400;
} // namespace

TForm1::TForm1(QWidget *parent) : QWidget(parent)
{
    setObjectName("Form1");
    setWindowTitle(ErrorBox::applicationTitle);
    setWindowIcon(QIcon(":/icons/talvir.svg"));
    resize(designClientSize);
    keepMinimumOuterWidth();

    setFont(designFont("Lucida Console", 11));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    Bevel1 = new QFrame(this);
    Bevel1->setObjectName("Bevel1");
    Bevel1->setFrameShape(QFrame::HLine);
    Bevel1->setFrameShadow(QFrame::Sunken);
    Bevel1->setFixedHeight(3);
    layout->addWidget(Bevel1);

    buildToolBar();
    layout->addWidget(ToolBar2);

    memo1 = new TextView(this);
    memo1->setObjectName("memo1");
    layout->addWidget(memo1, 1);
    setFocusProxy(memo1);
    connect(memo1, &TextView::selectionChanged, this, &TForm1::memo1SelectionChange);

    // Ctrl+C in the view copies its selection; in the chooser's edit field the
    // field's own copy applies.
    EditCopy1 = new QAction(this);
    EditCopy1->setObjectName("EditCopy1");
    EditCopy1->setShortcut(QKeySequence::Copy);
    EditCopy1->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    memo1->addAction(EditCopy1);
    connect(EditCopy1, &QAction::triggered, memo1, &TextView::copySelection);

    connect(qApp, &QGuiApplication::commitDataRequest, this, &TForm1::commitData);
    // The view comes first in the focus order: it has the focus when the window
    // first becomes active.
    setTabOrder(memo1, c1);
    memo1->setFocus();

    FormCreate();
}

TForm1::~TForm1() = default;

QToolButton *TForm1::addButton(const QString &hint, const QString &icon)
{
    auto *button = new QToolButton(ToolBar2);
    button->setToolTip(hint);
    button->setIcon(QIcon(QStringLiteral(":/icons/%1.svg").arg(icon)));
    button->setAutoRaise(true);
    button->setFixedSize(23, 22);
    button->setFocusPolicy(Qt::NoFocus);
    ToolBar2->addWidget(button);
    return button;
}

void TForm1::buildToolBar()
{
    ToolBar2 = new TearOffToolBar(QStringLiteral("Системная панель"), this);
    ToolBar2->setObjectName("ToolBar2");
    ToolBar2->setIconSize(QSize(16, 16));
    ToolBar2->setToolButtonStyle(Qt::ToolButtonIconOnly);
    ToolBar2->layout()->setContentsMargins(2, 2, 2, 2);
    ToolBar2->layout()->setSpacing(0);

    ToolButton2 = addButton(QStringLiteral("Поиск текста"), "find");
    ToolButton2->setObjectName("ToolButton2");

    c1 = new QComboBox(ToolBar2);
    c1->setObjectName("c1");
    c1->setEditable(true);
    c1->setCompleter(nullptr); // the chooser offers no completion
    c1->setInsertPolicy(QComboBox::NoInsert);
    c1->setMaxVisibleItems(17);
    c1->setFixedWidth(226);
    c1->setToolTip(QStringLiteral("Выберите нужный вам раздел"));
    c1->setCursor(Qt::PointingHandCursor);
    QPalette chooserPalette = c1->palette();
    chooserPalette.setColor(QPalette::Base, QToolTip::palette().color(QPalette::ToolTipBase));
    chooserPalette.setColor(QPalette::Text, QToolTip::palette().color(QPalette::ToolTipText));
    c1->setPalette(chooserPalette);
    c1->addItem(QString());
    c1->addItem(QStringLiteral(" "));
    c1->setCurrentIndex(-1);
    c1->setEditText(QStringLiteral("Выбери раздел - Смайлики"));
    // A pick in the list (even of the entry already shown) and every edit of the
    // text by the user run the lookup; setting the text from code does not.
    connect(c1, &QComboBox::activated, this, &TForm1::c1Change);
    connect(c1->lineEdit(), &QLineEdit::textEdited, this, &TForm1::c1Change);
    ToolBar2->addWidget(c1);

    about1 = addButton(QStringLiteral("О программе"), "about");
    about1->setObjectName("about1");
    ToolButton1 = addButton(QStringLiteral("Справка"), "help");
    ToolButton1->setObjectName("ToolButton1");
    ToolButton3 = addButton(QStringLiteral("Виходь"), "exit");
    ToolButton3->setObjectName("ToolButton3");
    st1 = addButton(QStringLiteral("Выше всех"), "ontop");
    st1->setObjectName("st1");
    st1->setCheckable(true);
    ToolButton4 = addButton(QStringLiteral("Шрыфт"), "font");
    ToolButton4->setObjectName("ToolButton4");
    ToolButton5 = addButton(QStringLiteral("Добавление словаря"), "add");
    ToolButton5->setObjectName("ToolButton5");

    connect(about1, &QToolButton::clicked, this, &TForm1::about1Click);
    connect(ToolButton1, &QToolButton::clicked, this, &TForm1::ToolButton1Click);
    connect(ToolButton3, &QToolButton::clicked, this, &TForm1::ToolButton3Click);
    connect(st1, &QToolButton::clicked, this, &TForm1::st1Click);
    connect(ToolButton4, &QToolButton::clicked, this, &TForm1::ToolButton4Click);
    connect(ToolButton5, &QToolButton::clicked, this, &TForm1::ToolButton5Click);
}

int TForm1::logicalDpi() const
{
    return qRound(screen() ? screen()->logicalDotsPerInchY() : 96.0);
}

void TForm1::FormCreate()
{
    guarded([this] {
        FontSettings::restore(l5, fontFile, memo1->viewFont(), logicalDpi(),
                              [this](const QFont &font) { memo1->setViewFont(font); });
        memo1->load(startPage);
        l2.load(namesFile);
        for (const QByteArray &name : l2.items())
            c1->addItem(Cp1251::decode(name));
        l3.load(filesFile);
    });
}

void TForm1::c1Change()
{
    guarded([this] {
        chooseSection(l2, l3, c1->currentText(), [this](const QByteArray &path) { memo1->load(path); });
    });
}

void TForm1::ToolButton1Click()
{
    guarded([this] { memo1->load(helpFile); });
}

void TForm1::ToolButton3Click()
{
    close();
}

void TForm1::about1Click()
{
    if (!m_form2)
        return;
    m_form2->show();
    m_form2->raise();
    m_form2->activateWindow();
}

void TForm1::ToolButton4Click()
{
    if (!m_fontDialog)
        m_fontDialog = new FontDialog(this, logicalDpi());
    if (m_fontDialog->run()) {
        memo1->setViewFont(m_fontDialog->dialogFont());
        memo1->setViewColor(m_fontDialog->dialogColor());
    }
}

void TForm1::ToolButton5Click()
{
    if (m_db)
        m_db->exec();
}

void TForm1::st1Click()
{
    // Changing the flag re-creates the native window, which hides it: show it
    // again in the state it had (normal, maximised, minimised) at its place.
    const Qt::WindowStates state = windowState();
    const QRect place = geometry();
    setWindowFlag(Qt::WindowStaysOnTopHint, st1->isChecked());
    if (!(state & (Qt::WindowMaximized | Qt::WindowFullScreen)))
        setGeometry(place);
    setWindowState(state);
    show();
}

void TForm1::memo1SelectionChange()
{
    memo1->copySelection();
}

bool TForm1::FormCloseQuery()
{
    return guarded([this] {
        FontSettings::store(l5, fontFile, memo1->viewFont(), logicalDpi());
    });
}

void TForm1::closeEvent(QCloseEvent *event)
{
    if (FormCloseQuery()) {
        m_failedCloses = 0;
        event->accept();
        // The about window or the dialog may be open; closing this window ends the program.
        QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
        return;
    }
    // font.dat may never become writable (a read-only folder): from the second
    // refused close in a row on, offer a way out that leaves it as it is.
    if (++m_failedCloses >= 2
        && QMessageBox::question(this, ErrorBox::applicationTitle,
                                 QStringLiteral("Шрифт не удаётся сохранить в файл font.dat.\n"
                                                "Закрыть программу без сохранения шрифта?"),
                                 QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
               == QMessageBox::Yes) {
        event->accept();
        QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
        return;
    }
    event->ignore();
}

void TForm1::commitData(QSessionManager &manager)
{
    // The end of the session asks the same closing query; a failure refuses it.
    if (!FormCloseQuery())
        manager.cancel();
}

void TForm1::keepMinimumOuterWidth()
{
    // The limit is on the outer width; the frame's own width is known only once
    // the window manager has framed the window, until then the design's is used.
    const int frame = frameGeometry().width() - geometry().width();
    const int frameWidth = frame > 0 ? frame : designOuterSize.width() - designClientSize.width();
    setMinimumWidth(minimumOuterWidth - frameWidth);
}

void TForm1::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    keepMinimumOuterWidth();
}

void TForm1::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // By the first activation the window manager has framed the window.
    if (event->type() == QEvent::ActivationChange)
        keepMinimumOuterWidth();
}

void TForm1::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_placed)
        return;
    m_placed = true;
    // First shown centred on the desktop, never off its top-left corner.
    if (!(windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen))) {
        const QRect desktop = screen()->geometry();
        const QSize outer = frameGeometry().size().expandedTo(designOuterSize);
        move(std::max(0, (desktop.width() - outer.width()) / 2),
             std::max(0, (desktop.height() - outer.height()) / 2));
    }
}
