#include "document/documenttext.h"
#include "ui/errorbox.h"
#include "ui/mainwindow.h"
#include "ui/tearofftoolbar.h"
#include "ui/textview.h"
#include "support/testmain.h"
#include "support/workingfolder.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <memory>

namespace {

// Keys go where a person's go: to the widget that has the focus.
void pressKey(Qt::Key key, Qt::KeyboardModifiers modifiers = {})
{
    QWidget *focus = QApplication::focusWidget();
    QVERIFY(focus);
    QTest::keyClick(focus, key, modifiers);
}

bool within(const QWidget *widget, const QWidget *focus)
{
    return focus && (focus == widget || widget->isAncestorOf(focus));
}

QString viewText(MainWindow &window)
{
    return DocumentText::text(*window.view()->document());
}

} // namespace

// The main window with the keyboard alone: the view keeps Tab, Ctrl+Tab leaves
// it for the toolbar and comes back, Tab steps through the toolbar's controls,
// Space and Enter press them.
class TestKeyboardFocus : public QObject
{
    Q_OBJECT

    std::unique_ptr<WorkingFolder> m_folder;
    QStringList m_boxes;

    // A shown, active main window with the view focused.
    static void showActive(MainWindow &window)
    {
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QTRY_VERIFY(within(window.view(), QApplication::focusWidget()));
    }

private slots:
    void init()
    {
        m_folder = std::make_unique<WorkingFolder>();
        m_boxes.clear();
        ErrorBox::setRecorder([this](const QString &text) { m_boxes << text; });
        writeFile("font.dat", "Arial\r\n12\r\n");
        writeFile("zelmos.txt", "start page\r\n");
        writeFile("names.txt", "A\r\n");
        writeFile("files.txt", "a.txt\r\n");
        writeFile("a.txt", "text of a");
        writeFile(QStringLiteral("Риид ми.txt"), "help");
    }

    void cleanup()
    {
        ErrorBox::setRecorder({});
        m_folder.reset();
    }

    void tab_inTheView_staysThere_data()
    {
        QTest::addColumn<int>("modifiers");
        QTest::newRow("Tab") << int(Qt::NoModifier);
        QTest::newRow("Shift+Tab") << int(Qt::ShiftModifier);
    }

    void tab_inTheView_staysThere()
    {
        QFETCH(int, modifiers);
        MainWindow window;
        showActive(window);
        pressKey(Qt::Key_Tab, Qt::KeyboardModifiers(modifiers));
        QVERIFY(within(window.view(), QApplication::focusWidget()));
        QCOMPARE(viewText(window), QStringLiteral("start page\n"));
    }

    void switchKey_leavesTheViewForTheChooserAndComesBack_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("Ctrl+Tab") << int(Qt::Key_Tab) << int(Qt::ControlModifier);
        QTest::newRow("Ctrl+Shift+Tab") << int(Qt::Key_Backtab) << int(Qt::ControlModifier | Qt::ShiftModifier);
        QTest::newRow("F6") << int(Qt::Key_F6) << int(Qt::NoModifier);
        QTest::newRow("Shift+F6") << int(Qt::Key_F6) << int(Qt::ShiftModifier);
    }

    void switchKey_leavesTheViewForTheChooserAndComesBack()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        MainWindow window;
        showActive(window);
        pressKey(Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QVERIFY(within(window.sectionChooser(), QApplication::focusWidget()));
        // From a button as well as from the chooser.
        pressKey(Qt::Key_Tab);
        QVERIFY(!within(window.sectionChooser(), QApplication::focusWidget()));
        pressKey(Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QVERIFY(within(window.view(), QApplication::focusWidget()));
    }

    // Every button of the toolbar, one added later too, takes the focus in the
    // toolbar's order; Tab from the last comes round to the first, Shift+Tab
    // goes the same way back.
    void tab_onTheToolBar_visitsEveryControlInOrder()
    {
        MainWindow window;
        showActive(window);
        // The buttons shown: one that the window's width leaves out (the
        // search through every section, at the first width) is not reached.
        QList<QWidget *> expected;
        for (QAction *action : window.toolBar()->actions()) {
            if (action->isVisible())
                expected.append(window.toolBar()->widgetForAction(action));
        }
        QVERIFY(expected.size() >= 8);
        const qsizetype chooserAt = expected.indexOf(window.sectionChooser());
        QVERIFY(chooserAt >= 0);

        pressKey(Qt::Key_Tab, Qt::ControlModifier);
        QList<QWidget *> forward;
        for (qsizetype i = 0; i < expected.size(); ++i) {
            pressKey(Qt::Key_Tab);
            QWidget *focus = QApplication::focusWidget();
            forward.append(within(window.sectionChooser(), focus) ? window.sectionChooser() : focus);
        }
        QList<QWidget *> inOrder;
        for (qsizetype i = 1; i <= expected.size(); ++i)
            inOrder.append(expected[(chooserAt + i) % expected.size()]);
        QCOMPARE(forward, inOrder);
        QVERIFY(within(window.sectionChooser(), QApplication::focusWidget()));

        pressKey(Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), expected[(chooserAt + expected.size() - 1) % expected.size()]);
    }

    void focusedButton_isPressedBySpaceOrEnter_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("Space") << int(Qt::Key_Space);
        QTest::newRow("Enter") << int(Qt::Key_Return);
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter);
    }

    void focusedButton_isPressedBySpaceOrEnter()
    {
        QFETCH(int, key);
        MainWindow window;
        showActive(window);
        auto *help = window.findChild<QToolButton *>("helpButton");
        auto *stayOnTop = window.findChild<QToolButton *>("stayOnTopButton");
        pressKey(Qt::Key_Tab, Qt::ControlModifier);
        while (QApplication::focusWidget() != help) {
            pressKey(Qt::Key_Tab);
            QVERIFY(within(window.toolBar(), QApplication::focusWidget()));
        }
        pressKey(Qt::Key(key), key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        QTRY_COMPARE(viewText(window), QStringLiteral("help"));

        stayOnTop->setFocus(Qt::TabFocusReason);
        pressKey(Qt::Key(key), key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        QTRY_VERIFY(stayOnTop->isChecked());
    }

    // Esc closes the chooser's open list and leaves the focus in the chooser.
    void escape_inTheOpenList_closesIt()
    {
        MainWindow window;
        showActive(window);
        pressKey(Qt::Key_Tab, Qt::ControlModifier);
        pressKey(Qt::Key_Down, Qt::AltModifier);
        QAbstractItemView *list = window.sectionChooser()->view();
        QTRY_VERIFY(list->isVisible());
        QTest::keyClick(list, Qt::Key_Escape);
        QTRY_VERIFY(!list->isVisible());
        QTRY_VERIFY(within(window.sectionChooser(), QApplication::focusWidget()));
        QVERIFY(window.isVisible());
    }

    // Torn off, the toolbar is reached the same way: the keys bring its
    // window to the front and go back to the main window.
    void switchKey_toTheTornOffToolBar()
    {
        MainWindow window;
        showActive(window);
        window.toolBar()->tearOff(window.geometry().bottomRight());
        QWidget *floating = window.toolBar()->floatWindow();
        QVERIFY(QTest::qWaitForWindowExposed(floating));
        // The tool window belongs to the main window, which counts as active
        // while the tool window is: wait for the main window itself.
        window.activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), &window);
        window.view()->setFocus();
        QTRY_VERIFY(within(window.view(), QApplication::focusWidget()));

        pressKey(Qt::Key_Tab, Qt::ControlModifier);
        QTRY_COMPARE(QApplication::activeWindow(), floating);
        QVERIFY(within(window.sectionChooser(), QApplication::focusWidget()));
        pressKey(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), window.findChild<QWidget *>("aboutButton"));
        pressKey(Qt::Key_Tab, Qt::ControlModifier);
        QTRY_COMPARE(QApplication::activeWindow(), &window);
        QVERIFY(within(window.view(), QApplication::focusWidget()));

        // With the tool window closed there is no toolbar to go to.
        floating->close();
        pressKey(Qt::Key_Tab, Qt::ControlModifier);
        QVERIFY(within(window.view(), QApplication::focusWidget()));
    }

    // A narrow tool window hides some buttons behind its extension button:
    // Tab skips the hidden ones and reaches the extension, whose Space opens
    // the hidden ones' menu.
    void narrowToolBar_tabReachesTheExtensionButton()
    {
        MainWindow window;
        showActive(window);
        window.toolBar()->tearOff(window.geometry().topLeft());
        QWidget *floating = window.toolBar()->floatWindow();
        floating->resize(300, floating->height());
        auto *extension = window.toolBar()->findChild<QToolButton *>("qt_toolbar_ext_button");
        QVERIFY(extension);
        QTRY_VERIFY(extension->isVisible());
        QTRY_VERIFY(!window.findChild<QWidget *>("addDictionaryButton")->isVisible());
        QCOMPARE(window.toolBar()->keyboardControls().last(), extension);

        pressKey(Qt::Key_Tab, Qt::ControlModifier);
        QTRY_COMPARE(QApplication::activeWindow(), floating);
        for (int i = 0; i < 12 && QApplication::focusWidget() != extension; ++i) {
            pressKey(Qt::Key_Tab);
            QVERIFY(QApplication::focusWidget()->isVisible());
        }
        QCOMPARE(QApplication::focusWidget(), extension);

        bool menuOpened = false;
        QTimer::singleShot(0, this, [&] {
            // The hidden buttons' menu runs its own loop until it closes.
            QTRY_VERIFY(extension->menu() && extension->menu()->isVisible());
            menuOpened = true;
            extension->menu()->close();
        });
        pressKey(Qt::Key_Space);
        QTRY_VERIFY(menuOpened);
    }
};

TALVIR_TEST_MAIN(TestKeyboardFocus)
#include "tst_keyboardfocus.moc"
