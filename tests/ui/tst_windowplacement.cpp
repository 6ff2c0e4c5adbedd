/*
 * Checks the integer arithmetic that places a window: centring it in an area at one of two
 * heights, and moving a corner so that the window stays inside an area. Sizes are outer ones, and
 * areas may start away from the origin, even at negative coordinates.
 */
#include "ui/windowplacement.h"
#include "support/testmain.h"

#include <QtTest>

using WindowPlacement::Height;

// Makes the enum a metatype, so that a test-data column can hold it and QFETCH can read it back.
Q_DECLARE_METATYPE(WindowPlacement::Height)

class TestWindowPlacement : public QObject
{
    Q_OBJECT

private slots:
    void centred_data()
    {
        QTest::addColumn<QRect>("area");
        QTest::addColumn<QSize>("outer");
        QTest::addColumn<Height>("height");
        QTest::addColumn<QPoint>("topLeft");
        // A dialog, a third of the way down.
        QTest::newRow("dialog, primary monitor") << QRect(0, 0, 1024, 768) << QSize(440, 130) << Height::UpperThird << QPoint(292, 212);
        // Across, (1025 - 440) / 2 is 292.5 and becomes 292; down, (769 - 130) / 3 is exactly 213.
        QTest::newRow("dialog, odd sizes truncate") << QRect(0, 0, 1025, 769) << QSize(440, 130) << Height::UpperThird << QPoint(292, 213);
        QTest::newRow("dialog, second monitor on the right") << QRect(1920, 0, 1280, 1024) << QSize(400, 100) << Height::UpperThird << QPoint(2360, 308);
        // The area's own corner is added after the division: -900 + (900 - 150) / 3 is -650.
        QTest::newRow("dialog, monitor above the primary") << QRect(0, -900, 1600, 900) << QSize(400, 150) << Height::UpperThird << QPoint(600, -650);
        // Integer division truncates toward zero: -101 / 2 is -50, -31 / 3 is -10.
        QTest::newRow("dialog larger than the monitor") << QRect(0, 0, 100, 100) << QSize(201, 131) << Height::UpperThird << QPoint(-50, -10);
        // A window in the middle.
        QTest::newRow("middle, odd remainder truncated") << QRect(0, 0, 1024, 768) << QSize(207, 105) << Height::Middle << QPoint(408, 331);
        QTest::newRow("middle, second screen") << QRect(1024, 0, 800, 600) << QSize(200, 100) << Height::Middle << QPoint(1324, 250);
        QTest::newRow("middle, wider than the screen") << QRect(0, 0, 800, 600) << QSize(901, 100) << Height::Middle << QPoint(-50, 250);
    }

    void centred()
    {
        QFETCH(QRect, area);
        QFETCH(QSize, outer);
        QFETCH(Height, height);
        QFETCH(QPoint, topLeft);
        QCOMPARE(WindowPlacement::centred(area, outer, height), topLeft);
    }

    void keptInside_data()
    {
        QTest::addColumn<QPoint>("topLeft");
        QTest::addColumn<QSize>("outer");
        QTest::addColumn<QPoint>("kept");
        QTest::newRow("inside stays") << QPoint(300, 300) << QSize(400, 200) << QPoint(300, 300);
        // The right edge would be at 700 + 400 = 1100, so x falls back by 100 to 600; y rises from
        // -5 to 0.
        QTest::newRow("past the right and above") << QPoint(700, -5) << QSize(400, 200) << QPoint(600, 0);
        QTest::newRow("left of and below") << QPoint(-30, 700) << QSize(400, 200) << QPoint(0, 600);
        // No place fits, so the top left corner wins: x is 0, not 1000 - 1201 = -201.
        QTest::newRow("larger than the area keeps its corner") << QPoint(-50, -10) << QSize(1201, 900) << QPoint(0, 0);
    }

    void keptInside()
    {
        QFETCH(QPoint, topLeft);
        QFETCH(QSize, outer);
        QFETCH(QPoint, kept);
        QCOMPARE(WindowPlacement::keptInside(topLeft, outer, QRect(0, 0, 1000, 800)), kept);
    }
};

TALVIR_GUILESS_TEST_MAIN(TestWindowPlacement)
#include "tst_windowplacement.moc"
