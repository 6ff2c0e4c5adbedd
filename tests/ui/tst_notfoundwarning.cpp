#include "ui/notfoundwarning.h"
#include "support/testmain.h"

#include <QtTest>

using NotFoundWarning::ScreenCentring;

namespace {

// One report of the window as Qt gives it on a move, a resize or an
// activation.
struct Report
{
    QRect client;
    QRect outer;
    bool active = false;
};

// The screen of the end-to-end display, and the box the warning shows there:
// a client of 205x84 that openbox frames with 1 pixel at the sides and the
// bottom and a 20-pixel title bar.
const QRect screen(0, 0, 1024, 768);
const QSize clientSize(205, 84);

Report unframed(int x, int y, bool active = false)
{
    const QRect rect(QPoint(x, y), clientSize);
    return {rect, rect, active};
}

Report framed(int x, int y, bool active = false, QSize client = clientSize)
{
    const QRect outer(x, y, client.width() + 2, client.height() + 21);
    return {QRect(QPoint(x + 1, y + 20), client), outer, active};
}

} // namespace

Q_DECLARE_METATYPE(QList<Report>)

class TestNotFoundWarning : public QObject
{
    Q_OBJECT

private slots:
    // Sequences seen under openbox (the first three) and the ways a window
    // manager may order them. The window ends where the last report put it,
    // or where the answer to that report moves it.
    void centring_data()
    {
        QTest::addColumn<QList<Report>>("reports");
        QTest::addColumn<QPoint>("endsAt");

        QTest::newRow("frame after the first move")
            << QList<Report>{unframed(0, 0), unframed(409, 342), framed(408, 322),
                             framed(408, 331, true)}
            << QPoint(408, 331);
        QTest::newRow("frame of one pixel while it is rebuilt")
            << QList<Report>{unframed(0, 0), {QRect(QPoint(409, 342), clientSize), QRect(0, 0, 1, 1)},
                             framed(408, 322), framed(408, 322, true)}
            << QPoint(408, 331);
        QTest::newRow("late answer to the move before the frame")
            << QList<Report>{unframed(0, 0), framed(408, 322), framed(408, 331, true),
                             framed(409, 342, true)}
            << QPoint(408, 331);
        QTest::newRow("frame known at the first report")
            << QList<Report>{framed(100, 100), framed(408, 331, true)} << QPoint(408, 331);
        QTest::newRow("window manager places it after activation")
            << QList<Report>{unframed(0, 0), framed(408, 322, true)} << QPoint(408, 331);
        QTest::newRow("final size after the frame")
            << QList<Report>{unframed(0, 0), framed(408, 322), framed(408, 331, true),
                             framed(408, 331, true, QSize(205, 130))}
            << QPoint(408, 308);
        QTest::newRow("user drags it once centred")
            << QList<Report>{unframed(0, 0), framed(408, 322), framed(408, 331, true),
                             framed(100, 50, true), framed(100, 50, true)}
            << QPoint(100, 50);
        QTest::newRow("centred already") << QList<Report>{framed(408, 331, true)} << QPoint(408, 331);
    }

    void centring()
    {
        QFETCH(QList<Report>, reports);
        QFETCH(QPoint, endsAt);
        ScreenCentring centring;
        QPoint at = reports.constFirst().outer.topLeft();
        for (const Report &report : reports) {
            at = report.outer.topLeft();
            if (const auto moveTo = centring.placeFor(screen, report.client, report.outer, report.active))
                at = *moveTo;
        }
        QCOMPARE(at, endsAt);
    }

    // Qt keeps the frame it measured until the next configure: a frame
    // measured while the window manager rebuilt it, or none on a window that
    // is already framed and active. The window moves once, one pixel, which
    // brings a configure, and centres by the real frame that follows.
    void staleFrame_movesOnceForAFreshOne_data()
    {
        QTest::addColumn<QRect>("staleOuter");
        QTest::newRow("one pixel") << QRect(409, 342, 1, 1);
        QTest::newRow("none once active") << QRect(QPoint(409, 342), clientSize);
    }

    void staleFrame_movesOnceForAFreshOne()
    {
        QFETCH(QRect, staleOuter);
        ScreenCentring centring;
        const Report shown = unframed(409, 342);
        QVERIFY(!centring.placeFor(screen, shown.client, shown.outer, false));
        QCOMPARE(centring.placeFor(screen, shown.client, staleOuter, true), QPoint(409, 343));
        const Report fresh = framed(409, 343, true);
        QCOMPARE(centring.placeFor(screen, fresh.client, fresh.outer, true), QPoint(408, 331));
        const Report centred = framed(408, 331, true);
        QVERIFY(!centring.placeFor(screen, centred.client, centred.outer, true));
    }

    // Where the answer to that move still shows no frame, the window has
    // none: it is centred by its client size.
    void noFrame_centredByClientSize()
    {
        ScreenCentring centring;
        const Report shown = unframed(409, 342, true);
        QCOMPARE(centring.placeFor(screen, shown.client, shown.outer, true), QPoint(409, 343));
        const Report answer = unframed(409, 343, true);
        QCOMPARE(centring.placeFor(screen, answer.client, answer.outer, true), QPoint(409, 342));
        QVERIFY(!centring.placeFor(screen, shown.client, shown.outer, true));
    }

    // A window manager that keeps the window in its corner: a few moves, then
    // it stays there.
    void refusedSpot_stopsMoving()
    {
        ScreenCentring centring;
        int moves = 0;
        for (int report = 0; report < 100; ++report)
            moves += centring.placeFor(screen, framed(0, 0).client, framed(0, 0).outer, false) ? 1 : 0;
        QVERIFY(moves > 0);
        QVERIFY(moves < 20);
        QVERIFY(!centring.placeFor(screen, framed(0, 0).client, framed(0, 0).outer, false));
    }
};

TALVIR_TEST_MAIN(TestNotFoundWarning)
#include "tst_notfoundwarning.moc"
