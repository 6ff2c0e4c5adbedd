#include "ui/quietmoment.h"

#include "support/testmain.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QtTest>

// A box raised from the event loop waits for a quiet moment: the keys and
// clicks the user makes meanwhile go where they were meant to.
class TestQuietMoment : public QObject
{
    Q_OBJECT

private slots:
    void whenQuiet_whileTyping_waitsAndTheKeysReachTheirWidget()
    {
        QLineEdit field;
        field.show();
        QuietMoment quiet;
        QElapsedTimer sinceLastKey;
        QStringList ran;
        quiet.whenQuiet([&] { ran << QString::number(sinceLastKey.elapsed()); });
        // Typing for twice the quiet time, a key every 100 ms.
        QElapsedTimer typing;
        typing.start();
        QString typed;
        while (typing.elapsed() < 2 * QuietMoment::quietMs) {
            QTest::keyClick(&field, Qt::Key_A);
            sinceLastKey.start();
            typed += u'a';
            QTest::qWait(100);
            QVERIFY(ran.isEmpty());
        }
        QCOMPARE(field.text(), typed);
        QTRY_COMPARE_WITH_TIMEOUT(ran.size(), 1, 5 * QuietMoment::quietMs);
        QVERIFY(ran.front().toInt() >= QuietMoment::quietMs);
    }

    void whenQuiet_whileAButtonIsHeld_waitsForItsRelease()
    {
        QLineEdit field;
        field.show();
        QuietMoment quiet;
        bool ran = false;
        QTest::mousePress(&field, Qt::LeftButton);
        quiet.whenQuiet([&] { ran = true; });
        QTest::qWait(2 * QuietMoment::quietMs);
        QVERIFY(!ran);
        QTest::mouseRelease(&field, Qt::LeftButton);
        QVERIFY(!ran);
        QTRY_VERIFY_WITH_TIMEOUT(ran, 5 * QuietMoment::quietMs);
    }

    void whenQuiet_severalTasks_runOnceEachInOrder()
    {
        QuietMoment quiet;
        QStringList ran;
        // The first task gives another while it runs, as a box's own event loop may.
        quiet.whenQuiet([&] {
            ran << "first";
            quiet.whenQuiet([&] { ran << "third"; });
        });
        quiet.whenQuiet([&] { ran << "second"; });
        QTRY_COMPARE_WITH_TIMEOUT(ran, (QStringList{"first", "second", "third"}), 10 * QuietMoment::quietMs);
        QTest::qWait(2 * QuietMoment::quietMs);
        QCOMPARE(ran, (QStringList{"first", "second", "third"}));
    }
};

TALVIR_TEST_MAIN(TestQuietMoment)
#include "tst_quietmoment.moc"
