/*
 * Feeds Windows-1251 bytes to a normalizer and compares the decoded text, in which CR, LF and CR
 * LF have each become a single line feed. The helper feeds the pieces in order into one output
 * string and then finishes, as a caller reading a file in chunks would. The main concern is state
 * carried between pieces, since a CR LF pair may be cut in two.
 */
#include "document/lineendnormalizer.h"

#include <QtTest>

namespace {

QString normalize(const QList<QByteArrayView> &pieces)
{
    // A fresh normalizer for each call keeps a CR at the end of one text from affecting the next.
    // finish() comes after the last piece and writes to the same string.
    LineEndNormalizer normalizer;
    QString out;
    for (QByteArrayView piece : pieces)
        normalizer.feed(piece, out);
    normalizer.finish(out);
    return out;
}

} // namespace

class TestLineEndNormalizer : public QObject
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
        // The first CR ends the line "a" and the CR LF pair ends an empty one, so two line feeds
        // come out, not three.
        QTest::newRow("CR CR LF is one empty line") << QByteArray("a\r\r\nb") << "a\n\nb";
        QTest::newRow("LF CR is two line ends") << QByteArray("a\n\rb") << "a\n\nb";
        QTest::newRow("LF LF") << QByteArray("\n\n") << "\n\n";
        QTest::newRow("empty") << QByteArray() << "";
        // "Привет" in Windows-1251
        QTest::newRow("Cyrillic") << QByteArray("\xcf\xf0\xe8\xe2\xe5\xf2") << "Привет";
        QTest::newRow("upper half") << QByteArray("\xa8\xb8\x96\xb9") << "Ёё–№";
        // The explicit size of 3 is needed because a C string would end at the zero byte and lose
        // the "y".
        QTest::newRow("zero byte is visible") << QByteArray("x\0y", 3) << "x\u2400y";
        QTest::newRow("tab kept") << QByteArray("a\tb") << "a\tb";
    }

    void feed_onePiece()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QCOMPARE(normalize({bytes}), text);
    }

    // The pieces are of the reader's choosing: cutting anywhere, into two or
    // into single bytes, must not change the text.
    void feed_anySplit_sameAsOnePiece()
    {
        // Mixes the line end forms and finishes with a lone CR, whose line end must appear
        // although no byte follows to settle whether it was half of a pair.
        const QByteArray bytes("one\r\ntwo\nthree\rfour\r\r\nfive\n\rsix\r\n\r\n\xc0\r");
        const QString whole = normalize({bytes});
        QCOMPARE(whole, "one\ntwo\nthree\nfour\n\nfive\n\nsix\n\n\u0410\n");
        // Both ends are included, so an empty first piece and an empty last piece are tried as
        // well.
        for (qsizetype cut = 0; cut <= bytes.size(); ++cut) {
            const QByteArrayView view(bytes);
            QCOMPARE(normalize({view.first(cut), view.sliced(cut)}), whole);
        }
        QList<QByteArrayView> bytewise;
        for (qsizetype i = 0; i < bytes.size(); ++i)
            bytewise.append(QByteArrayView(bytes).sliced(i, 1));
        QCOMPARE(normalize(bytewise), whole);
    }
};

QTEST_GUILESS_MAIN(TestLineEndNormalizer)
#include "tst_lineendnormalizer.moc"
