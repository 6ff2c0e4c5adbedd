/*
 * Checks that RtfTokenizer gives the same tokens for an RTF byte stream wherever the stream is
 * cut. A recording handler writes the callbacks down as one line of words, tokensOf feeds the data
 * at a fixed piece size and finishes the tokenizer, and the test compares the lines for several
 * sizes with the expected one. A cut may spread a run of text or binary data over several
 * callbacks, so the recorder joins neighbouring runs.
 */
#include "document/rtf/rtftokenizer.h"
#include "support/testmain.h"

#include <QtTest>

namespace {

// Writes the tokens down, one a word: "{" "}" "\b0" "\*" "'e0" "#N" (N bytes of
// \bin data) and text in double quotes, consecutive runs joined.
class TokenRecorder final : public RtfTokenizer::Handler
{
public:
    QString tokens() const { return m_tokens.join(u' '); }

    void groupStart() override { add(u"{"_qs); }
    void groupEnd() override { add(u"}"_qs); }
    void controlWord(QByteArrayView name, bool hasParameter, int parameter) override
    {
        add(u'\\' + QString::fromLatin1(name) + (hasParameter ? QString::number(parameter) : QString()));
    }
    void controlSymbol(char symbol) override
    {
        add(u'\\' + (symbol == '\n' ? u"n"_qs : QString(QLatin1Char(symbol))));
    }
    void text(QByteArrayView bytes) override
    {
        // No other kind of token starts with a double quote, so the first character identifies a
        // text run. New bytes go in before its closing quote.
        if (!m_tokens.isEmpty() && m_tokens.back().startsWith(u'"'))
            m_tokens.back().insert(m_tokens.back().size() - 1, QString::fromLatin1(bytes));
        else
            add(u'"' + QString::fromLatin1(bytes) + u'"');
    }
    void hexByte(uint8_t byte) override { add(u'\'' + QString::number(byte, 16)); }
    void binary(QByteArrayView bytes) override
    {
        // Data cut in pieces is counted as one.
        if (!m_tokens.isEmpty() && m_tokens.back().startsWith(u'#'))
            m_tokens.back() = u'#' + QString::number(m_tokens.back().sliced(1).toInt() + bytes.size());
        else
            add(u'#' + QString::number(bytes.size()));
    }

private:
    void add(const QString &token) { m_tokens.append(token); }
    QStringList m_tokens;
};

// pieceSize must be positive, or the loop would not advance. The last piece is shortened to what
// remains.
QString tokensOf(QByteArrayView data, qsizetype pieceSize)
{
    TokenRecorder recorder;
    RtfTokenizer tokenizer(recorder);
    for (qsizetype i = 0; i < data.size(); i += pieceSize)
        tokenizer.feed(data.sliced(i, std::min(pieceSize, data.size() - i)));
    // A control word at the very end has no delimiter to close it, so the \pa of "x\pa" depends on
    // this call.
    tokenizer.finish();
    return recorder.tokens();
}

} // namespace

class TestRtfTokenizer : public QObject
{
    Q_OBJECT

private slots:
    void tokens_anyCut_same_data();
    void tokens_anyCut_same();
};


void TestRtfTokenizer::tokens_anyCut_same_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("tokens");
    QTest::newRow("group, word, text, hex") << QByteArray("{\\b0 ab\\'e0}") << u"{ \\b0 \"ab\" 'e0 }"_qs;
    QTest::newRow("one delimiting space consumed") << QByteArray("\\par  x") << u"\\par \" x\""_qs;
    QTest::newRow("negative parameter") << QByteArray("\\li-720 x") << u"\\li-720 \"x\""_qs;
    QTest::newRow("minus without digits is text") << QByteArray("\\b-x") << u"\\b \"-x\""_qs;
    // Both numbers are beyond 32 bits and stop at the limits of int instead of wrapping around.
    QTest::newRow("parameter saturates") << QByteArray("\\fs99999999999 \\fi-99999999999")
                                         << u"\\fs2147483647 \\fi-2147483648"_qs;
    // The space ends the word and is not data. The next three bytes are taken raw, braces and
    // backslash alike, so x is text again and the last brace closes a group.
    QTest::newRow("bin data is raw") << QByteArray("\\bin3 {}\\x}") << u"\\bin3 #3 \"x\" }"_qs;
    QTest::newRow("bin0 has no data") << QByteArray("\\bin0 {") << u"\\bin0 {"_qs;
    QTest::newRow("symbols") << QByteArray("\\*\\~\\{\\\\") << u"\\* \\~ \\{ \\\\"_qs;
    QTest::newRow("backslash before a line end") << QByteArray("a\\\r\nb") << u"\"a\" \\n \"b\""_qs;
    // A length of 7 takes in the literal's closing NUL, so a NUL at the very end is covered too.
    QTest::newRow("line ends and NUL dropped") << QByteArray("a\r\nb\0c", 7) << u"\"abc\""_qs;
    // z is no hex digit, so the escape's opening is dropped and z stays as text. The second escape
    // runs out of data after one digit and gives nothing.
    QTest::newRow("invalid hex escape dropped") << QByteArray("\\'zq\\'4") << u"\"zq\""_qs;
    QTest::newRow("upper-case hex") << QByteArray("\\'C6") << u"'c6"_qs;
    QTest::newRow("word cut by the end") << QByteArray("x\\pa") << u"\"x\" \\pa"_qs;
    // The eight letters beyond 32 are swallowed and do not turn into text, and the space still
    // counts as the delimiter.
    QTest::newRow("long name cut") << "\\" + QByteArray(40, 'a') + " x" << u"\\"_qs + QString(32, u'a') + u" \"x\""_qs;
}

void TestRtfTokenizer::tokens_anyCut_same()
{
    QFETCH(QByteArray, data);
    QFETCH(QString, tokens);
    // Size 1 cuts inside each word, escape and CR LF pair, while data.size() + 1 passes everything
    // in one call.
    for (const qsizetype piece : {qsizetype(1), qsizetype(2), qsizetype(3), data.size() + 1})
        QCOMPARE(tokensOf(data, piece), tokens);
}

TALVIR_TEST_MAIN(TestRtfTokenizer)
#include "tst_rtftokenizer.moc"
