/*
 * Runs readInteger over byte strings, with one pair of slots for texts it must accept and one for
 * texts it must refuse. Accepted rows compare the int it returns. Refused rows must throw a
 * Failure whose message quotes the whole text, not just the part that could not be read.
 */
#include "common/failure.h"
#include "common/cp1251.h"
#include "common/integer.h"
#include "support/testmain.h"

#include <QtTest>

class TestInteger : public QObject
{
    Q_OBJECT

private slots:
    void readInteger_valid_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("value");
        QTest::newRow("plain") << QByteArray("12") << 12;
        QTest::newRow("leading spaces") << QByteArray("  12") << 12;
        QTest::newRow("plus") << QByteArray("+12") << 12;
        QTest::newRow("minus") << QByteArray("-8") << -8;
        QTest::newRow("leading zeros") << QByteArray("007") << 7;
        QTest::newRow("max") << QByteArray("2147483647") << 2147483647;
        // 2147483648 does not fit a 32-bit int, so the lowest value is built by subtraction
        // instead of as a negated literal.
        QTest::newRow("min") << QByteArray("-2147483648") << int(-2147483647 - 1);
        QTest::newRow("dollar hex") << QByteArray("$1F") << 31;
        QTest::newRow("x hex") << QByteArray("xff") << 255;
        QTest::newRow("X hex") << QByteArray("XA") << 10;
        QTest::newRow("0x hex") << QByteArray("0x10") << 16;
        QTest::newRow("0X hex") << QByteArray(" 0XfF") << 255;
        // Hex digits fill the 32 bits directly, so $FFFFFFFF is -1, whereas decimal 2147483648 is
        // refused as an overflow. Only a ninth significant digit, as in $100000000, is too much
        // for hex.
        QTest::newRow("hex 32-bit pattern") << QByteArray("$FFFFFFFF") << -1;
        QTest::newRow("hex high bit") << QByteArray("$80000000") << int(-2147483647 - 1);
    }

    void readInteger_valid()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, value);
        QCOMPARE(readInteger(text), value);
    }

    void readInteger_invalid_reportsWholeText_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("empty") << QByteArray("");
        QTest::newRow("only spaces") << QByteArray("   ");
        // Spaces are skipped before the number but not after it, and the tab row shows that other
        // white space is not skipped at all.
        QTest::newRow("trailing space") << QByteArray("12 ");
        QTest::newRow("tab before") << QByteArray("\t12");
        QTest::newRow("sign alone") << QByteArray("-");
        QTest::newRow("double sign") << QByteArray("+-1");
        QTest::newRow("decimal overflow") << QByteArray("2147483648");
        QTest::newRow("negative overflow") << QByteArray("-2147483649");
        QTest::newRow("hex overflow") << QByteArray("$100000000");
        QTest::newRow("hex without digits") << QByteArray("$");
        QTest::newRow("0x without digits") << QByteArray("0x");
        QTest::newRow("signed hex") << QByteArray("-$10");
        QTest::newRow("hex digit in decimal") << QByteArray("1F");
        QTest::newRow("fraction") << QByteArray("12.5");
        QTest::newRow("cyrillic") << QByteArray("\xe4\xe5\xf1\xff\xf2\xfc");
    }

    void readInteger_invalid_reportsWholeText()
    {
        QFETCH(QByteArray, text);
        try {
            readInteger(text);
            // Reached only when readInteger returns normally, so a text wrongly accepted fails the
            // row.
            QFAIL("no failure");
        } catch (const Failure &failure) {
            // The message holds Unicode text, so the raw bytes have to be read as Windows-1251
            // before they can be compared with it.
            const QString shown = Cp1251::decode(text);
            QCOMPARE(failure.message(), QStringLiteral("'%1' is not a valid integer value").arg(shown));
        }
    }
};

TALVIR_GUILESS_TEST_MAIN(TestInteger)
#include "tst_integer.moc"
