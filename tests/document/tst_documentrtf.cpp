#include "document/blockmarks.h"
#include "document/documentrtf.h"
#include "document/documenttext.h"
#include "support/rtfdocument.h"
#include "support/tableinparts.h"
#include "support/testmain.h"

#include <QTextBlock>
#include <QTextFrame>
#include <QtTest>

namespace {

QByteArray builtRtf(const QTextDocument &document, qsizetype start, qsizetype end)
{
    DocumentRtf rtf(document, start, end - start);
    while (!rtf.buildFor(0)) {
    }
    return rtf.rtf();
}

QByteArray wholeRtf(const QTextDocument &document)
{
    return builtRtf(document, 0, document.characterCount() - 1);
}

// Our own reader reads it back; it must take it as RTF.
std::unique_ptr<QTextDocument> readBack(const QByteArray &rtf)
{
    bool accepted = false;
    auto document = read(rtf, 64 * 1024, &accepted);
    if (!accepted)
        qWarning("not read as RTF: %s", rtf.left(200).constData());
    return accepted ? std::move(document) : nullptr;
}

// Each run of the text with its look, in order; runs of one look joined.
QStringList looks(const QTextDocument &document)
{
    QStringList runs;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            const QString look = QStringLiteral("%1%2%3%4 %5 %6pt|")
                                     .arg(format.fontWeight() > QFont::Normal ? "b" : "")
                                     .arg(format.fontItalic() ? "i" : "")
                                     .arg(format.fontUnderline() ? "u" : "")
                                     .arg(format.fontStrikeOut() ? "s" : "")
                                     .arg(format.foreground().style() == Qt::NoBrush
                                              ? QStringLiteral("auto")
                                              : format.foreground().color().name())
                                     .arg(format.fontPointSize());
            const QString text = it.fragment().text().trimmed();
            if (text.isEmpty())
                continue;
            if (!runs.isEmpty() && runs.last().startsWith(look))
                runs.last() += text;
            else
                runs << look + text;
        }
    }
    return runs;
}

// Tables at the top level: a table inside a cell is written as lines of
// that cell, its cells separated by tabs.
int tableCount(const QTextDocument &document)
{
    int tables = 0;
    for (const QTextFrame *frame : document.rootFrame()->childFrames())
        tables += qobject_cast<const QTextTable *>(frame) != nullptr;
    return tables;
}

int boldCharacters(const QTextDocument &document)
{
    int bold = 0;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().fontWeight() > QFont::Normal)
                bold += int(it.fragment().text().trimmed().size());
    return bold;
}

QByteArray table(int rows, int tag)
{
    QByteArray rtf;
    for (int i = 0; i < rows; ++i)
        rtf += "\\trowd\\cellx2000\\cellx5000\\pard\\intbl t" + QByteArray::number(tag) + "r"
               + QByteArray::number(i) + "\\cell {\\b \\'e6\\'e8\\'f0}\\cell\\row\n";
    return rtf + "\\pard ";
}

QByteArray mixed()
{
    QByteArray rtf("{\\rtf1\\ansi\\ansicpg1251 ");
    for (int i = 0; i < 6; ++i) {
        for (int j = 0; j < 40; ++j)
            rtf += "{\\b \\'f1\\'eb\\'ee\\'e2\\'ee" + QByteArray::number(i * 40 + j) + "} {\\i [w]} meaning\\par\n";
        rtf += table(5, i);
    }
    return rtf + "last\\par}";
}

} // namespace

class TestDocumentRtf : public QObject
{
    Q_OBJECT

private slots:
    // Written and read back by our own reader, a document keeps its text,
    // its bold and its tables with their cells.
    void roundTrip_keepsTextBoldAndCells_data()
    {
        QTest::addColumn<QByteArray>("rtf");
        QTest::newRow("character styles") << fixture("character-styles.rtf");
        QTest::newRow("Windows-1251 text") << fixture("cp1251-fcharset204.rtf");
        QTest::newRow("colours") << fixture("colors.rtf");
        QTest::newRow("table") << fixture("table.rtf");
        QTest::newRow("merged cells") << fixture("table-merged.rtf");
        QTest::newRow("merged both ways") << fixture("table-merged-both.rtf");
        QTest::newRow("nested table") << fixture("nested-table.rtf");
        QTest::newRow("links") << fixture("hyperlink.rtf");
        QTest::newRow("paragraphs and tables in turn") << mixed();
        QTest::newRow("characters outside Windows-1251")
            << QByteArray("{\\rtf1\\ansi\\uc1 Omega \\u937? euro \\'88 face \\u-10179?\\u-8704? end\\par}");
        QTest::newRow("RTF's own characters, tabs and breaks")
            << QByteArray("{\\rtf1\\ansi a\\\\b \\{c\\} d\\tab e\\line f\\~g\\par}");
    }

    void roundTrip_keepsTextBoldAndCells()
    {
        QFETCH(QByteArray, rtf);
        const auto original = read(rtf);
        const QByteArray written = wholeRtf(*original);
        const auto back = readBack(written);
        QVERIFY(back);
        QCOMPARE(DocumentText::text(*back), DocumentText::text(*original));
        QVERIFY(!DocumentText::text(*original).isEmpty());
        QCOMPARE(boldCharacters(*back), boldCharacters(*original));
        QCOMPARE(tableCount(*back), tableCount(*original));
    }

    // Bold, italic, underline, strike-out, colour and size come back run by run.
    void roundTrip_keepsEachRunsLook()
    {
        const auto original = read("{\\rtf1\\ansi\\ansicpg1251{\\fonttbl{\\f0\\fswiss\\fcharset204 Arial;}}"
                                   "{\\colortbl;\\red200\\green0\\blue16;\\red0\\green0\\blue255;}\\f0\\fs24 "
                                   "plain {\\b bold} {\\i italic} {\\ul under} {\\strike gone} "
                                   "{\\cf1\\fs36 red} {\\b\\i\\ul\\cf2 all} \\'e3\\'eb\\'e0\\'e2\\'ed\\'ee\\par}");
        const auto back = readBack(wholeRtf(*original));
        QVERIFY(back);
        QCOMPARE(looks(*back), looks(*original));
        QVERIFY(looks(*original).size() >= 7);
    }

    // A range gives the one text of that range, wherever it begins and ends:
    // inside a paragraph, inside a table, across both.
    void range_givesTheTextOfTheRange_data()
    {
        QTest::addColumn<double>("from");
        QTest::addColumn<double>("to");
        QTest::newRow("the whole document") << 0.0 << 1.0;
        QTest::newRow("from inside a paragraph on") << 0.013 << 1.0;
        QTest::newRow("up to inside a table") << 0.0 << 0.71;
        QTest::newRow("from inside a table on") << 0.37 << 1.0;
        QTest::newRow("a middle part") << 0.2 << 0.6;
    }

    void range_givesTheTextOfTheRange()
    {
        QFETCH(double, from);
        QFETCH(double, to);
        const auto document = read(mixed());
        const int last = document->characterCount() - 1;
        const int start = int(from * last);
        const int end = int(to * last);
        const auto back = readBack(builtRtf(*document, start, end));
        QVERIFY(back);
        const QString expected = DocumentText::text(*document, start, end - start);
        QString got = DocumentText::text(*back);
        // Cells of a row outside the range come back empty.
        QString expectedCells = expected;
        QCOMPARE(got.remove(u'\t'), expectedCells.remove(u'\t'));
    }

    // The bytes: 7-bit RTF in Windows-1251 with \uN for the rest.
    void bytes_windows1251AndUnicodeEscapes()
    {
        QTextDocument document;
        document.setPlainText(u"При\u03A9 {x}"_qs);
        const QByteArray rtf = wholeRtf(document);
        QVERIFY(rtf.startsWith("{\\rtf1\\ansi\\ansicpg1251"));
        QVERIFY(rtf.endsWith('}'));
        QVERIFY2(rtf.contains("\\'cf\\'f0\\'e8\\u937?"), rtf.constData());
        QVERIFY(rtf.contains("\\{x\\}"));
        QVERIFY(rtf.contains("\\fcharset204"));
        QVERIFY(std::all_of(rtf.begin(), rtf.end(), [](char c) { return uchar(c) < 0x80; }));
    }

    // A long line shown in pieces is one paragraph; the paragraph between two
    // parts of a long table is none: the rows are one table's.
    void marks_leftOutOfTheParagraphs()
    {
        QTextDocument document;
        QTextCursor cursor(&document);
        cursor.insertText(u"first piece "_qs);
        QTextBlockFormat continuation;
        continuation.setProperty(BlockMarks::lineContinuation, true);
        cursor.insertBlock(continuation);
        cursor.insertText(u"second piece"_qs);
        cursor.insertTable(1, 2)->cellAt(0, 0).firstCursorPosition().insertText(u"A1"_qs);
        cursor.movePosition(QTextCursor::End);
        QTextBlockFormat seam;
        seam.setProperty(BlockMarks::tableSeam, true);
        cursor.setBlockFormat(seam);
        cursor.insertTable(1, 2)->cellAt(0, 1).firstCursorPosition().insertText(u"B2"_qs);
        cursor.movePosition(QTextCursor::End);
        cursor.insertText(u"after"_qs);

        const QByteArray rtf = wholeRtf(document);
        const auto back = readBack(rtf);
        QVERIFY(back);
        QCOMPARE(DocumentText::text(*back), DocumentText::text(document));
        QCOMPARE(DocumentText::text(document), u"first piece second piece\nA1\t\n\tB2\nafter"_qs);
        QVERIFY2(rtf.contains("first piece }{\\f0"), rtf.constData());
        QCOMPARE(rtf.count("\\row"), 2);
        QCOMPARE(tableCount(*back), 1);
    }

    // A cell too long for one row of a table part goes on in the row below or
    // in the next part, beside empty filler cells: written as the one cell it is.
    void cellGoingOnBelow_oneCell_data()
    {
        QTest::addColumn<QList<QStringList>>("parts");
        QTest::addColumn<QString>("text");
        QTest::newRow("in the row below") << QList<QStringList>{{u"a|lo|-"_qs, u"-|+ng|c"_qs, u"d|e|f"_qs}}
                                          << u"before\na\tlong\tc\nd\te\tf\nafter"_qs;
        QTest::newRow("first column, over three rows")
            << QList<QStringList>{{u"lo|-"_qs, u"+n|-"_qs, u"+g|b"_qs}} << u"before\nlong\tb\nafter"_qs;
        QTest::newRow("in the next part")
            << QList<QStringList>{{u"x|y|z"_qs, u"a|lo|-"_qs}, {u"-|+ng|c"_qs}} << u"before\nx\ty\tz\na\tlong\tc\nafter"_qs;
        QTest::newRow("last column, in the next part")
            << QList<QStringList>{{u"a|lo"_qs}, {u"-|+ng"_qs, u"b|c"_qs}} << u"before\na\tlong\nb\tc\nafter"_qs;
    }

    void cellGoingOnBelow_oneCell()
    {
        QFETCH(QList<QStringList>, parts);
        QFETCH(QString, text);
        const auto document = tableInParts(parts);
        QCOMPARE(DocumentText::text(*document), text);
        const QByteArray rtf = wholeRtf(*document);
        const auto back = readBack(rtf);
        QVERIFY(back);
        QCOMPARE(DocumentText::text(*back), text);
        QCOMPARE(rtf.count("\\row"), text.count(u'\n') - 1);
    }

    // A table nested in a cell, its cells too long for one outer row: it goes
    // on as a new nested table in the outer cell below, from within a cell or
    // from a nested row's end (the paragraph Qt keeps after the first nested
    // table then stands for nothing, once written an empty line too many);
    // written and read back, its text is the same.
    void nestedTableGoingOnBelow_sameTextReadBack_data()
    {
        QTest::addColumn<QByteArray>("rtf");
        QTest::addColumn<QString>("text");
        const QByteArray first(60'000, 'a');
        const QByteArray second(60'000, 'b');
        QTest::newRow("from within a cell")
            << "{\\rtf1\\ansi\n\\trowd\\cellx4500\\cellx9000\n\\pard\\intbl\\itap1 outer\\cell\n"
                   "\\pard\\intbl\\itap2 " + first + "\\nestcell " + second + "\\nestcell "
                   "{\\*\\nesttableprops\\trowd\\cellx2250\\cellx4500\\nestrow}{\\nonesttables\\par}\n"
                   "\\pard\\intbl\\itap1 \\cell\\row\n\\pard after\\par}"
            << u"outer\t"_qs + QString::fromLatin1(first + '\t' + second) + u"\n\nafter"_qs;
        // Narrow nested cells of words: the second row goes on below from
        // within its second cell, and again from its end.
        const auto wordsOf = [](char letter, int length) {
            QByteArray cell = QByteArray(5, letter) + ' ';
            return cell.repeated(length / 6);
        };
        const QList<QList<int>> lengths{{12, 12, 12}, {6000, 3000, 3000}, {12, 12, 12}};
        QByteArray nested;
        QStringList lines;
        char letter = 'a';
        for (const QList<int> &row : lengths) {
            nested += "\\pard\\intbl\\itap2 ";
            QStringList cells;
            for (const int length : row) {
                const QByteArray cell = wordsOf(letter++, length);
                nested += cell + "\\nestcell ";
                cells << QString::fromLatin1(cell);
            }
            nested += "{\\*\\nesttableprops\\trowd\\cellx10\\cellx20\\cellx30\\nestrow}{\\nonesttables\\par}\n";
            lines << cells.join(u'\t');
        }
        QTest::newRow("from a nested row's end")
            << "{\\rtf1\\ansi\n\\trowd\\cellx9000\n" + nested + "\\pard\\intbl\\itap1 end\\cell\\row\n\\pard after\\par}"
            << lines.join(u'\n') + u"\nend\nafter"_qs;
        QTest::newRow("from a nested row's end, the outer cell before two others")
            << "{\\rtf1\\ansi\n\\trowd\\cellx3000\\cellx6000\\cellx9000\n" + nested
                   + "\\pard\\intbl\\itap1 end\\cell x\\cell y\\cell\\row\n\\pard after\\par}"
            << lines.join(u'\n') + u"\nend\tx\ty\nafter"_qs;
    }

    void nestedTableGoingOnBelow_sameTextReadBack()
    {
        QFETCH(QByteArray, rtf);
        QFETCH(QString, text);
        const auto document = read(rtf);
        QCOMPARE(DocumentText::text(*document), text);
        int nested = 0;
        for (QTextFrame *outer : document->rootFrame()->childFrames())
            nested += int(outer->childFrames().size());
        QVERIFY2(nested > 1, "the nested table went on below");
        const auto back = readBack(wholeRtf(*document));
        QVERIFY(back);
        QCOMPARE(DocumentText::text(*back), text);
    }

    // Each call writes a paragraph or more and says when the RTF is whole; the
    // pieces make the same RTF as one go.
    void buildFor_aPieceAtATime()
    {
        const auto document = read(mixed());
        DocumentRtf rtf(*document, 0, document->characterCount());
        int calls = 1;
        while (!rtf.buildFor(0))
            QVERIFY(++calls < 100000);
        QVERIFY(calls > 100);
        DocumentRtf inOneGo(*document, 0, document->characterCount());
        QVERIFY(inOneGo.buildFor(60000));
        QCOMPARE(rtf.rtf(), inOneGo.rtf());
    }

    void emptyRange_emptyDocument()
    {
        QTextDocument document;
        document.setPlainText(u"text"_qs);
        const auto back = readBack(builtRtf(document, 2, 2));
        QVERIFY(back);
        QCOMPARE(DocumentText::text(*back), QString());
    }
};

TALVIR_TEST_MAIN(TestDocumentRtf)
#include "tst_documentrtf.moc"
