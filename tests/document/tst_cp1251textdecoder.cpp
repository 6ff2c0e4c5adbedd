/*
 * Pins how Cp1251TextDecoder turns Windows-1251 bytes into text whose line ends are single line
 * feeds. The helper feeds a list of pieces to a new decoder and then finishes it, so the tests
 * compare plain strings. A table of byte and text pairs fixes the mapping for one piece, a second
 * test cuts one sample at every position, and the last one takes the decoder from the factory.
 */
#include "document/cp1251textdecoder.h"
#include "document/plaintextdecoders.h"
#include "support/testmain.h"

#include <QtTest>

namespace {

QString decode(const QList<QByteArrayView> &pieces)
{
    Cp1251TextDecoder decoder;
    QString out;
    for (QByteArrayView piece : pieces)
        decoder.feed(piece, out);
    // Comes after the last piece and writes to the same string, so whatever the decoder still
    // holds back at the end of the input is part of the result.
    decoder.finish(out);
    return out;
}

} // namespace

class TestCp1251TextDecoder : public QObject
{
    Q_OBJECT

private slots:
    void feed_onePiece_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("CR LF") << QByteArray("a\r\nb\r\n") << "a\nb\n";
        QTest::newRow("LF") << QByteArray("a\nb\n") << "a\nb\n";
        QTest::newRow("CR") << QByteArray("a\rb\r") << "a\nb\n";
        // The first CR ends the line by itself and the CR LF after it is one more line end, hence
        // two line feeds.
        QTest::newRow("CR CR LF is one empty line") << QByteArray("a\r\r\nb") << "a\n\nb";
        QTest::newRow("LF CR is two line ends") << QByteArray("a\n\rb") << "a\n\nb";
        QTest::newRow("LF LF") << QByteArray("\n\n") << "\n\n";
        QTest::newRow("empty") << QByteArray() << "";
        // "Привет" in Windows-1251
        QTest::newRow("Cyrillic") << QByteArray("\xcf\xf0\xe8\xe2\xe5\xf2") << "Привет";
        QTest::newRow("upper half") << QByteArray("\xa8\xb8\x96\xb9") << "Ёё–№";
        // The length 3 is given because a literal passed without one would end at its zero byte.
        QTest::newRow("zero byte is visible") << QByteArray("x\0y", 3) << "x\u2400y";
        QTest::newRow("tab kept") << QByteArray("a\tb") << "a\tb";
        QTest::newRow("other control bytes kept") << QByteArray("\x01\x0b\x0c\x1f") << "\x01\x0b\x0c\x1f";
        QTest::newRow("byte the code page leaves undefined") << QByteArray("\x98") << "\u0098";
    }

    void feed_onePiece()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QCOMPARE(decode({bytes}), text);
    }

    // The pieces are of the reader's choosing: cutting anywhere, into two or
    // into single bytes, must not change the text.
    void feed_anySplit_sameAsOnePiece()
    {
        const QByteArray bytes("one\r\ntwo\nthree\rfour\r\r\nfive\n\rsix\r\n\r\n\xc0\r");
        const QString whole = decode({bytes});
        QCOMPARE(whole, "one\ntwo\nthree\nfour\n\nfive\n\nsix\n\n\u0410\n");
        // The cut runs from 0 to the full size, so the first and last rounds also feed an empty
        // piece.
        for (qsizetype cut = 0; cut <= bytes.size(); ++cut) {
            const QByteArrayView view(bytes);
            QCOMPARE(decode({view.first(cut), view.sliced(cut)}), whole);
        }
        QList<QByteArrayView> bytewise;
        for (qsizetype i = 0; i < bytes.size(); ++i)
            bytewise.append(QByteArrayView(bytes).sliced(i, 1));
        QCOMPARE(decode(bytewise), whole);
    }

    // The readers take their decoder from the factory, which reads the
    // program's plain files as Windows-1251.
    void create_decodesWindows1251()
    {
        const auto decoder = PlainTextDecoders::create();
        QString out;
        // The piece ends between CR and LF, which must still give one line feed.
        decoder->feed("\xcf\xf0\xe8\r", out);
        decoder->feed("\n\xe2\xe5\xf2", out);
        decoder->finish(out);
        QCOMPARE(out, "При\nвет");
    }
};

TALVIR_GUILESS_TEST_MAIN(TestCp1251TextDecoder)
#include "tst_cp1251textdecoder.moc"
