/*
 * Checks that a toolbar torn off its window keeps that window's font and ends up in a resizable
 * tool window. Both tests build the same fixture, a shown window with a distinctive font, and tear
 * the toolbar off by mouse or by calling tearOff(). They then examine the toolbar, its drop-down
 * and the floating window. The font matters because Qt widgets inherit it from their parent, and
 * tearing off changes the parent.
 */
#include "ui/tearofftoolbar.h"
#include "support/testmain.h"

#include <QComboBox>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// A window with a design font of its own and a toolbar holding a drop-down
// and a button, as the main window has.
struct ToolWindowFixture
{
    QWidget window;
    TearOffToolBar *toolBar = nullptr;
    QComboBox *chooser = nullptr;

    // The font is set on the window alone and in pixels, so the drop-down has it by inheritance
    // and a lost inheritance shows up as another family or size.
    ToolWindowFixture()
    {
        QFont design("Courier");
        design.setPixelSize(17);
        window.setFont(design);
        auto *layout = new QVBoxLayout(&window);
        toolBar = new TearOffToolBar(QStringLiteral("Панель"), &window);
        chooser = new QComboBox(toolBar);
        chooser->setEditable(true);
        chooser->setFixedWidth(150);
        toolBar->addWidget(chooser);
        toolBar->addWidget(new QToolButton(toolBar));
        layout->addWidget(toolBar);
        layout->addStretch();
        window.resize(400, 200);
        window.show();
    }
};

} // namespace

class TestTearOffToolBar : public QObject
{
    Q_OBJECT

private slots:
    void tearOff_keepsTheWindowsFont_data()
    {
        QTest::addColumn<bool>("byMouse");
        QTest::newRow("press and release on a free spot") << true;
        QTest::newRow("torn off from code") << false;
    }

    void tearOff_keepsTheWindowsFont()
    {
        QFETCH(bool, byMouse);
        ToolWindowFixture fixture;
        QVERIFY(QTest::qWaitForWindowExposed(&fixture.window));
        const QFont design = fixture.window.font();
        QCOMPARE(fixture.chooser->font(), design);

        if (byMouse) {
            // Three pixels from the right edge, past the fixed-width drop-down and the button. The
            // childAt() check makes sure that the press goes to the toolbar itself and not to a
            // child.
            const QPoint freeSpot(fixture.toolBar->width() - 3, fixture.toolBar->height() / 2);
            QVERIFY(fixture.toolBar->childAt(freeSpot) == nullptr);
            QTest::mousePress(fixture.toolBar, Qt::LeftButton, {}, freeSpot);
            QTest::mouseRelease(fixture.toolBar, Qt::LeftButton, {}, freeSpot);
        } else {
            fixture.toolBar->tearOff(QPoint(30, 40));
        }
        QVERIFY(fixture.toolBar->isFloating());
        QCOMPARE(fixture.toolBar->window(), fixture.toolBar->floatWindow());
        QCOMPARE(fixture.chooser->font().family(), design.family());
        QCOMPARE(fixture.chooser->font().pixelSize(), 17);
        // font() gives what was asked for, fontInfo() what the system really uses, so both are
        // compared.
        QCOMPARE(fixture.chooser->fontInfo().pixelSize(), QFontInfo(design).pixelSize());
    }

    void tearOff_toolWindowIsSizeable()
    {
        ToolWindowFixture fixture;
        fixture.toolBar->tearOff(QPoint(30, 40));
        QWidget *floating = fixture.toolBar->floatWindow();
        QVERIFY(QTest::qWaitForWindowExposed(floating));
        QCOMPARE(floating->windowTitle(), QStringLiteral("Панель"));
        QVERIFY(floating->windowFlags() & Qt::Tool);
        QVERIFY(!(floating->windowFlags() & Qt::MSWindowsFixedSizeDialogHint));

        // It opens at the toolbar's own size and follows a resize both ways.
        QCOMPARE(floating->size(), floating->sizeHint());
        // The size is taken before resizing, as the base for both directions: 80 by 30 pixels
        // larger first, then down to the minimum width at the opening height.
        const QSize opened = floating->size();
        floating->resize(opened + QSize(80, 30));
        QTRY_COMPARE(floating->size(), opened + QSize(80, 30));
        // Top 0 and equal width show that the toolbar fills the floating window from its upper
        // edge after it has grown.
        QCOMPARE(fixture.toolBar->geometry().top(), 0);
        QCOMPARE(fixture.toolBar->width(), floating->width());
        // Narrower than the toolbar wants: what does not fit goes behind the
        // toolbar's extension button.
        QVERIFY(floating->minimumWidth() < opened.width());
        floating->resize(floating->minimumWidth(), opened.height());
        QTRY_COMPARE(floating->width(), floating->minimumWidth());
    }
};

TALVIR_TEST_MAIN(TestTearOffToolBar)
#include "tst_tearofftoolbar.moc"
