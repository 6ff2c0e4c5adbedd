/*
 * Compares the HTML that DocumentHtml builds piece by piece with what Qt writes for the same range
 * in one step. The helpers write RTF samples, which are read into documents, and run either way of
 * making HTML. Large ranges are compared by reading both results back, since the joined HTML need
 * not match letter by letter; a small range has to match exactly once the added tags are removed.
 * Further tests look at those tags and at the building in steps.
 */
#include "document/documenthtml.h"
#include "support/rtfdocument.h"
#include "support/testmain.h"

#include <QTextBlock>
#include <QTextDocumentFragment>
#include <QTextFrame>
#include <QtTest>

namespace {

// Numbers the words from the given start, so that blocks put one after another stay distinct:
// entries(2, 400) writes word400 and word401.
QByteArray entries(int count, int from = 0)
{
    QByteArray rtf;
    for (int i = from; i < from + count; ++i)
        rtf += "{\\b word" + QByteArray::number(i) + "} {\\i [w]} meaning of the word\\par\n";
    return rtf;
}

// Two cells a row. The first names its table and row, such as "t3r0", and the second is bold, so
// tables take part in the bold count as well.
QByteArray table(int rows, int tag)
{
    QByteArray rtf;
    for (int i = 0; i < rows; ++i)
        rtf += "\\trowd\\cellx2000\\cellx5000\\pard\\intbl t" + QByteArray::number(tag) + "r"
               + QByteArray::number(i) + "\\cell {\\b bold}\\cell\\row\n";
    // Resets the paragraph, which takes the text that follows out of the table.
    return rtf + "\\pard ";
}

// Paragraphs and tables, in turn, over several pieces.
QByteArray mixed()
{
    QByteArray rtf("{\\rtf1\\ansi ");
    // 16 rounds of 400 entries and a table of 30 rows make 6400 entries and 16 tables.
    for (int i = 0; i < 16; ++i)
        rtf += entries(400, i * 400) + table(30, i);
    return rtf + "last\\par}";
}

QString qtHtml(const QTextDocument &document, int start, int end)
{
    // A cursor wants a document it could edit; here it just selects, so casting the const away
    // changes nothing in it.
    QTextCursor range(const_cast<QTextDocument *>(&document));
    range.setPosition(start);
    range.setPosition(end, QTextCursor::KeepAnchor);
    return QTextDocumentFragment(range).toHtml();
}

QString builtHtml(const QTextDocument &document, int start, int end)
{
    DocumentHtml html(document, start, end - start);
    // Zero is the smallest budget, and each call still makes progress, so the loop goes through
    // many short steps and ends.
    while (!html.buildFor(0)) {
    }
    return html.html();
}

int tableCount(const QTextDocument &document)
{
    int tables = 0;
    // Looks at the direct children of the root frame, so a table inside another one is not
    // counted.
    for (const QTextFrame *frame : document.rootFrame()->childFrames())
        tables += qobject_cast<const QTextTable *>(frame) != nullptr;
    return tables;
}

int boldCharacters(const QTextDocument &document)
{
    // Counts characters and not fragments, because two documents with the same look may divide
    // their text into fragments differently.
    int bold = 0;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().fontWeight() > QFont::Normal)
                bold += it.fragment().length();
    return bold;
}

} // namespace

class TestDocumentHtml : public QObject
{
    Q_OBJECT

private slots:
    // Built in pieces, the HTML reads back as the same text, with the same
    // tables and the same formatting, as Qt's HTML of the range in one step.
    void pieces_sameAsOneStep_data()
    {
        QTest::addColumn<double>("from");
        QTest::addColumn<double>("to");
        QTest::newRow("the whole document") << 0.0 << 1.0;
        QTest::newRow("from inside a table on") << 0.37 << 1.0;
        QTest::newRow("up to inside a table") << 0.0 << 0.71;
        QTest::newRow("a middle part") << 0.2 << 0.6;
    }

    void pieces_sameAsOneStep()
    {
        QFETCH(double, from);
        QFETCH(double, to);
        const auto document = read(mixed());
        const int last = document->characterCount() - 1;
        // Makes sure that the ranges cross joins: even the middle part, 0.4 of more than four
        // pieces, is longer than one piece.
        QVERIFY(last > 4 * DocumentHtml::pieceCharacters);
        const int start = int(from * last);
        const int end = int(to * last);

        // Both results go through the same import, so whatever it changes is changed on both
        // sides.
        QTextDocument inPieces;
        inPieces.setHtml(builtHtml(*document, start, end));
        QTextDocument inOneStep;
        inOneStep.setHtml(qtHtml(*document, start, end));
        QCOMPARE(inPieces.toPlainText(), inOneStep.toPlainText());
        QCOMPARE(inPieces.blockCount(), inOneStep.blockCount());
        QCOMPARE(tableCount(inPieces), tableCount(inOneStep));
        // Keeps the comparison above from passing with no table on either side.
        QVERIFY(tableCount(inPieces) > 0);
        QCOMPARE(boldCharacters(inPieces), boldCharacters(inOneStep));
    }

    // A range of one piece is Qt's own HTML, to the character, once the tags
    // that repeat its CSS are taken out again.
    void smallRange_qtsHtmlWithTags_data()
    {
        QTest::addColumn<QByteArray>("rtf");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("length");
        QTest::newRow("a word") << QByteArray("{\\rtf1 {\\b bold} plain\\par}") << 0 << 4;
        QTest::newRow("nothing") << QByteArray("{\\rtf1 text\\par}") << 2 << 0;
        QTest::newRow("a table and more")
            << QByteArray("{\\rtf1 before\\par " + table(3, 0) + "after\\par}") << 0 << 60;
    }

    void smallRange_qtsHtmlWithTags()
    {
        QFETCH(QByteArray, rtf);
        QFETCH(int, start);
        QFETCH(int, length);
        const auto document = read(rtf);
        // Qt's cursor needs an end inside the document, whereas DocumentHtml gets the length as it
        // stands and has to stop at the last position itself.
        const int end = std::min(start + length, document->characterCount() - 1);
        DocumentHtml html(*document, start, length);
        QVERIFY(html.buildFor(1000));
        // The pattern wants the closing bracket right after the single letter, so Qt's <body> and
        // <span> stay in.
        static const QRegularExpression styleTags(QStringLiteral("</?[bius]>|<font color=\"#[0-9a-f]{6}\">|</font>"));
        QString untagged = html.html();
        untagged.remove(styleTags);
        QCOMPARE(untagged, qtHtml(*document, start, end));
    }

    // Each styled run says its look in tags too, inside its span, around
    // exactly its text; a run without a look gets none.
    void styledRun_tagsBesideTheCss_data()
    {
        QTest::addColumn<QByteArray>("run");
        QTest::addColumn<QString>("tagged");
        QTest::newRow("bold") << QByteArray("{\\b bold}") << u"><b>bold</b></span>"_qs;
        QTest::newRow("italic") << QByteArray("{\\i it}") << u"><i>it</i></span>"_qs;
        QTest::newRow("underline") << QByteArray("{\\ul under}") << u"><u>under</u></span>"_qs;
        QTest::newRow("struck out") << QByteArray("{\\strike gone}") << u"><s>gone</s></span>"_qs;
        // Colour 1 is red 200, green 0, blue 16, in hex c8, 00 and 10; the entry before it in the
        // colour table is empty.
        QTest::newRow("colour") << QByteArray("{\\cf1 red}") << u"><font color=\"#c80010\">red</font></span>"_qs;
        QTest::newRow("all at once") << QByteArray("{\\b\\i\\ul\\cf2 all}")
                                     << u"><font color=\"#0000ff\"><b><i><u>all</u></i></b></font></span>"_qs;
        QTest::newRow("Cyrillic in a table cell")
            << QByteArray("\\trowd\\cellx2000\\cellx4000\\pard\\intbl {\\b \\'cf\\'f0\\'e8}\\cell x\\cell\\row\\pard ")
            << u"><b>\u041f\u0440\u0438</b></span></p></td>"_qs;
        // An empty expectation stands for a run that gets no tags, and the test branches on it.
        QTest::newRow("plain") << QByteArray("plain") << QString();
    }

    void styledRun_tagsBesideTheCss()
    {
        QFETCH(QByteArray, run);
        QFETCH(QString, tagged);
        const auto document = read("{\\rtf1\\ansi\\ansicpg1251{\\colortbl;\\red200\\green0\\blue16;\\red0\\green0\\blue255;}"
                                   + run + " after\\par}");
        const QString html = builtHtml(*document, 0, document->characterCount() - 1);
        if (tagged.isEmpty()) {
            QVERIFY(!html.contains(QRegularExpression(QStringLiteral("<[bius]>|<font"))));
            // Either ending is accepted, as plain text may or may not have a span of its own.
            QVERIFY(html.contains(u">plain after</span>"_qs) || html.contains(u">plain after</p>"_qs));
            return;
        }
        QVERIFY2(html.contains(tagged), qPrintable(html));
        // The text after the run has no look of its own, and no tags.
        QVERIFY(!html.contains(QRegularExpression(QStringLiteral("<[bius]> after"))));
    }

    // Each call builds a piece or more and says when the HTML is whole.
    void buildFor_aPieceAtATime()
    {
        const auto document = read(mixed());
        // The length is one more than the last cursor position, so the range reaches past the end
        // on purpose.
        DocumentHtml html(*document, 0, document->characterCount());
        int calls = 1;
        // Starts from 1 and adds one for each call that is not the last, so it ends as the number
        // of calls; the limit turns a build that never ends into a failure.
        while (!html.buildFor(0))
            QVERIFY(++calls < 10000);
        QVERIFY(calls > 3);
        QVERIFY(html.html().startsWith("<!DOCTYPE"));
        QVERIFY(html.html().endsWith("</html>"));
        // Qt puts this pair of marks around each fragment it exports, so joined pieces must keep
        // just one pair.
        QCOMPARE(html.html().count("<!--StartFragment-->"), 1);
        QCOMPARE(html.html().count("<!--EndFragment-->"), 1);
    }
};

TALVIR_TEST_MAIN(TestDocumentHtml)
#include "tst_documenthtml.moc"
