/*
 * Checks how character and paragraph words end up as Qt text formats. Most tests read a document,
 * find a word in it and examine the character or block format there. The line spacing test skips
 * the reader: it applies the words to a ParaProps and converts that with blockFormat(). Lengths in
 * RTF are twips and come out as pixels at 96 dpi, so 15 twips make one pixel.
 */
#include "document/rtf/rtfcolortable_p.h"
#include "document/rtf/rtfformats_p.h"
#include "support/rtfdocument.h"
#include "support/testmain.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QtTest>

class TestRtfFormats : public QObject
{
    Q_OBJECT

private slots:
    void bold_b0_turnsOff();
    void colors_indexes_foregroundAndHighlight();
    void characterStyles_words_applied();
    void verticalAlignment_words_raiseOrLower_data();
    void verticalAlignment_words_raiseOrLower();
    void verticalAlignment_superscript_keepsLineHeight();
    void paragraph_words_setBlockFormat();
    void paragraphShading_cbpatAndShading_blockBackground_data();
    void paragraphShading_cbpatAndShading_blockBackground();
    void contextualSpace_sameStyle_noSpaceBetween_data();
    void contextualSpace_sameStyle_noSpaceBetween();
    void lineSpacing_words_lineHeightByMode_data();
    void lineSpacing_words_lineHeightByMode();
};

void TestRtfFormats::bold_b0_turnsOff()
{
    const auto document = read(fixture("bold-off.rtf"));
    // Bold is switched on, off and on again, so a \b0 that was taken for a plain \b would fail at
    // "off".
    QCOMPARE(formatOf(*document, "on").fontWeight(), QFont::Bold);
    QVERIFY(formatOf(*document, "off").fontWeight() != QFont::Bold);
    QCOMPARE(formatOf(*document, "again").fontWeight(), QFont::Bold);
}

void TestRtfFormats::colors_indexes_foregroundAndHighlight()
{
    const auto document = read(fixture("colors.rtf"));
    // Text and highlight colours are separate properties of the format: the first sets the
    // foreground, the second the background.
    QCOMPARE(formatOf(*document, "red").foreground().color(), QColor(255, 0, 0));
    QCOMPARE(formatOf(*document, "marked").background().color(), QColor(255, 255, 0));
    // An index past the table and the table's "auto" entry 0 leave the view's colour.
    QVERIFY(!formatOf(*document, "nocolour").hasProperty(QTextFormat::ForegroundBrush));
    QVERIFY(!formatOf(*document, "auto").hasProperty(QTextFormat::ForegroundBrush));
}

void TestRtfFormats::characterStyles_words_applied()
{
    const auto document = read(fixture("character-styles.rtf"));
    QCOMPARE(formatOf(*document, "big").fontPointSize(), 18.0);
    // "no" has to show the size and underline gone again, which proves that the formats end where
    // they should and do not leak into later text.
    QCOMPARE(formatOf(*document, "no").fontPointSize(), 10.0);
    QCOMPARE(formatOf(*document, "big").fontFamilies().toStringList(), QStringList{"Arial"});
    QVERIFY(formatOf(*document, "under").fontUnderline());
    QVERIFY(!formatOf(*document, "no").fontUnderline());
    QVERIFY(formatOf(*document, "struck").fontStrikeOut());
    QCOMPARE(formatOf(*document, "sup").verticalAlignment(), QTextCharFormat::AlignSuperScript);
    QCOMPARE(formatOf(*document, "sub").verticalAlignment(), QTextCharFormat::AlignSubScript);
    QVERIFY(formatOf(*document, "slanted").fontItalic());
    QVERIFY(!formatOf(*document, "big").fontItalic());
}

void TestRtfFormats::verticalAlignment_words_raiseOrLower_data()
{
    // The rows are wrapped as whole documents by the test, and the text before "x" must not
    // contain an "x", since the format is looked up by that letter.
    QTest::addColumn<QByteArray>("body"); // "x" is the text checked
    QTest::addColumn<int>("alignment");
    QTest::newRow("super") << QByteArray("a {\\super x}") << int(QTextCharFormat::AlignSuperScript);
    QTest::newRow("sub") << QByteArray("a {\\sub x}") << int(QTextCharFormat::AlignSubScript);
    QTest::newRow("up") << QByteArray("a {\\up6 x}") << int(QTextCharFormat::AlignSuperScript);
    QTest::newRow("dn") << QByteArray("a {\\dn6 x}") << int(QTextCharFormat::AlignSubScript);
    // A distance of 0 also cancels the \super in force before it.
    QTest::newRow("up0 is the baseline") << QByteArray("a {\\super\\up0 x}") << int(QTextCharFormat::AlignNormal);
    QTest::newRow("nosupersub") << QByteArray("a {\\sub\\nosupersub x}") << int(QTextCharFormat::AlignNormal);
    QTest::newRow("group end restores") << QByteArray("{\\super a} x") << int(QTextCharFormat::AlignNormal);
    // The first space only ends the word \plain; the second belongs to the text.
    QTest::newRow("plain resets") << QByteArray("\\super a\\plain  x") << int(QTextCharFormat::AlignNormal);
}

void TestRtfFormats::verticalAlignment_words_raiseOrLower()
{
    QFETCH(QByteArray, body);
    QFETCH(int, alignment);
    const auto document = read("{\\rtf1\\ansi " + body + "}");
    QCOMPARE(int(formatOf(*document, "x").verticalAlignment()), alignment);
}

void TestRtfFormats::verticalAlignment_superscript_keepsLineHeight()
{
    // A raised or lowered footnote mark does not push its line apart from the others.
    const auto document = read("{\\rtf1\\ansi plain\\par x{\\super 2} raised\\par x{\\sub 2} lowered\\par"
                               "{\\super whole line}\\par}");
    // The layout needs a width before its blocks are measured. 800 pixels leave room for each of
    // these short paragraphs on one line, so their heights can be compared as line heights.
    document->setTextWidth(800);
    const QAbstractTextDocumentLayout *layout = document->documentLayout();
    const qreal plain = layout->blockBoundingRect(document->findBlockByNumber(0)).height();
    QVERIFY(plain > 0);
    // Block 0 is the plain line used as the measure. Blocks 1 to 3 hold a raised mark, a lowered
    // mark and a line that is raised as a whole.
    for (int block = 1; block < 4; ++block)
        QCOMPARE(layout->blockBoundingRect(document->findBlockByNumber(block)).height(), plain);
}

void TestRtfFormats::paragraph_words_setBlockFormat()
{
    const auto document = read(fixture("paragraph.rtf"));
    QCOMPARE(cursorAt(*document, "centred").blockFormat().alignment(), Qt::AlignHCenter);

    const QTextBlockFormat indented = cursorAt(*document, "indented").blockFormat();
    QCOMPARE(indented.alignment(), Qt::AlignLeft);
    QCOMPARE(indented.leftMargin(), 48.0); // 720 twips at 96 dpi
    QCOMPARE(indented.rightMargin(), 24.0);
    // The first line hangs out to the left of the margin, so it starts at 48 - 24 = 24 pixels.
    QCOMPARE(indented.textIndent(), -24.0);
    QCOMPARE(indented.topMargin(), 16.0);
    QCOMPARE(indented.bottomMargin(), 8.0);
    // The hanging indent is a tab stop, counted from where the first line starts.
    QCOMPARE(indented.tabPositions().size(), 1);
    // Counted from the first line's start at 24, a stop at 24 falls on 48, the left margin, so
    // text after a tab lines up with the lines below.
    QCOMPARE(indented.tabPositions().at(0).position, 24.0);

    const QList<QTextOption::Tab> tabs = cursorAt(*document, "a\tb").blockFormat().tabPositions();
    QCOMPARE(tabs.size(), 2);
    QCOMPARE(tabs.at(0).position, 96.0);
    // The type of a stop belongs to the one stop it was given for: the first stays a left tab
    // though the second aligns right.
    QCOMPARE(tabs.at(0).type, QTextOption::LeftTab);
    QCOMPARE(tabs.at(1).position, 288.0);
    QCOMPARE(tabs.at(1).type, QTextOption::RightTab);
    // \pard resets: the next paragraph has no tabs and no indent.
    const QTextBlockFormat justified = cursorAt(*document, "justified").blockFormat();
    QCOMPARE(justified.alignment(), Qt::AlignJustify);
    QVERIFY(justified.tabPositions().isEmpty());
    QCOMPARE(justified.leftMargin(), 0.0);
    // A line break inside a paragraph is a separator character in the same block, not a new block
    // that would take the paragraph's margins again.
    QVERIFY(cursorAt(*document, "justified").block().text().contains(QChar::LineSeparator));
}

void TestRtfFormats::paragraphShading_cbpatAndShading_blockBackground_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<QColor>("background"); // invalid: none
    QTest::newRow("cbpat") << u"orange"_qs << QColor(237, 125, 49);
    // The fill mixes the pattern colour with white by its share. Half of (0, 0, 255) over white,
    // for example, gives 255 / 2 = 127.5 for red and green, rounded to 128, while blue stays at
    // 255.
    QTest::newRow("shading of cfpat over white") << u"blended"_qs << QColor(128, 128, 255);
    QTest::newRow("auto colour is no fill") << u"autofill"_qs << QColor();
    QTest::newRow("pard ends the fill") << u"plain"_qs << QColor();
}

void TestRtfFormats::paragraphShading_cbpatAndShading_blockBackground()
{
    QFETCH(QString, word);
    QFETCH(QColor, background);
    const auto document = read(fixture("paragraph-shading.rtf"));
    const QTextBlockFormat format = cursorAt(*document, word).blockFormat();
    // The property itself is compared first: a paragraph without a fill must have no background
    // brush at all, since even a white one would paint over the view's own.
    QCOMPARE(format.hasProperty(QTextFormat::BackgroundBrush), background.isValid());
    if (background.isValid())
        QCOMPARE(format.background().color(), background);
}

void TestRtfFormats::contextualSpace_sameStyle_noSpaceBetween_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<qreal>("before"); // pixels; \sb120 is 8, \sa240 16
    QTest::addColumn<qreal>("after");
    // Space is dropped only on the side that faces a neighbour of the same style, so the first
    // paragraph loses its space after but not the one before.
    QTest::newRow("first of the style keeps its space before") << u"first"_qs << 8.0 << 0.0;
    QTest::newRow("last of the style keeps its space after") << u"second"_qs << 0.0 << 16.0;
    QTest::newRow("another style keeps the space") << u"otherstyle"_qs << 8.0 << 0.0;
    QTest::newRow("unmarked paragraph keeps both") << u"unmarked"_qs << 8.0 << 16.0;
    // A paragraph gives up only its own space. Between "unmarked" and "tight" the 16 pixels after
    // the unmarked one remain, and the 8 before "tight" go.
    QTest::newRow("marked after unmarked loses its own") << u"tight"_qs << 0.0 << 16.0;
}

void TestRtfFormats::contextualSpace_sameStyle_noSpaceBetween()
{
    QFETCH(QString, word);
    QFETCH(qreal, before);
    QFETCH(qreal, after);
    const auto document = read(fixture("contextual-space.rtf"));
    const QTextBlockFormat format = cursorAt(*document, word).blockFormat();
    QCOMPARE(format.topMargin(), before);
    QCOMPARE(format.bottomMargin(), after);
}

void TestRtfFormats::lineSpacing_words_lineHeightByMode_data()
{
    QTest::addColumn<int>("spacing"); // \slN, twips or 240ths of a line
    QTest::addColumn<bool>("multiple"); // \slmult1
    QTest::addColumn<int>("type");
    QTest::addColumn<qreal>("height"); // pixels or per cent
    QTest::newRow("none") << 0 << false << int(QTextBlockFormat::SingleHeight) << 0.0;
    // As a multiple the number counts 240ths of a line: 360 / 240 = 1.5, or 150 per cent.
    QTest::newRow("one and a half lines") << 360 << true << int(QTextBlockFormat::ProportionalHeight) << 150.0;
    // 99999 / 240 would be more than 416 lines; the cap turns it into 10, or 1000 per cent.
    QTest::newRow("multiple capped at ten lines") << 99999 << true << int(QTextBlockFormat::ProportionalHeight) << 1000.0;
    // Without \slmult the number is in twips: 300 / 15 = 20 pixels, which taller content may
    // exceed.
    QTest::newRow("positive: at least") << 300 << false << int(QTextBlockFormat::MinimumHeight) << 20.0;
    // The sign chooses the mode and is then dropped, so the height is still 20 and not -20.
    QTest::newRow("negative: exactly") << -300 << false << int(QTextBlockFormat::FixedHeight) << 20.0;
    // The minus sign wins over \slmult1, so the number is read as twips here too.
    QTest::newRow("negative multiple: exactly") << -300 << true << int(QTextBlockFormat::FixedHeight) << 20.0;
}

void TestRtfFormats::lineSpacing_words_lineHeightByMode()
{
    QFETCH(int, spacing);
    QFETCH(bool, multiple);
    QFETCH(int, type);
    QFETCH(qreal, height);
    Rtf::ParaProps para;
    // The result is checked as well: false would mean that the word was not taken as a paragraph
    // word, and the comparisons below would then test only the defaults.
    QVERIFY(Rtf::applyParagraphWord(para, Rtf::Word::Sl, true, spacing));
    QVERIFY(Rtf::applyParagraphWord(para, Rtf::Word::SlMult, true, multiple ? 1 : 0));
    // An empty colour table is enough, since no colour is set on this paragraph.
    const QTextBlockFormat format = Rtf::blockFormat(para, Rtf::ColorTable());
    QCOMPARE(format.lineHeightType(), type);
    QCOMPARE(format.lineHeight(), height);
}

TALVIR_TEST_MAIN(TestRtfFormats)
#include "tst_rtfformats.moc"
