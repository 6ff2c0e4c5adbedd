/*
 * Checks how Rtf::TextDecoder turns font-dependent bytes and numeric Unicode codes into one
 * QString. The table-driven tests push their input in step by step and then call flush, which
 * settles what is still held: bytes of a double-byte code page or a high surrogate waiting for its
 * partner. The other tests look at the state between calls, where a held item must come out ahead
 * of the next text and a font change must not alter how earlier bytes are read.
 */
#include "document/rtf/rtftextdecoder_p.h"
#include "support/testmain.h"

#include <QtTest>

class TestRtfTextDecoder : public QObject
{
    Q_OBJECT

private slots:
    void decode_pieces_characters_data();
    void decode_pieces_characters();
    void unicode_codes_surrogatesPairedOrReplaced_data();
    void unicode_codes_surrogatesPairedOrReplaced();
    void decode_afterLoneHighSurrogate_replacesIt();
    void setFont_otherCodepage_heldBytesKeepTheirOwn();
    void fontChanged_asksForTheFontAgain();
};

void TestRtfTextDecoder::decode_pieces_characters_data()
{
    QTest::addColumn<int>("codepage");
    QTest::addColumn<bool>("wingdings");
    QTest::addColumn<QList<QByteArray>>("pieces");
    QTest::addColumn<QString>("expected");

    QTest::newRow("Windows-1251") << 1251 << false << QList<QByteArray>{"\xcf\xf0\xe8\xe2\xe5\xf2"}
                                  << QString("Привет");
    QTest::newRow("Windows-1252") << 1252 << false << QList<QByteArray>{"caf\xe9"} << QString("café");
    QTest::newRow("control characters dropped, tab kept")
        << 1251 << false << QList<QByteArray>{QByteArray("a\x01\tb\x1f", 5)} << QString("a\tb");
    // In the symbol font 0xB7 is a bullet, U+2022, not the middle dot it would be in Windows-1252.
    QTest::newRow("symbol font: its glyphs as characters")
        << int(RtfCodepage::symbol) << false << QList<QByteArray>{"\xb7"} << u"\u2022"_qs;
    // 0x82 is a lead byte in code page 932 and means nothing alone, so it must be kept until 0xA0
    // arrives; decoding the pieces separately would lose the character.
    QTest::newRow("double-byte character cut between two pieces")
        << 932 << false << QList<QByteArray>{"\x82", "\xa0"} << u"\u3042"_qs;
}

void TestRtfTextDecoder::decode_pieces_characters()
{
    QFETCH(int, codepage);
    QFETCH(bool, wingdings);
    QFETCH(QList<QByteArray>, pieces);
    QFETCH(QString, expected);
    Rtf::TextDecoder decoder;
    decoder.setFont(codepage, wingdings);
    QString out;
    for (const QByteArray &piece : pieces)
        decoder.decode(piece, out);
    decoder.flush(out);
    QCOMPARE(out, expected);
}

void TestRtfTextDecoder::unicode_codes_surrogatesPairedOrReplaced_data()
{
    QTest::addColumn<QList<int>>("codes");
    QTest::addColumn<QString>("expected");

    QTest::newRow("Cyrillic") << QList<int>{1046} << QString("Ж");
    // A negative code stands for its value plus 65536: -4064 + 65536 = 61472, which is 0xF020.
    QTest::newRow("negative above 32767") << QList<int>{-4064} << u"\uF020"_qs;
    // -10179 + 65536 = 55357 (0xD83D) and -8704 + 65536 = 56832 (0xDE00), the same pair as in the
    // next row.
    QTest::newRow("a pair written as negatives") << QList<int>{-10179, -8704} << u"\U0001F600"_qs;
    QTest::newRow("a pair written as positives") << QList<int>{55357, 56832} << u"\U0001F600"_qs;
    QTest::newRow("lone high surrogate at the end") << QList<int>{55357} << u"\uFFFD"_qs;
    // A high surrogate cannot complete the one before it, so that one is replaced and the new one
    // waits in its turn; flush replaces the last.
    QTest::newRow("lone high surrogates in a row") << QList<int>{55357, 55357, 55357}
                                                   << u"\uFFFD\uFFFD\uFFFD"_qs;
    QTest::newRow("high surrogate before a letter") << QList<int>{55357, 1046} << u"\uFFFDЖ"_qs;
    QTest::newRow("lone low surrogate") << QList<int>{56832, 1046} << u"\uFFFDЖ"_qs;
    QTest::newRow("zero gives nothing") << QList<int>{0} << QString();
    QTest::newRow("beyond 16 bits gives nothing") << QList<int>{65536, INT_MAX} << QString();
    QTest::newRow("the lowest parameter gives nothing") << QList<int>{INT_MIN} << QString();
    QTest::newRow("high surrogate, then an invalid code") << QList<int>{55357, INT_MIN} << u"\uFFFD"_qs;
}

void TestRtfTextDecoder::unicode_codes_surrogatesPairedOrReplaced()
{
    QFETCH(QList<int>, codes);
    QFETCH(QString, expected);
    Rtf::TextDecoder decoder;
    QString out;
    for (const int code : codes)
        decoder.unicode(code, out);
    decoder.flush(out);
    QCOMPARE(out, expected);
    // Fails on an unpaired surrogate even if a mistaken expected column would let it through the
    // comparison.
    QVERIFY(out.isValidUtf16());
}

void TestRtfTextDecoder::decode_afterLoneHighSurrogate_replacesIt()
{
    Rtf::TextDecoder decoder;
    decoder.setFont(1251, false);
    QString out;
    decoder.unicode(55357, out);
    QCOMPARE(out, QString()); // it waits for its low half
    // Bytes cannot supply the low half, so U+FFFD is written for the waiting surrogate before the
    // text of this call.
    decoder.decode("\xc6", out);
    QCOMPARE(out, u"\uFFFDЖ"_qs);
}

void TestRtfTextDecoder::setFont_otherCodepage_heldBytesKeepTheirOwn()
{
    Rtf::TextDecoder decoder;
    decoder.setFont(932, false);
    QString out;
    // Both bytes of the character are here, yet the decoder still holds them and out stays empty.
    decoder.decode("\x82\xa0", out);
    QVERIFY(decoder.holdsBytes());
    QCOMPARE(out, QString());
    // setFont gets no output string, so the held character reaches out with the next decode, ahead
    // of Ж. It must be read with code page 932; under Windows-1251 the two bytes would be two
    // unrelated characters.
    decoder.setFont(1251, false);
    QVERIFY(!decoder.holdsBytes());
    decoder.decode("\xc6", out);
    QCOMPARE(out, u"\u3042Ж"_qs);
}

void TestRtfTextDecoder::fontChanged_asksForTheFontAgain()
{
    Rtf::TextDecoder decoder;
    QVERIFY(!decoder.fontKnown());
    decoder.setFont(1251, false);
    QVERIFY(decoder.fontKnown());
    decoder.fontChanged();
    QVERIFY(!decoder.fontKnown());
}

TALVIR_GUILESS_TEST_MAIN(TestRtfTextDecoder)
#include "tst_rtftextdecoder.moc"
