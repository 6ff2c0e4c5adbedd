/*
 * Runs a font through ViewZoom row by row and checks three results that must agree: the font's new
 * size, the step count after clamping, and the factor between shown and chosen size. QtTest pairs
 * zoomed_data() with zoomed() by name and calls the latter once per row.
 */
#include "ui/viewzoom.h"
#include "support/testmain.h"

#include <QtTest>

class TestViewZoom : public QObject
{
    Q_OBJECT

private slots:
    void zoomed_data()
    {
        QTest::addColumn<int>("pixels"); // the chosen font's size in pixels, or 0 for points
        QTest::addColumn<int>("points");
        QTest::addColumn<int>("steps");
        QTest::addColumn<int>("shown");
        QTest::addColumn<int>("shownSteps");
        QTest::newRow("11 px, one step up") << 11 << 0 << 1 << 12 << 1;
        QTest::newRow("11 px, one step down") << 11 << 0 << -1 << 10 << -1;
        QTest::newRow("11 px, four up") << 11 << 0 << 4 << 15 << 4;
        // The step grows with the size: two steps add 6 here, 3 each, while at 11 px one step adds
        // 1.
        QTest::newRow("24 px steps by 3") << 24 << 0 << 2 << 30 << 2;
        QTest::newRow("12 pt steps by 2") << 0 << 12 << 2 << 16 << 2;
        QTest::newRow("no zoom") << 11 << 0 << 0 << 11 << 0;
        // Two steps of 1 px reach the floor of 4, so -5 is clamped to -2.
        QTest::newRow("never below 4 px") << 6 << 0 << -5 << 4 << -2;
        QTest::newRow("4 px goes no lower") << 4 << 0 << -1 << 4 << 0;
        QTest::newRow("at most maxSteps up") << 8 << 0 << 100 << 8 + ViewZoom::maxSteps << ViewZoom::maxSteps;
    }

    void zoomed()
    {
        QFETCH(int, pixels);
        QFETCH(int, points);
        QFETCH(int, steps);
        QFETCH(int, shown);
        QFETCH(int, shownSteps);
        QFont chosen(QStringLiteral("DejaVu Sans"));
        // QFont holds one unit at a time and gives -1 for the other, so the check below reads the
        // unit set here.
        if (pixels > 0)
            chosen.setPixelSize(pixels);
        else
            chosen.setPointSize(points);
        const QFont font = ViewZoom::zoomed(chosen, steps);
        QCOMPARE(pixels > 0 ? font.pixelSize() : font.pointSize(), shown);
        QCOMPARE(ViewZoom::clampedSteps(chosen, steps), shownSteps);
        // What a rich layout's resolution is zoomed by.
        QCOMPARE(ViewZoom::factor(chosen, steps), double(shown) / (pixels > 0 ? pixels : points));
        QCOMPARE(font.family(), chosen.family());
    }
};

TALVIR_GUILESS_TEST_MAIN(TestViewZoom)
#include "tst_viewzoom.moc"
