#include "document/blockmarks.h"
#include "document/documenttext.h"
#include "document/rtf/rtfreader.h"
#include "support/tableinparts.h"
#include "support/testmain.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>
#include <QtTest>

#include <memory>

namespace {

QByteArray fixture(const QString &name)
{
    QFile file(QStringLiteral(TALVIR_FIXTURES "/rtf/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    return file.readAll();
}

// Reads RTF in pieces of pieceSize bytes; after each piece, step(document).
template <class Step>
std::unique_ptr<QTextDocument> readRtf(const QByteArray &rtf, qsizetype pieceSize, Step &&step)
{
    auto document = std::make_unique<QTextDocument>();
    document->setUndoRedoEnabled(false);
    RtfReader reader(document.get());
    for (qsizetype i = 0; i < rtf.size(); i += pieceSize) {
        reader.addData(QByteArrayView(rtf).sliced(i, std::min(pieceSize, rtf.size() - i)));
        step(*document);
    }
    reader.finish();
    step(*document);
    return document;
}

std::unique_ptr<QTextDocument> readRtf(const QByteArray &rtf)
{
    return readRtf(rtf, rtf.size() + 1, [](const QTextDocument &) {});
}

// A table of rows rows and two columns, "rN" and "sN" in each row, with a
// paragraph before and after it. Long enough, it is built in parts.
QByteArray tableRtf(int rows)
{
    QByteArray rtf("{\\rtf1\\ansi before\\par\n");
    for (int i = 0; i < rows; ++i)
        rtf += "\\trowd\\cellx3000\\cellx6000\\pard\\intbl r" + QByteArray::number(i)
               + "\\cell s" + QByteArray::number(i) + "\\cell\\row\n";
    return rtf + "\\pard after}";
}

QString tableText(int rows)
{
    QString text = u"before\n"_qs;
    for (int i = 0; i < rows; ++i)
        text += u"r%1\ts%1\n"_qs.arg(i);
    return text + u"after"_qs;
}

// "one two" shown as "one " and a continuation "two", then "three".
std::unique_ptr<QTextDocument> continuedLine()
{
    auto document = std::make_unique<QTextDocument>();
    QTextCursor cursor(document.get());
    cursor.insertText(u"one "_qs);
    QTextBlockFormat continuation;
    continuation.setProperty(BlockMarks::lineContinuation, true);
    cursor.insertBlock(continuation);
    cursor.insertText(u"two"_qs);
    cursor.insertBlock(QTextBlockFormat());
    cursor.insertText(u"three"_qs);
    return document;
}

bool hasInternalCharacters(QStringView text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) {
        return (c.unicode() >= 0xFDD0 && c.unicode() <= 0xFDEF) || c == QChar::ObjectReplacementCharacter
            || c == QChar::ParagraphSeparator || c == QChar::LineSeparator;
    });
}

} // namespace

class TestDocumentText : public QObject
{
    Q_OBJECT

private slots:
    void text_whole_data()
    {
        QTest::addColumn<QByteArray>("rtf");
        QTest::addColumn<QString>("text");
        QTest::newRow("table: a line per row, cells by tabs")
            << fixture("table.rtf") << u"before\nA1\tB1\nA2\t\nafter"_qs;
        QTest::newRow("table opening the text: no empty line first")
            << QByteArray("{\\rtf1 \\trowd\\cellx1000\\cellx2000\\intbl a\\cell b\\cell\\row\\pard c}")
            << u"a\tb\nc"_qs;
        QTest::newRow("paragraphs of one cell")
            << QByteArray("{\\rtf1 \\trowd\\cellx1000\\cellx2000\\intbl a\\par b\\cell c\\cell\\row\\pard d}")
            << u"a\nb\tc\nd"_qs;
        // A cell covered by one merged from above takes no column of its own.
        QTest::newRow("merged cells: each cell once")
            << fixture("table-merged.rtf") << u"tall\tB1\nB2\nwide\n"_qs;
        // The second cell holds the inner table and an empty paragraph.
        QTest::newRow("nested table in its cell")
            << fixture("nested-table.rtf") << u"outer\tinner1\tinner2\n\nafter"_qs;
        QTest::newRow("picture left out") << fixture("picture.rtf") << QString();
        QTest::newRow("line break") << QByteArray("{\\rtf1 a\\line b}") << u"a\nb"_qs;
        QTest::newRow("long table in parts: no seam shows") << tableRtf(250) << tableText(250);
    }

    void text_whole()
    {
        QFETCH(QByteArray, rtf);
        QFETCH(QString, text);
        const auto document = readRtf(rtf);
        const QString whole = DocumentText::text(*document);
        QVERIFY2(!hasInternalCharacters(whole), qPrintable(whole));
        if (text.isEmpty()) // only that nothing internal leaves
            return;
        QCOMPARE(whole, text);
    }

    void text_range_data()
    {
        QTest::addColumn<QString>("from"); // the range runs from this word's start
        QTest::addColumn<QString>("to");   // to this word's end
        QTest::addColumn<QString>("text");
        QTest::newRow("inside a cell") << u"B1"_qs << u"B1"_qs << u"B1"_qs;
        QTest::newRow("across cells") << u"A1"_qs << u"B1"_qs << u"A1\tB1"_qs;
        QTest::newRow("across rows") << u"B1"_qs << u"A2"_qs << u"B1\nA2"_qs;
        QTest::newRow("into the table") << u"before"_qs << u"A1"_qs << u"before\nA1"_qs;
        QTest::newRow("out of the table") << u"A2"_qs << u"after"_qs << u"A2\t\nafter"_qs;
    }

    void text_range()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, text);
        const auto document = readRtf(fixture("table.rtf"));
        const QTextCursor start = document->find(from, 0, QTextDocument::FindCaseSensitively);
        const QTextCursor end = document->find(to, 0, QTextDocument::FindCaseSensitively);
        QVERIFY(!start.isNull() && !end.isNull());
        QCOMPARE(DocumentText::text(*document, start.selectionStart(),
                                    end.selectionEnd() - start.selectionStart()),
                 text);
    }

    void text_lineInPieces_oneLine()
    {
        const auto document = continuedLine();
        QCOMPARE(DocumentText::text(*document), u"one two\nthree"_qs);
        // A range across the piece's edge has no break either.
        QCOMPARE(DocumentText::text(*document, 2, 5), u"e tw"_qs);
    }

    // A cell too long for one row of a table part goes on in the row below,
    // or in the next part: the text reads it as the one cell it is.
    void text_cellGoingOnBelow_oneCell_data()
    {
        QTest::addColumn<QList<QStringList>>("parts");
        QTest::addColumn<QString>("text");
        QTest::newRow("in the row below") << QList<QStringList>{{u"a|lo|-"_qs, u"-|+ng|c"_qs, u"d|e|f"_qs}}
                                          << u"before\na\tlong\tc\nd\te\tf\nafter"_qs;
        QTest::newRow("first column, over three rows")
            << QList<QStringList>{{u"lo|-"_qs, u"+n|-"_qs, u"+g|b"_qs}} << u"before\nlong\tb\nafter"_qs;
        QTest::newRow("one column") << QList<QStringList>{{u"lo"_qs, u"+ng"_qs}} << u"before\nlong\nafter"_qs;
        QTest::newRow("in the next part")
            << QList<QStringList>{{u"x|y|z"_qs, u"a|lo|-"_qs}, {u"-|+ng|c"_qs}} << u"before\nx\ty\tz\na\tlong\tc\nafter"_qs;
        QTest::newRow("last column, in the next part")
            << QList<QStringList>{{u"a|lo"_qs}, {u"-|+ng"_qs, u"b|c"_qs}} << u"before\na\tlong\nb\tc\nafter"_qs;
        QTest::newRow("parts without a cell going on")
            << QList<QStringList>{{u"a|b"_qs}, {u"c|d"_qs}} << u"before\na\tb\nc\td\nafter"_qs;
    }

    void text_cellGoingOnBelow_oneCell()
    {
        QFETCH(QList<QStringList>, parts);
        QFETCH(QString, text);
        const auto document = tableInParts(parts);
        QCOMPARE(DocumentText::text(*document), text);
        // The index, taken whole, and a range across the cell's edge.
        DocumentTextIndex index;
        index.update(*document);
        QCOMPARE(index.text(), text);
        const QTextCursor lo = document->find(u"lo"_qs, 0, QTextDocument::FindCaseSensitively);
        const QTextCursor ng = document->find(u"ng"_qs, 0, QTextDocument::FindCaseSensitively);
        if (!lo.isNull() && !ng.isNull())
            QCOMPARE(DocumentText::text(*document, lo.selectionStart() + 1, ng.selectionEnd() - lo.selectionStart() - 2),
                     u"on"_qs);
    }

    void text_emptyAndOutOfRange()
    {
        const auto document = readRtf(fixture("table.rtf"));
        QCOMPARE(DocumentText::text(*document, 3, 0), QString());
        QCOMPARE(DocumentText::text(*document, 1000, 5), QString());
        QCOMPARE(DocumentText::text(*document, -5, 8), u"bef"_qs);
        QTextDocument empty;
        QCOMPARE(DocumentText::text(empty), QString());
    }

    // The index is the same text, position for position, whether a range is
    // read from it or walked in the document.
    void index_agreesWithTheText_data()
    {
        QTest::addColumn<QByteArray>("rtf");
        QTest::newRow("table") << fixture("table.rtf");
        QTest::newRow("merged") << fixture("table-merged.rtf");
        QTest::newRow("nested") << fixture("nested-table.rtf");
        QTest::newRow("picture") << fixture("picture.rtf");
        QTest::newRow("long table") << tableRtf(230);
    }

    void index_agreesWithTheText()
    {
        QFETCH(QByteArray, rtf);
        const auto walked = readRtf(rtf);
        const auto indexed = readRtf(rtf);
        const DocumentTextIndex &index = DocumentTextIndex::of(*indexed);
        QCOMPARE(index.text(), DocumentText::text(*walked));
        const int end = walked->characterCount() - 1;
        QRandomGenerator random(13);
        for (int round = 0; round < 400; ++round) {
            const int a = random.bounded(end + 1);
            const int b = random.bounded(end + 1);
            const int start = std::min(a, b);
            const int length = std::abs(a - b);
            QCOMPARE(DocumentText::text(*indexed, start, length),
                     DocumentText::text(*walked, start, length));
        }
        // Every character stands for its own position.
        for (qsizetype i = 0; i < index.text().size(); ++i) {
            const qsizetype position = index.documentPosition(i);
            QCOMPARE(index.textIndex(position), i);
            const QChar c = index.text()[i];
            if (c != u'\n' && c != u'\t')
                QCOMPARE(indexed->characterAt(int(position)), c);
        }
        QCOMPARE(index.documentPosition(index.text().size()) <= end, true);
    }

    // Taken in as the document grows, a piece at a time, the index ends as
    // the text of the whole: tables growing row by row, parts and seams.
    void index_takenInPieces_sameAsWhole_data()
    {
        QTest::addColumn<QByteArray>("rtf");
        QTest::addColumn<int>("pieceSize");
        QTest::newRow("long table, small pieces") << tableRtf(330) << 97;
        QTest::newRow("nested table, tiny pieces") << fixture("nested-table.rtf") << 7;
        QTest::newRow("merged cells") << fixture("table-merged.rtf") << 11;
    }

    void index_takenInPieces_sameAsWhole()
    {
        QFETCH(QByteArray, rtf);
        QFETCH(int, pieceSize);
        DocumentTextIndex index;
        const auto document = readRtf(rtf, pieceSize, [&](const QTextDocument &d) { index.update(d); });
        QCOMPARE(index.text(), DocumentText::text(*readRtf(rtf)));
        for (qsizetype i = 0; i < index.text().size(); i += 5)
            QCOMPARE(index.textIndex(index.documentPosition(i)), i);
    }

    void index_lineInPieces_mapsAroundTheBreak()
    {
        const auto document = continuedLine();
        DocumentTextIndex index;
        index.update(*document);
        QCOMPARE(index.text(), u"one two\nthree"_qs);
        // "one " is 0-3, the break at 4 stands for nothing, "two" is 5-7.
        QCOMPARE(index.documentPosition(3), 3);
        QCOMPARE(index.documentPosition(4), 5);
        QCOMPARE(index.textIndex(4), 4); // the left-out break: the next character
        QCOMPARE(index.textIndex(5), 4);
        QCOMPARE(index.documentPosition(index.text().size()), document->characterCount() - 1);
    }
};

TALVIR_TEST_MAIN(TestDocumentText)
#include "tst_documenttext.moc"
