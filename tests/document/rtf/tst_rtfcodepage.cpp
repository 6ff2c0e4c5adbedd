/*
 * Checks how RtfCodepage turns bytes of a given code page into text. Fixed rows pin known words
 * and the handling of bytes without a character, and one test ties the 1251 table to the one in
 * Cp1251. The remaining tests compare each listed code page with Qt's own converter, and skip
 * where this Qt has none. Single-byte pages are compared over all 256 bytes at once, double-byte
 * pages over all pairs and then over random runs.
 */
#include "document/rtf/rtfcodepage.h"
#include "document/rtf/rtfcodepagetables_p.h"

#include "common/cp1251.h"
#include "support/testmain.h"

#include <QRandomGenerator>
#include <QStringDecoder>
#include <QtTest>

namespace {

// Qt's own converter of a code page, valid only in a Qt built with ICU.
QString converterDecode(int codepage, QByteArrayView bytes)
{
    // Stateless makes the decoder treat the bytes as complete input, with nothing kept for a later
    // call.
    QStringDecoder decoder(RtfCodepage::codecName(codepage), QStringDecoder::Flag::Stateless);
    return decoder.decode(bytes);
}

bool hasConverter(int codepage)
{
    return QStringDecoder(RtfCodepage::codecName(codepage)).isValid();
}

QString hex(QByteArrayView bytes)
{
    return QString::fromLatin1(bytes.toByteArray().toHex(' '));
}

} // namespace

class TestRtfCodepage : public QObject
{
    Q_OBJECT

private slots:
    void decode_data()
    {
        QTest::addColumn<int>("codepage");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("1251 Cyrillic") << 1251 << QByteArray("\xcf\xf0\xe8\xe2\xe5\xf2") << u"Привет"_qs;
        QTest::newRow("1252 accents and euro") << 1252 << QByteArray("caf\xe9 \x80") << u"café €"_qs;
        QTest::newRow("1250 Czech") << 1250 << QByteArray("\x9a\xe8\xf8") << u"ščř"_qs;
        QTest::newRow("1253 Greek") << 1253 << QByteArray("\xe1\xe2\xe3") << u"αβγ"_qs;
        QTest::newRow("866 Cyrillic") << 866 << QByteArray("\x8f\xe0\xa8") << u"При"_qs;
        QTest::newRow("KOI8-R Cyrillic") << 20866 << QByteArray("\xf0\xd2\xc9") << u"При"_qs;
        QTest::newRow("unknown code page reads as 1252") << 4242 << QByteArray("\xe9") << u"é"_qs;
        QTest::newRow("no code page reads as 1252") << 0 << QByteArray("\xe9") << u"é"_qs;
        QTest::newRow("1253 byte without a character") << 1253 << QByteArray("a\xff") << u"a\uFFFD"_qs;
        QTest::newRow("932 Japanese") << 932 << QByteArray("\x82\xa0\x93\xfa\x96\x7b") << u"あ日本"_qs;
        // 0xB1 is a whole character in 932, not a lead byte, so the "x" after it must not be
        // swallowed as a trail.
        QTest::newRow("932 single-byte katakana") << 932 << QByteArray("\xb1x") << u"ｱx"_qs;
        QTest::newRow("936 Chinese") << 936 << QByteArray("\xc4\xe3\xba\xc3!") << u"你好!"_qs;
        QTest::newRow("949 Korean") << 949 << QByteArray("\xc7\xd1\xb1\xdb") << u"한글"_qs;
        QTest::newRow("950 Chinese") << 950 << QByteArray("\xa4\xa4\xa4\xe5") << u"中文"_qs;
        // 0x20 cannot be a trail byte, so 0x81 alone becomes U+FFFD and the space is read again as
        // itself. The literal is split because "a" is a hex digit and would otherwise join the
        // \x20 escape.
        QTest::newRow("936 trail that cannot follow is read alone")
            << 936 << QByteArray("\x81\x20" "a") << u"\uFFFD a"_qs;
        // The same bytes as in the 936 row, but this code page marks an unreadable character with
        // U+001A instead of U+FFFD.
        QTest::newRow("932 substitute is SUB") << 932 << QByteArray("\x81\x20") << u"\u001A "_qs;
        QTest::newRow("936 lead byte at the end is left out") << 936 << QByteArray("a\xc4") << u"a"_qs;
        // Here the second byte can be a trail, so both bytes are used up by one substitute and
        // reading goes on at "a".
        QTest::newRow("950 pair without a character is one substitute")
            << 950 << QByteArray("\x81\x81" "a") << u"\uFFFDa"_qs;
    }

    void decode()
    {
        QFETCH(int, codepage);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QCOMPARE(RtfCodepage::decode(codepage, bytes), text);
    }

    // The RTF reader and the plain files read Windows-1251 through one table.
    void table1251_isTheProgramsTable()
    {
        const auto &chars = RtfCodepage::table(1251).chars;
        // This form of std::equal takes its length from the first range only, so the Cp1251 table
        // must have at least as many entries.
        QVERIFY(std::equal(chars.begin(), chars.end(), Cp1251::table().begin()));
    }

    void singleByte_matchesQtConverter_data()
    {
        QTest::addColumn<int>("codepage");
        for (const int codepage : RtfCodepage::singleByteCodepages)
            QTest::newRow(qPrintable(QString::number(codepage))) << codepage;
    }

    // The tables were made from Qt's converters in a Qt built with ICU; where
    // those exist, every byte must still read the same.
    void singleByte_matchesQtConverter()
    {
        QFETCH(int, codepage);
        if (!hasConverter(codepage))
            QSKIP("this Qt has no converter for the code page (built without ICU): nothing to compare with");
        // Byte b stands at index b, and a single-byte page gives one UTF-16 unit per byte, so
        // expected.at(b) below is the character for byte b.
        QByteArray all;
        for (int b = 0; b < 256; ++b)
            all += char(b);
        const QString expected = converterDecode(codepage, all);
        // decode and the raw table are compared separately, so a fault in the lookup can be told
        // from a wrong entry.
        QCOMPARE(RtfCodepage::decode(codepage, all), expected);
        for (int b = 0; b < 256; ++b)
            QCOMPARE(RtfCodepage::table(codepage).chars[b], expected.at(b).unicode());
    }

    void doubleByte_matchesQtConverter_data()
    {
        QTest::addColumn<int>("codepage");
        for (const int codepage : RtfCodepage::doubleByteCodepages)
            QTest::newRow(qPrintable(QString::number(codepage))) << codepage;
    }

    // Every byte alone, every lead byte with every trail byte (alone and
    // followed by a letter, so that a trail read again shows), and random runs
    // of bytes, mostly from the upper half.
    void doubleByte_matchesQtConverter()
    {
        QFETCH(int, codepage);
        if (!hasConverter(codepage))
            QSKIP("this Qt has no converter for the code page (built without ICU): nothing to compare with");
        QVERIFY(RtfCodepage::isDoubleByte(codepage));
        // QFAIL inside the lambda leaves only the lambda. The loops therefore ask
        // currentTestFailed and stop, or one wrong table could report thousands of failures.
        const auto check = [codepage](QByteArrayView bytes) {
            const QString actual = RtfCodepage::decode(codepage, bytes);
            const QString expected = converterDecode(codepage, bytes);
            if (actual != expected)
                QFAIL(qPrintable(QStringLiteral("bytes %1").arg(hex(bytes))));
        };
        for (int b = 0; b < 256; ++b) {
            const char byte = char(b);
            check(QByteArrayView(&byte, 1));
            for (int trail = 0; trail < 256; ++trail) {
                // In 936, for example, 81 20 41 must give U+FFFD, a space and "A": the trail is
                // not lost and the letter is not drawn into a pair.
                const char bytes[3] = {byte, char(trail), 'A'};
                check(QByteArrayView(bytes, 2));
                check(QByteArrayView(bytes, 3));
                if (QTest::currentTestFailed())
                    return;
            }
        }
        // Seeding with the code page number gives the same runs each time, so a failure can be
        // repeated.
        QRandomGenerator random(codepage);
        for (int run = 0; run < 2000; ++run) {
            // bounded(24) gives 0 to 23, so a run has 1 to 24 bytes. The array may start
            // uninitialized because the loop below sets every byte.
            QByteArray bytes(1 + int(random.bounded(24)), Qt::Uninitialized);
            // About one byte in four falls in 0x00 to 0x7F and the others in 0x80 to 0xFF, which
            // mixes pairs, broken pairs and plain characters in one run.
            for (char &b : bytes)
                b = char(random.bounded(4) == 0 ? random.bounded(0x80) : 0x80 + random.bounded(0x80));
            check(bytes);
            if (QTest::currentTestFailed())
                return;
        }
    }
};

TALVIR_GUILESS_TEST_MAIN(TestRtfCodepage)
#include "tst_rtfcodepage.moc"
