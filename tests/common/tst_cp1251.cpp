/*
 * Checks Cp1251 in three ways: against rows of bytes and text written by hand, by sending all 256
 * byte values there and back, and against converters from Qt and Windows. Each slot ending in
 * _data fills a table, and the slot of the same name then runs once per row. The strict encode()
 * gives no value when some character has no byte, while encodeLossy() puts a question mark in its
 * place. The Qt comparison is skipped at run time where the converter is absent; the Windows one
 * is compiled only there.
 */
#include "common/cp1251.h"
#include "support/testmain.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <QtTest>

#include <optional>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

using Bytes = std::optional<QByteArray>;
// QTest::addColumn accepts only types known to the meta-object system, and the encode table has a
// column of this one.
Q_DECLARE_METATYPE(Bytes)

class TestCp1251 : public QObject
{
    Q_OBJECT

private slots:
    void decode_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QByteArray() << QString();
        QTest::newRow("ASCII") << QByteArray("names.txt") << QStringLiteral("names.txt");
        QTest::newRow("Cyrillic") << QByteArray("\xcf\xf0\xe8\xe2\xe5\xf2") << QStringLiteral("Привет");
        QTest::newRow("Ё and ё") << QByteArray("\xa8\xb8") << QStringLiteral("Ёё");
        QTest::newRow("numero, euro, dash") << QByteArray("\xb9\x88\x97") << QStringLiteral("№€—");
        QTest::newRow("control bytes and CR LF stay") << QByteArray("a\x01\r\n", 4)
                                                      << QStringLiteral("a\x01\r\n");
        // Both lengths are given because a plain C string would end at the zero, leaving just "a"
        // on each side.
        QTest::newRow("a zero byte is a character") << QByteArray("a\0b", 3) << QStringView(u"a\0b", 3).toString();
    }

    void decode()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QCOMPARE(Cp1251::decode(bytes), text);
    }

    void encode_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Bytes>("bytes");
        // An optional that holds an empty array, not an empty optional: empty text encodes
        // successfully to no bytes.
        QTest::newRow("empty") << QString() << Bytes(QByteArray());
        QTest::newRow("Cyrillic") << QStringLiteral("Привет") << Bytes("\xcf\xf0\xe8\xe2\xe5\xf2");
        // A real question mark must succeed, so its presence in the output cannot serve as the
        // sign of a failed conversion.
        QTest::newRow("a question mark is itself") << QStringLiteral("a?") << Bytes("a?");
        QTest::newRow("euro") << QStringLiteral("€") << Bytes("\x88");
        QTest::newRow("no byte for CJK") << QStringLiteral("日本") << Bytes();
        // The first three letters do have bytes, yet the answer is no value at all rather than
        // "caf".
        QTest::newRow("no byte for Latin with accent") << QStringLiteral("café") << Bytes();
        QTest::newRow("no byte for an emoji") << QStringLiteral("a\U0001F600") << Bytes();
        QTest::newRow("no byte for a lone surrogate") << QString(QChar(0xD800)) << Bytes();
        QTest::newRow("no byte for the replacement character") << QStringLiteral("\uFFFD") << Bytes();
    }

    void encode()
    {
        QFETCH(QString, text);
        QFETCH(Bytes, bytes);
        QCOMPARE(Cp1251::encode(text), bytes);
    }

    void encodeLossy_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("all representable") << QStringLiteral("Шрифт 1") << QByteArray("\xd8\xf0\xe8\xf4\xf2 1");
        QTest::newRow("one mark per character") << QStringLiteral("Я日本z") << QByteArray("\xdf??z");
        // The emoji takes two UTF-16 units but earns one mark, so five units of text become four
        // bytes.
        QTest::newRow("CJK and an emoji") << QStringLiteral("Я日\U0001F600z") << QByteArray("\xdf??z");
        QTest::newRow("a surrogate pair is one character") << QStringLiteral("\U0001F600!")
                                                           << QByteArray("?!");
        // The high surrogate is the last unit, so there is no following unit to pair it with.
        QTest::newRow("a lone surrogate at the end") << QStringLiteral("a") + QChar(0xD800) << QByteArray("a?");
        // Taking two units for every high surrogate would swallow the letter after it.
        QTest::newRow("a lone surrogate before a letter keeps the letter")
            << QString(QChar(0xD800)) + QStringLiteral("Я") << QByteArray("?\xdf");
        QTest::newRow("empty") << QString() << QByteArray();
    }

    void encodeLossy()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QCOMPARE(Cp1251::encodeLossy(text), bytes);
    }

    // Every byte comes back as itself (the converter gives even the byte the
    // code page leaves undefined, 0x98, a character of its own), so names and
    // paths read from the program's files compare and reopen exactly.
    void everyByte_roundTrips()
    {
        for (int b = 0; b < 256; ++b) {
            const QByteArray byte(1, char(b));
            const QString text = Cp1251::decode(byte);
            // Checked before at(0) below, which needs a character to be there; QCOMPARE leaves the
            // slot when it fails.
            QCOMPARE(text.size(), 1);
            QVERIFY2(text.at(0) != QChar::ReplacementCharacter, qPrintable(QString::number(b, 16)));
            QCOMPARE(Cp1251::encode(text), Bytes(byte));
        }
    }

    // The table was made from Qt's own converter in a Qt built with ICU; where
    // that converter exists, both must still agree on every byte, both ways.
    void table_matchesQtConverter()
    {
        QStringDecoder decoder("windows-1251", QStringDecoder::Flag::Stateless);
        QStringEncoder encoder("windows-1251", QStringEncoder::Flag::Stateless);
        if (!decoder.isValid() || !encoder.isValid())
            QSKIP("this Qt has no Windows-1251 converter (built without ICU): nothing to compare with");
        QByteArray all;
        for (int b = 0; b < 256; ++b)
            all += char(b);
        // Position k holds the character for byte k, so one comparison of the whole string covers
        // the full table.
        const QString expected = decoder.decode(all);
        QCOMPARE(Cp1251::decode(all), expected);
        QCOMPARE(Cp1251::encode(expected), Bytes(all));
        QCOMPARE(encoder.encode(Cp1251::decode(all)), all);
    }

#ifdef Q_OS_WIN
    // Windows' own conversion of its code page 1251 reads every byte the same
    // way (0x98, which the code page leaves out, as U+0098 in both).
    void table_matchesWindowsConversion()
    {
        QByteArray all;
        for (int b = 0; b < 256; ++b)
            all += char(b);
        wchar_t wide[256];
        // The count of 256 is passed instead of relying on a terminator, since the very first byte
        // is zero. The returned 256 shows that the bytes gave as many UTF-16 units as there were
        // bytes.
        QCOMPARE(MultiByteToWideChar(1251, 0, all.constData(), 256, wide, 256), 256);
        const QString expected = QString::fromWCharArray(wide, 256);
        QCOMPARE(Cp1251::decode(all), expected);
        char bytes[256];
        QCOMPARE(WideCharToMultiByte(1251, 0, wide, 256, bytes, 256, nullptr, nullptr), 256);
        QCOMPARE(Cp1251::encode(expected), Bytes(QByteArray(bytes, 256)));
    }
#endif
};

TALVIR_GUILESS_TEST_MAIN(TestCp1251)
#include "tst_cp1251.moc"
