#include "ui/mainwindow.h"

#include "common/cp1251.h"
#include "common/messages.h"
#include "settings/fontsettings.h"
#include "ui/aboutwindow.h"
#include "ui/adddictionarydialog.h"
#include "ui/crosssearchwindow.h"
#include "ui/errorbox.h"
#include "ui/fontdialog.h"
#include "ui/notfoundwarning.h"
#include "ui/quietmoment.h"
#include "ui/searchablesections.h"
#include "ui/sectionchooser.h"
#include "ui/tearofftoolbar.h"
#include "ui/textview.h"
#include "ui/viewsearch.h"
#include "ui/windowdesign.h"
#include "ui/windowplacement.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QFrame>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QSessionManager>
#include <QVBoxLayout>
#include <QWindow>

namespace {
const QByteArray startPage = "zelmos.txt";
const QByteArray helpFile = "\xd0\xe8\xe8\xe4 \xec\xe8.txt"; // "Риид ми.txt" in Windows-1251

constexpr QSize designClientSize(400, 391);
constexpr QSize designOuterSize(408, 418);
constexpr int minimumOuterWidth = 400;
// The free end of the toolbar at the window's first width, inside its margin.
constexpr int toolBarFreeEnd = 7;
} // namespace

MainWindow::MainWindow(QWidget *parent) : MainWindow(Catalogue::readAtStart(), parent) {}

MainWindow::MainWindow(const Catalogue &catalogue, QWidget *parent) : QWidget(parent)
{
    setObjectName("mainWindow");
    setWindowTitle(applicationTitle);
    resize(designClientSize);
    keepMinimumOuterWidth();
    // First shown centred on the desktop, never off its top-left corner. A
    // position given before the window exists is taken for its frame's, whose
    // size is the design's until the window manager has drawn the real one.
    centreOnDesktop(designOuterSize);

    setFont(designFont("Lucida Console", 11));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_bevel = new QFrame(this);
    m_bevel->setObjectName("bevel");
    m_bevel->setFrameShape(QFrame::HLine);
    m_bevel->setFrameShadow(QFrame::Sunken);
    m_bevel->setFixedHeight(3);
    layout->addWidget(m_bevel);

    buildToolBar();
    layout->addWidget(m_toolBar);

    m_view = new TextView(this);
    m_view->setObjectName("view");
    layout->addWidget(m_view, 1);
    setFocusProxy(m_view);
    // Every selection goes to the clipboard at once.
    connect(m_view, &TextView::selectionChanged, m_view, &TextView::copySelection);
    m_search = new ViewSearch(m_view);
    connect(m_search, &ViewSearch::textNotFound, this, &NotFoundWarning::show);
    // The view reads big files after load() has returned; what it finds late
    // reaches the error box from there. A read error far into the file, or
    // the cut once the reading has reached the capacity, is known when the
    // user may be picking the next section: its box waits for a moment when
    // it takes no key or click meant for the window, after the boxes of the
    // loads before.
    auto *quietMoment = new QuietMoment(this);
    const auto showWhenQuiet = [quietMoment](const QString &message) {
        quietMoment->whenQuiet([message] { ErrorBox::show(message); });
    };
    connect(m_view, &TextView::loadFailed, quietMoment, showWhenQuiet);
    connect(m_view, &TextView::loadCut, quietMoment, showWhenQuiet);

    // Ctrl+C in the view copies its selection; in the chooser's edit field the
    // field's own copy applies.
    m_copyAction = new QAction(this);
    m_copyAction->setObjectName("copyAction");
    m_copyAction->setShortcut(QKeySequence::Copy);
    m_copyAction->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    m_view->addAction(m_copyAction);
    connect(m_copyAction, &QAction::triggered, m_view, &TextView::copySelection);

    // The search through every section, from anywhere in the main window
    // (also while its toolbar button is not shown).
    auto *crossSearchAction = new QAction(this);
    crossSearchAction->setObjectName("crossSearchAction");
    crossSearchAction->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F));
    addAction(crossSearchAction);
    connect(crossSearchAction, &QAction::triggered, this, &MainWindow::showCrossSearch);

    connect(qApp, &QGuiApplication::commitDataRequest, this, &MainWindow::commitData);
    // The view comes first in the focus order: it has the focus when the window
    // first becomes active.
    setTabOrder(m_view, m_sectionChooser);
    m_view->setFocus();
    buildFocusKeys();

    loadStartupFiles(catalogue);
}

MainWindow::~MainWindow() = default;

QComboBox *MainWindow::sectionChooser() const
{
    return m_sectionChooser;
}

template <typename Slot>
QAction *MainWindow::addToolBarAction(const QString &name, const QString &hint,
                                      const QString &picture, Slot slot)
{
    // The toolbar makes the button: raised under the mouse, out of the focus
    // order, its tooltip and its spoken name the hint, its picture the icon.
    const QIcon icon(QStringLiteral(":/icons/%1.svg").arg(picture));
    QAction *action = m_toolBar->addAction(icon, hint, this, slot);
    action->setObjectName(name + QLatin1String("Action"));
    QWidget *button = m_toolBar->widgetForAction(action);
    button->setObjectName(name + QLatin1String("Button"));
    button->setFixedSize(23, 22);
    return action;
}

void MainWindow::buildToolBar()
{
    m_toolBar = new TearOffToolBar(QStringLiteral("Системная панель"), this);
    m_toolBar->setObjectName("toolBar");
    m_toolBar->setIconSize(QSize(16, 16));
    m_toolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    m_toolBar->layout()->setContentsMargins(2, 2, 2, 2);
    m_toolBar->layout()->setSpacing(0);

    addToolBarAction("find", QStringLiteral("Поиск текста"), "find", &MainWindow::showFindDialog);

    m_sectionChooser = new SectionChooser(m_toolBar);
    m_sectionChooser->setObjectName("sectionChooser");
    m_sectionChooser->setAccessibleName(QStringLiteral("Выберите нужный вам раздел"));
    connect(m_sectionChooser, &SectionChooser::chosen, this, &MainWindow::showChosenSection);
    m_toolBar->addWidget(m_sectionChooser);

    addToolBarAction("about", QStringLiteral("О программе"), "about", &MainWindow::showAbout);
    addToolBarAction("help", QStringLiteral("Справка"), "help", &MainWindow::showHelp);
    addToolBarAction("exit", QStringLiteral("Виходь"), "exit", &QWidget::close);
    // A toggle: each press passes the state it leaves the button in.
    addToolBarAction("stayOnTop", QStringLiteral("Выше всех"), "ontop", &MainWindow::setStayOnTop)
        ->setCheckable(true);
    addToolBarAction("font", QStringLiteral("Шрыфт"), "font", &MainWindow::chooseFont);
    addToolBarAction("addDictionary", QStringLiteral("Добавление словаря"), "add", &MainWindow::addDictionary);

    // Beside the specified buttons, at the right end: the search through every
    // section. The window's first width leaves no room for it; it shows once
    // the window is wide enough, keeping the free end that tears the toolbar
    // off (as wide as at the first width), and always while the toolbar floats.
    QAction *searchAll = addToolBarAction("searchAll", QStringLiteral("Поиск по всем словарям"),
                                          "searchall", &MainWindow::showCrossSearch);
    m_toolBar->showOnlyWithRoom(searchAll, toolBarFreeEnd);
}

void MainWindow::buildFocusKeys()
{
    // The view takes Tab and Shift+Tab itself, so the keys that leave it are
    // the ones Qt's text editors leave by. They work in the window that holds
    // the toolbar too, also once it floats in a window of its own.
    m_switchFocusAction = new QAction(this);
    m_switchFocusAction->setObjectName("switchFocusAction");
    m_switchFocusAction->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Tab),
                                       QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab),
                                       QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab),
                                       QKeySequence(Qt::CTRL | Qt::Key_Backtab),
                                       QKeySequence(Qt::Key_F6),
                                       QKeySequence(Qt::SHIFT | Qt::Key_F6)});
    m_switchFocusAction->setShortcutContext(Qt::WindowShortcut);
    addAction(m_switchFocusAction);
    connect(m_switchFocusAction, &QAction::triggered, this, &MainWindow::switchFocus);
    connect(m_toolBar, &TearOffToolBar::tornOff, this,
            [this] { m_toolBar->floatWindow()->addAction(m_switchFocusAction); });
}

void MainWindow::switchFocus()
{
    const QWidget *focus = QApplication::focusWidget();
    if (focus && (focus == m_view || m_view->isAncestorOf(focus)))
        focusToolBar();
    else
        focusView();
}

void MainWindow::focusToolBar()
{
    // The chooser first; when a narrow floating toolbar hides it, the first
    // control it shows. A closed tool window took the toolbar away.
    const QList<QWidget *> controls = m_toolBar->keyboardControls();
    if (!m_toolBar->isVisible() || controls.isEmpty())
        return;
    QWidget *target = controls.contains(m_sectionChooser) ? m_sectionChooser : controls.first();
    QWidget *toolWindow = m_toolBar->window();
    // The focus frame shows on the controls once the keyboard moved the focus.
    toolWindow->setAttribute(Qt::WA_KeyboardFocusChange);
    if (toolWindow != this) {
        toolWindow->raise();
        toolWindow->activateWindow();
    }
    target->setFocus(Qt::TabFocusReason);
}

void MainWindow::focusView()
{
    if (m_toolBar->window() != this)
        activateWindow();
    m_view->setFocus(Qt::TabFocusReason);
}

int MainWindow::logicalDpi() const
{
    return qRound(screen() ? screen()->logicalDotsPerInchY() : 96.0);
}

void MainWindow::loadStartupFiles(const Catalogue &catalogue)
{
    guarded([this, &catalogue] {
        m_fontFile.load();
        m_view->setViewFont(m_fontFile.withName(m_view->viewFont()));
        m_view->setViewFont(m_fontFile.withSize(m_view->viewFont(), logicalDpi()));
        // The start-up page is one of the program's own files.
        m_view->load(startPage, QStringLiteral("Начальная страница"), PlainTextEncoding::Windows1251);
        // The catalogue was read before any window; each step shows what
        // its file's reading met.
        m_catalogue = catalogue;
        catalogue.throwNamesFailure();
        m_sectionChooser->setNames(catalogue.names());
        catalogue.throwFilesFailure();
    });
}

void MainWindow::showFindDialog()
{
    m_search->showFindDialog(m_view->selectedText());
}

void MainWindow::showChosenSection()
{
    const QString section = m_sectionChooser->currentText();
    guarded([this, &section] {
        m_catalogue.choose(section, [this, &section](const QByteArray &path) {
            m_view->load(path, section);
            const QFileInfo file(Cp1251::decode(path));
            m_chosen = {section, path, m_view->document(), file.size(), file.lastModified()};
        });
    });
    if (m_crossSearch)
        m_crossSearch->shownSectionChanged();
}

int MainWindow::shownSearchSection() const
{
    if (!m_chosen.document || m_chosen.document != m_view->document())
        return -1;
    for (int i = 0; i < m_searchSections.size(); ++i) {
        if (m_searchSections[i].name == m_chosen.name && m_searchSections[i].path == m_chosen.path)
            return i;
    }
    return -1;
}

void MainWindow::showCrossSearch()
{
    if (!m_crossSearch) {
        m_crossSearch = new CrossSearchWindow(this);
        m_crossSearch->setStayOnTop(windowFlags() & Qt::WindowStaysOnTopHint);
        m_searchSections = searchableSections(m_catalogue.names(), m_catalogue.files());
        m_crossSearch->setSections(m_searchSections);
        m_crossSearch->setShownSection([this] { return shownSearchSection(); });
        connect(m_crossSearch, &CrossSearchWindow::hitChosen, this, &MainWindow::showSearchHit);
        connect(m_crossSearch, &CrossSearchWindow::highlightChanged, m_view, &TextView::setHighlight);
    }
    m_crossSearch->showAndFocus();
}

void MainWindow::showSearchHit(int section, qsizetype position, qsizetype length)
{
    if (section < 0 || section >= m_searchSections.size())
        return;
    // The section is picked as its name is in the chooser; one on view
    // already is not read again.
    m_sectionChooser->setEditText(m_searchSections[section].name);
    // A file changed on disk since the view read it is read again: the
    // search found the hit in the file as it is now.
    const QFileInfo file(Cp1251::decode(m_chosen.path));
    const bool changed = file.size() != m_chosen.size || file.lastModified() != m_chosen.modified;
    if (shownSearchSection() != section || changed) {
        showChosenSection();
        if (shownSearchSection() != section)
            return; // the error box has told why
    }
    // A section still being read shows the match once its text is in.
    m_view->showRange(position, length);
}

void MainWindow::showHelp()
{
    guarded([this] { m_view->load(helpFile, QStringLiteral("Справка")); });
    if (m_crossSearch)
        m_crossSearch->shownSectionChanged();
}

void MainWindow::showAbout()
{
    if (!m_aboutWindow)
        return;
    m_aboutWindow->show();
    m_aboutWindow->raise();
    m_aboutWindow->activateWindow();
}

void MainWindow::chooseFont()
{
    if (!m_fontDialog)
        m_fontDialog = new FontDialog(this, logicalDpi());
    if (m_fontDialog->run()) {
        m_view->setViewFont(m_fontDialog->dialogFont());
        m_view->setViewColor(m_fontDialog->dialogColor());
    }
}

void MainWindow::addDictionary()
{
    if (m_addDictionaryDialog)
        m_addDictionaryDialog->exec();
}

void MainWindow::setStayOnTop(bool onTop)
{
    // Changing the flag re-creates the native window, which hides it: show it
    // again in the state it had (normal, maximised, minimised) at its place.
    const Qt::WindowStates state = windowState();
    const QRect place = geometry();
    setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
    if (!(state & (Qt::WindowMaximized | Qt::WindowFullScreen)))
        setGeometry(place);
    setWindowState(state);
    show();
    // The search window would go under the main window kept on top.
    if (m_crossSearch)
        m_crossSearch->setStayOnTop(onTop);
}

bool MainWindow::saveFontSettings()
{
    return guarded([this] {
        m_fontFile.store(m_view->viewFont(), logicalDpi());
    });
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    if (saveFontSettings()) {
        m_failedCloses = 0;
        event->accept();
        // The about window or the dialog may be open; closing this window ends the program.
        QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
        return;
    }
    // font.dat may never become writable (a read-only folder): from the second
    // refused close in a row on, offer a way out that leaves it as it is.
    if (++m_failedCloses >= 2
        && QMessageBox::question(this, applicationTitle,
                                 Messages::closeWithoutSavingFont(),
                                 QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
               == QMessageBox::Yes) {
        event->accept();
        QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
        return;
    }
    event->ignore();
}

void MainWindow::commitData(QSessionManager &manager)
{
    // The end of the session asks the same closing query; a failure refuses it.
    if (!saveFontSettings())
        manager.cancel();
}

void MainWindow::keepMinimumOuterWidth()
{
    // The limit is on the outer width; the frame's own width is known only once
    // the window manager has framed the window, until then the design's is used.
    const int frame = frameGeometry().width() - geometry().width();
    const int frameWidth = frame > 0 ? frame : designOuterSize.width() - designClientSize.width();
    setMinimumWidth(minimumOuterWidth - frameWidth);
}

void MainWindow::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    keepMinimumOuterWidth();
}

void MainWindow::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // By the first activation the window manager has framed the window.
    if (event->type() == QEvent::ActivationChange)
        keepMinimumOuterWidth();
}

void MainWindow::centreOnDesktop(QSize outerSize)
{
    // Never off the desktop's left or top edge, even for a window larger than it.
    const QRect desktop = screen()->geometry();
    move(WindowPlacement::keptInside(WindowPlacement::centred(desktop, outerSize), outerSize, desktop));
}

void MainWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The window manager frames the window between this show and its first
    // exposure; watch for that to centre the frame it really drew.
    if (!m_centredOnFrame && windowHandle())
        windowHandle()->installEventFilter(this);
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == windowHandle() && event->type() == QEvent::Expose && !m_centredOnFrame
        && windowHandle()->isExposed()) {
        // Once, before the user can have moved it: from now on the window
        // stays where the user puts it.
        m_centredOnFrame = true;
        windowHandle()->removeEventFilter(this);
        keepMinimumOuterWidth();
        if (!(windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen)))
            centreOnDesktop(frameGeometry().size());
    }
    return QWidget::eventFilter(watched, event);
}
