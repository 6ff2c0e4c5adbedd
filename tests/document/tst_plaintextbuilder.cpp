/*
 * Checks that text handed to PlainTextBuilder in stretches reads back unchanged from the
 * QTextDocument, however its short lines were gathered into blocks or its long ones cut. build()
 * makes the document, textOf() turns its blocks back into the user's text, and shapeOf() keeps the
 * blocks apart so that two builds can be compared. Both readers rely on continues() to tell a cut
 * inside a line from a real line end. The tests then hold block sizes against the builder's own
 * limits and follow links and the capacity across cuts.
 */
#include "document/blockmarks.h"
#include "document/plaintextbuilder.h"
#include "support/testmain.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QtTest>

namespace {

constexpr qsizetype gather = PlainTextBuilder::gatherCharacters;
// Some tests use fixed lengths, such as 20'000 characters in one line; they reach a cut only while
// this limit is smaller.
constexpr qsizetype longest = PlainTextBuilder::longestLine;

bool continues(const QTextBlock &block)
{
    // A block without the property gives false, so an unmarked block counts as the start of a new
    // line.
    return block.blockFormat().boolProperty(BlockMarks::lineContinuation);
}

// The text the user reads: a block's break is a line end unless the block
// continues the line before; U+2028 is a line end.
QString textOf(const QTextDocument &document)
{
    QString text;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (block != document.begin() && !continues(block))
            text += u'\n';
        text += block.text();
    }
    text.replace(QChar::LineSeparator, u'\n');
    return text;
}

// Builds a document from text handed over in stretches of pieceSize characters.
std::unique_ptr<QTextDocument> build(const QString &text, qsizetype pieceSize,
                                     qsizetype capacity = 16'777'215, bool *truncated = nullptr)
{
    auto document = std::make_unique<QTextDocument>();
    PlainTextBuilder builder(document.get(), capacity);
    // pieceSize must be above zero, or the loop never ends. The last stretch is whatever is left,
    // so the text need not be a multiple of it.
    for (qsizetype i = 0; i < text.size(); i += pieceSize)
        builder.add(QStringView(text).sliced(i, std::min(pieceSize, text.size() - i)));
    builder.finish();
    if (truncated)
        *truncated = builder.truncated();
    return document;
}

QString words(qsizetype length)
{
    static const QString word = QStringLiteral("слово ");
    // One repeat more than fits whole, then cut to the exact length: for 20 characters, 20 / 6 + 1
    // = 4 words give 24, and the last 4 go. The text may end inside a word.
    QString text = word.repeated(length / word.size() + 1);
    text.truncate(length);
    return text;
}

// Each block and what marks it, for comparing two builds.
QStringList shapeOf(const QTextDocument &document)
{
    QStringList shape;
    // U+2028 stays in the text here, unlike in textOf(), so a line end that is a separator in one
    // build and a block break in the other shows as a difference.
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        shape << (continues(block) ? QStringLiteral("+") : QString()) + block.text();
    return shape;
}

} // namespace

class TestPlainTextBuilder : public QObject
{
    Q_OBJECT

private slots:
    void build_keepsTheText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("three short lines") << QStringLiteral("a\nb\nc");
        QTest::newRow("empty lines only") << QString(100'000, u'\n');
        QTest::newRow("a thousand short lines") << QStringLiteral("строка словаря\n").repeated(1000);
        QTest::newRow("one line of words") << words(50'000);
        QTest::newRow("one line with no space") << QString(30'000, u'ж');
        QTest::newRow("long and short lines mixed")
            << words(10'000) + u'\n' + QStringLiteral("short\n").repeated(300) + QString(9000, u'w')
                   + QStringLiteral("\n\nend");
        QTest::newRow("a line exactly at the limit") << QString(longest, u'x') + u'\n' + QString(longest, u'y');
        QTest::newRow("a line one past the limit") << QString(longest + 1, u'x');
    }

    // However the text is laid out in blocks, the text read back is the text
    // given, whatever the stretches it came in.
    void build_keepsTheText()
    {
        QFETCH(QString, text);
        // A stretch longer than the text hands it over in a single add(), the build the others are
        // measured against.
        const auto whole = build(text, text.size() + 1);
        QCOMPARE(textOf(*whole), text);
        for (qsizetype pieceSize : {1, 7, 1000, 4096, 65536}) {
            // A stretch longer than the text would only repeat the whole build, and single
            // characters are kept to texts of up to 20,000.
            if (pieceSize > text.size() || (pieceSize == 1 && text.size() > 20'000))
                continue;
            const auto pieces = build(text, pieceSize);
            QCOMPARE(textOf(*pieces), text);
            QCOMPARE(shapeOf(*pieces), shapeOf(*whole));
        }
    }

    void build_shortLines_gatheredIntoBlocksOfAboutTheTarget_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("lines");
        QTest::newRow("empty lines") << QString() << 100'000;
        QTest::newRow("short lines") << QStringLiteral("w000001") << 100'000;
        QTest::newRow("dictionary lines") << words(61) << 10'000;
    }

    void build_shortLines_gatheredIntoBlocksOfAboutTheTarget()
    {
        QFETCH(QString, line);
        QFETCH(int, lines);
        QString text = (line + u'\n').repeated(lines);
        // Without its last line end the text has exactly the given number of lines, not an empty
        // one more.
        text.chop(1);
        const auto document = build(text, 65536);
        const qsizetype lineWithEnd = line.size() + 1;
        for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
            QVERIFY(!continues(block));
            // Every block but the last ends at the first line end at or past the target.
            if (block.next().isValid()) {
                // length() counts the block's own break, so a text of exactly the target passes as
                // gather + 1. Empty lines have a lineWithEnd of 1, which leaves gather + 1 as the
                // only length allowed.
                QVERIFY2(block.length() > gather && block.length() <= gather + lineWithEnd,
                         qPrintable(QString::number(block.length())));
            }
        }
        // Each block but the last uses up at least gather characters and a line end, which bounds
        // the count.
        QVERIFY(document->blockCount() <= text.size() / gather + 1);
        QCOMPARE(textOf(*document), text);
    }

    void build_longLine_cutAfterASpaceNearTheLimit()
    {
        const QString text = words(20'000);
        const auto document = build(text, 65536);
        QVERIFY(document->blockCount() >= 20'000 / longest);
        for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
            QCOMPARE(continues(block), block != document->begin());
            QVERIFY(block.length() - 1 <= longest);
            if (block.next().isValid()) {
                QVERIFY(block.text().endsWith(u' '));
                // The cut may fall short of the limit by less than spaceReach; only the last
                // block, which ends with the text, may be shorter.
                QVERIFY(block.length() - 1 > longest - PlainTextBuilder::spaceReach);
            }
        }
    }

    void build_unbrokenRun_cutAtTheLimit()
    {
        const auto document = build(QString(3 * longest + 5, u'\u2400'), 65536);
        // Three full blocks and the five characters left over: with no space to cut after, each
        // cut falls on the limit itself.
        QCOMPARE(document->blockCount(), 4);
        QCOMPARE(document->firstBlock().length() - 1, longest);
        QCOMPARE(document->lastBlock().text(), QString(5, u'\u2400'));
        QVERIFY(continues(document->lastBlock()));
    }

    // The link marking finds its text where the cuts moved it, in the same
    // stretch as a cut or across one.
    void build_linksAfterAndAcrossCuts_keepTheirAddresses()
    {
        // The short address starts at longest - 5 and is 15 characters long, so it straddles the
        // limit. A cut after the space before it moves it whole into the second block.
        const QString before = QString(longest - 10, u'x') + u' ';
        // Longer than a block can be, so this address is cut wherever it starts.
        const QString address = QStringLiteral("http://example.org/") + QString(longest, u'p');
        const QString text = before + QStringLiteral("see www.example.org and ") + address + QStringLiteral(" end");
        const auto document = build(text, text.size());
        QCOMPARE(textOf(*document), text);
        QStringList links;
        for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextCharFormat format = it.fragment().charFormat();
                if (format.isAnchor())
                    links << it.fragment().text() + u'>' + format.anchorHref();
            }
        }
        const QStringList wanted{"www.example.org>http://www.example.org"};
        QCOMPARE(links.first(), wanted.first());
        // The long address is cut across blocks; each piece links to the whole.
        QVERIFY(links.size() >= 3);
        QString joined;
        // Entry 0 is the short address. The part before '>' is the text shown, and the pieces
        // joined in order must give the long address with nothing lost or doubled.
        for (qsizetype i = 1; i < links.size(); ++i) {
            QVERIFY(links.at(i).endsWith(u'>' + address));
            joined += links.at(i).section(u'>', 0, 0);
        }
        QCOMPARE(joined, address);
    }

    // The capacity counts the text's characters, not the cuts shown.
    void build_overCapacity_keepsTheFirstCharactersOfTheText()
    {
        const QString text = words(3 * longest) + u'\n' + QString(100, u'z');
        bool truncated = false;
        // The first line alone is longer than this capacity, so at least two cuts come before the
        // end. Were they counted as characters, the text kept would be too short.
        const auto document = build(text, 1000, 2 * longest + 3, &truncated);
        QVERIFY(truncated);
        QCOMPARE(textOf(*document), text.first(2 * longest + 3));
    }
};

TALVIR_TEST_MAIN(TestPlainTextBuilder)
#include "tst_plaintextbuilder.moc"
