/*
 * Checks the text an error box shows for a failure message: errorBoxText adds a full stop when the
 * last character's code is above that of the full stop itself, and otherwise returns the message
 * as it is.
 */
#include "common/failure.h"
#include "support/testmain.h"

#include <QtTest>

class TestFailure : public QObject
{
    Q_OBJECT

private slots:
    void errorBoxText_addsFullStopAboveDot_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        QTest::newRow("file name") << "Cannot open file font.dat" << "Cannot open file font.dat.";
        QTest::newRow("closing parenthesis") << "List index out of bounds (2)"
                                             << "List index out of bounds (2)";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("ends in full stop") << "Done." << "Done.";
        // The codes on either side of '.' (0x2E) pin the comparison as strictly greater: 0x2D
        // gains nothing and 0x2F gains a stop, while "Done." above shows that 0x2E itself is not
        // doubled.
        QTest::newRow("ends in hyphen (0x2D)") << "a-" << "a-";
        QTest::newRow("ends in slash (0x2F)") << "a/" << "a/.";
        QTest::newRow("ends in digit") << "Error 5" << "Error 5.";
        QTest::newRow("ends in quote (0x27)") << "'x' is" << "'x' is.";
        QTest::newRow("empty path") << "Cannot open file " << "Cannot open file ";
        QTest::newRow("cyrillic") << QStringLiteral("Cannot open file Риид ми.txt")
                                  << QStringLiteral("Cannot open file Риид ми.txt.");
    }

    void errorBoxText_addsFullStopAboveDot()
    {
        QFETCH(QString, message);
        QFETCH(QString, shown);
        QCOMPARE(errorBoxText(message), shown);
    }
};

TALVIR_GUILESS_TEST_MAIN(TestFailure)
#include "tst_failure.moc"
