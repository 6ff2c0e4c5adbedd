#include "document/rtf/rtfreader.h"

#include <QAbstractTextDocumentLayout>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QRandomGenerator>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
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

// Reads data in pieces of pieceSize bytes; accepted tells whether it was RTF.
std::unique_ptr<QTextDocument> read(QByteArrayView data, qsizetype pieceSize = 64 * 1024,
                                    bool *accepted = nullptr)
{
    auto document = std::make_unique<QTextDocument>();
    document->setUndoRedoEnabled(false);
    RtfReader reader(document.get());
    bool ok = true;
    for (qsizetype i = 0; ok && i < data.size(); i += pieceSize)
        ok = reader.addData(data.sliced(i, std::min(pieceSize, data.size() - i)));
    ok = reader.finish() && ok;
    if (accepted)
        *accepted = ok;
    return document;
}

QString plainText(const QTextDocument &document)
{
    QString text = document.toPlainText();
    text.replace(QChar::ParagraphSeparator, u'\n');
    text.replace(QChar::LineSeparator, u'\n');
    return text;
}

// The format of the first character of word.
QTextCharFormat formatOf(const QTextDocument &document, const QString &word)
{
    QTextCursor found = document.find(word, 0, QTextDocument::FindCaseSensitively | QTextDocument::FindWholeWords);
    if (found.isNull())
        qFatal("'%s' not in the document", qPrintable(word));
    found.setPosition(found.selectionStart() + 1);
    return found.charFormat();
}

QTextCursor cursorAt(const QTextDocument &document, const QString &word)
{
    QTextCursor found = document.find(word, 0, QTextDocument::FindCaseSensitively);
    if (found.isNull())
        qFatal("'%s' not in the document", qPrintable(word));
    return found;
}

// The format of the table cell holding word.
QTextTableCellFormat cellFormatOf(const QTextDocument &document, const QString &word)
{
    const QTextCursor found = cursorAt(document, word);
    QTextTable *table = found.currentTable();
    if (!table)
        qFatal("'%s' not in a table", qPrintable(word));
    return table->cellAt(found.position()).format().toTableCellFormat();
}

// The place of the table cell holding word: row, column, rows and columns spanned.
QList<int> cellPlaceOf(const QTextDocument &document, const QString &word)
{
    const QTextCursor found = cursorAt(document, word);
    QTextTable *table = found.currentTable();
    if (!table)
        qFatal("'%s' not in a table", qPrintable(word));
    const QTextTableCell cell = table->cellAt(found.position());
    return {cell.row(), cell.column(), cell.rowSpan(), cell.columnSpan()};
}

QList<qreal> columnWidths(const QTextTable &table)
{
    QList<qreal> widths;
    for (const QTextLength &length : table.format().columnWidthConstraints()) {
        if (length.type() != QTextLength::FixedLength)
            qFatal("a column width that is not fixed");
        widths.append(length.rawValue());
    }
    return widths;
}

// A table of rows rows whose rows alternate between two divisions of the width.
QByteArray longTable(int rows)
{
    QByteArray rtf("{\\rtf1\\ansi\n");
    for (int i = 0; i < rows; ++i) {
        rtf += i % 2 ? "\\trowd\\cellx2000\\cellx5000\\cellx9000\n" : "\\trowd\\cellx3000\\cellx6000\\cellx9000\n";
        rtf += "\\pard\\intbl w" + QByteArray::number(i) + "\\cell t\\cell e\\cell\\row\n";
    }
    return rtf + "\\pard after\\par}";
}

} // namespace

class TestRtfReader : public QObject
{
    Q_OBJECT

private slots:
    void signature_data();
    void signature();
    void text_data();
    void text();
    void pieces_anyCut_sameDocument_data();
    void pieces_anyCut_sameDocument();
    void cp1251_fcharset204_decodesInFontsCodepage();
    void unicode_uc2_skipsFallbackAndJoinsSurrogates();
    void groups_nested_restoreState();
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
    void table_rowsAndCells_realTable();
    void table_mergedCells_span();
    void table_nested_insideCell();
    void tableGrid_cells_placedOnSharedColumns_data();
    void tableGrid_cells_placedOnSharedColumns();
    void tableGrid_boundaries_columnWidthsAndLeftMargin_data();
    void tableGrid_boundaries_columnWidthsAndLeftMargin();
    void tableGrid_longTable_everyRowInPlace();
    void tableGrid_tooManyBoundaries_capped_data();
    void tableGrid_tooManyBoundaries_capped();
    void tableShading_cellPatterns_cellBackground_data();
    void tableShading_cellPatterns_cellBackground();
    void tableBorders_onlyWhereAsked_data();
    void tableBorders_onlyWhereAsked();
    void picture_png_isImageWmfSkipped();
    void hyperlink_field_isAnchorShowingResult();
    void hostileInput_endsCleanly_data();
    void hostileInput_endsCleanly();
    void fuzzRegressions_endCleanly();
};

void TestRtfReader::signature_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("RTF") << QByteArray("{\\rtf1\\ansi x}") << true;
    QTest::newRow("just the signature") << QByteArray("{\\rtf") << true;
    QTest::newRow("plain text") << QByteArray("hello {\\rtf1}") << false;
    QTest::newRow("empty") << QByteArray() << false;
    QTest::newRow("cut signature") << QByteArray("{\\rt") << false;
    QTest::newRow("leading space") << QByteArray(" {\\rtf1 x}") << false;
    QTest::newRow("upper case") << QByteArray("{\\RTF1 x}") << false;
}

void TestRtfReader::signature()
{
    QFETCH(QByteArray, data);
    QFETCH(bool, accepted);
    for (const qsizetype piece : {qsizetype(1), qsizetype(3), qsizetype(1024)}) {
        bool ok = false;
        read(data, piece, &ok);
        QCOMPARE(ok, accepted);
    }
}

void TestRtfReader::text_data()
{
    QTest::addColumn<QByteArray>("body"); // inside "{\rtf1\ansi ...}"
    QTest::addColumn<QString>("expected");

    QTest::newRow("ansicpg1251, font without charset")
        << QByteArray("\\ansicpg1251{\\fonttbl{\\f0 Arial;}}\\f0 \\'cf\\'f0\\'e8") << u"При"_qs;
    QTest::newRow("fcharset0 wins over ansicpg1251")
        << QByteArray("\\ansicpg1251{\\fonttbl{\\f0\\fcharset0 Arial;}}\\f0 \\'cf\\'f0\\'e8") << u"Ïðè"_qs;
    QTest::newRow("raw 8-bit bytes decode like hex")
        << QByteArray("\\ansicpg1251 \xcf\xf0\xe8") << u"При"_qs;
    QTest::newRow("fcharset238 Polish")
        << QByteArray("{\\fonttbl{\\f1\\fcharset238 Arial CE;}}\\f1 \\'b9\\'9c") << u"ąś"_qs;
    QTest::newRow("fcharset161 Greek")
        << QByteArray("{\\fonttbl{\\f1\\fcharset161 Arial Greek;}}\\f1 \\'e1\\'e2") << u"αβ"_qs;
    QTest::newRow("fcharset162 Turkish")
        << QByteArray("{\\fonttbl{\\f1\\fcharset162 Arial Tur;}}\\f1 \\'fd\\'f0") << u"ığ"_qs;
    QTest::newRow("cpg on the font") << QByteArray("{\\fonttbl{\\f1\\cpg1251 X;}}\\f1 \\'c6") << u"Ж"_qs;
    QTest::newRow("cp932 double-byte pairs") << QByteArray("\\ansicpg932 \\'82\\'a0\\'82\\'a2") << u"あい"_qs;
    QTest::newRow("Symbol font bullet")
        << QByteArray("{\\fonttbl{\\f1\\fcharset2 Symbol;}}{\\f1 \\'b7}x") << u"•x"_qs;
    QTest::newRow("negative u") << QByteArray("\\u-4064?") << u"\uF020"_qs;
    QTest::newRow("surrogate pair") << QByteArray("\\u-10179?\\u-8694?") << u"😊"_qs;
    QTest::newRow("uc0 has no fallback") << QByteArray("\\uc0\\u1046 X") << u"ЖX"_qs;
    QTest::newRow("fallback as hex") << QByteArray("\\u1046\\'c6X") << u"ЖX"_qs;
    QTest::newRow("uc is scoped to the group") << QByteArray("{\\uc2 \\u1046??}\\u1047?x") << u"ЖЗx"_qs;
    QTest::newRow("starred destination skipped") << QByteArray("{\\*\\unknown secret {nested}}shown") << u"shown"_qs;
    QTest::newRow("unknown group keeps its text") << QByteArray("{\\unknownword text}") << u"text"_qs;
    QTest::newRow("bin data skipped exactly") << QByteArray("a{\\*\\blob\\bin4 {{\\}}c") << u"ac"_qs;
    QTest::newRow("bin in the text") << QByteArray("x\\bin3 }}}y") << u"xy"_qs;
    QTest::newRow("header tables skipped")
        << QByteArray("{\\fonttbl{\\f0\\fnil{\\*\\panose 0000}Arial;}}{\\colortbl;\\red1\\green2\\blue3;}"
                      "{\\stylesheet{\\s0 Normal;}}{\\info{\\title T}{\\author A}}"
                      "{\\header head}{\\footer foot}body{\\footnote note}")
        << u"body"_qs;
    QTest::newRow("list table skipped, list text shown")
        << QByteArray("{\\*\\listtable{\\list{\\listlevel{\\leveltext \\'01\\'b7;}}}}{\\listtext 1.\\tab}item")
        << u"1.\titem"_qs;
    QTest::newRow("old numbering skipped, pntext shown")
        << QByteArray("{\\pntext 2)\\tab}{\\*\\pn\\pnlvlbody{\\pntxta )}}item") << u"2)\titem"_qs;
    QTest::newRow("special characters")
        << QByteArray("\\emdash\\endash\\lquote\\rquote\\ldblquote\\rdblquote\\bullet\\~\\-\\_")
        << u"—–‘’“”•\u00A0\u00AD\u2011"_qs;
    QTest::newRow("line, tab, par") << QByteArray("a\\line b\\tab c\\par d") << u"a\nb\tc\nd"_qs;
    QTest::newRow("page and sect end paragraphs") << QByteArray("a\\page b\\sect c") << u"a\nb\nc"_qs;
    QTest::newRow("backslash before line end") << QByteArray("a\\\nb") << u"a\nb"_qs;
    QTest::newRow("escaped characters") << QByteArray("\\{x\\}\\\\") << u"{x}\\"_qs;
    QTest::newRow("raw line ends and NUL ignored") << QByteArray("a\r\nb\0c", 7) << u"abc"_qs;
    QTest::newRow("hidden text not shown") << QByteArray("a{\\v hidden}b") << u"ab"_qs;
    QTest::newRow("upr shows the Unicode version")
        << QByteArray("{\\upr{ansi}{\\*\\ud{\\u1046?}}}") << u"Ж"_qs;
    QTest::newRow("field result shown, instruction not")
        << QByteArray("{\\field{\\*\\fldinst HYPERLINK \"x\"}{\\fldrslt shown}}{\\field{\\*\\fldinst PAGE}}")
        << u"shown"_qs;
    QTest::newRow("word delimiter consumed") << QByteArray("\\b bold\\b0  x") << u"bold x"_qs;
    QTest::newRow("last paragraph mark adds no line") << QByteArray("a\\par ") << u"a"_qs;
    QTest::newRow("empty paragraphs kept") << QByteArray("a\\par\\par b") << u"a\n\nb"_qs;
}

void TestRtfReader::text()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, expected);
    const auto document = read("{\\rtf1\\ansi " + body + "}");
    // The raw text keeps the no-break space, which toPlainText() turns into a space.
    QString text = document->toRawText();
    text.replace(QChar::ParagraphSeparator, u'\n');
    text.replace(QChar::LineSeparator, u'\n');
    QCOMPARE(text, expected);
}

void TestRtfReader::pieces_anyCut_sameDocument_data()
{
    QTest::addColumn<QString>("name");
    const QStringList files = QDir(QStringLiteral(TALVIR_FIXTURES "/rtf")).entryList({"*.rtf"}, QDir::Files);
    QVERIFY(files.size() >= 10);
    for (const QString &file : files)
        QTest::newRow(qPrintable(file)) << file;
}

void TestRtfReader::pieces_anyCut_sameDocument()
{
    QFETCH(QString, name);
    const QByteArray data = fixture(name);
    const QString whole = read(data, data.size() + 1)->toHtml();
    for (const qsizetype piece : {1, 2, 3, 7, 64})
        QCOMPARE(read(data, piece)->toHtml(), whole);
}

void TestRtfReader::cp1251_fcharset204_decodesInFontsCodepage()
{
    const auto document = read(fixture("cp1251-fcharset204.rtf"));
    QCOMPARE(plainText(*document), u"Привет, café"_qs);
    QCOMPARE(formatOf(*document, u"Привет"_qs).fontFamilies().toStringList(), QStringList{"Times New Roman Cyr"});
    QCOMPARE(formatOf(*document, u"café"_qs).fontFamilies().toStringList(), QStringList{"Arial"});
}

void TestRtfReader::unicode_uc2_skipsFallbackAndJoinsSurrogates()
{
    const auto document = read(fixture("unicode-uc2.rtf"));
    QCOMPARE(plainText(*document), u"Жж x\uF0B7💩 end"_qs);
}

void TestRtfReader::groups_nested_restoreState()
{
    const auto document = read(fixture("nested-groups.rtf"));
    QVERIFY(formatOf(*document, "plain").fontWeight() != QFont::Bold);
    QCOMPARE(formatOf(*document, "bold").fontWeight(), QFont::Bold);
    QCOMPARE(formatOf(*document, "both").fontWeight(), QFont::Bold);
    QVERIFY(formatOf(*document, "both").fontItalic());
    QCOMPARE(formatOf(*document, "boldagain").fontWeight(), QFont::Bold);
    QVERIFY(!formatOf(*document, "boldagain").fontItalic());
    QVERIFY(formatOf(*document, "plainagain").fontWeight() != QFont::Bold);
}

void TestRtfReader::bold_b0_turnsOff()
{
    const auto document = read(fixture("bold-off.rtf"));
    QCOMPARE(formatOf(*document, "on").fontWeight(), QFont::Bold);
    QVERIFY(formatOf(*document, "off").fontWeight() != QFont::Bold);
    QCOMPARE(formatOf(*document, "again").fontWeight(), QFont::Bold);
}

void TestRtfReader::colors_indexes_foregroundAndHighlight()
{
    const auto document = read(fixture("colors.rtf"));
    QCOMPARE(formatOf(*document, "red").foreground().color(), QColor(255, 0, 0));
    QCOMPARE(formatOf(*document, "marked").background().color(), QColor(255, 255, 0));
    // An index past the table and the table's "auto" entry 0 leave the view's colour.
    QVERIFY(!formatOf(*document, "nocolour").hasProperty(QTextFormat::ForegroundBrush));
    QVERIFY(!formatOf(*document, "auto").hasProperty(QTextFormat::ForegroundBrush));
}

void TestRtfReader::characterStyles_words_applied()
{
    const auto document = read(fixture("character-styles.rtf"));
    QCOMPARE(formatOf(*document, "big").fontPointSize(), 18.0);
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

void TestRtfReader::verticalAlignment_words_raiseOrLower_data()
{
    QTest::addColumn<QByteArray>("body"); // "x" is the text checked
    QTest::addColumn<int>("alignment");
    QTest::newRow("super") << QByteArray("a {\\super x}") << int(QTextCharFormat::AlignSuperScript);
    QTest::newRow("sub") << QByteArray("a {\\sub x}") << int(QTextCharFormat::AlignSubScript);
    QTest::newRow("up") << QByteArray("a {\\up6 x}") << int(QTextCharFormat::AlignSuperScript);
    QTest::newRow("dn") << QByteArray("a {\\dn6 x}") << int(QTextCharFormat::AlignSubScript);
    QTest::newRow("up0 is the baseline") << QByteArray("a {\\super\\up0 x}") << int(QTextCharFormat::AlignNormal);
    QTest::newRow("nosupersub") << QByteArray("a {\\sub\\nosupersub x}") << int(QTextCharFormat::AlignNormal);
    QTest::newRow("group end restores") << QByteArray("{\\super a} x") << int(QTextCharFormat::AlignNormal);
    QTest::newRow("plain resets") << QByteArray("\\super a\\plain  x") << int(QTextCharFormat::AlignNormal);
}

void TestRtfReader::verticalAlignment_words_raiseOrLower()
{
    QFETCH(QByteArray, body);
    QFETCH(int, alignment);
    const auto document = read("{\\rtf1\\ansi " + body + "}");
    QCOMPARE(int(formatOf(*document, "x").verticalAlignment()), alignment);
}

void TestRtfReader::verticalAlignment_superscript_keepsLineHeight()
{
    // A raised or lowered footnote mark does not push its line apart from the others.
    const auto document = read("{\\rtf1\\ansi plain\\par x{\\super 2} raised\\par x{\\sub 2} lowered\\par"
                               "{\\super whole line}\\par}");
    document->setTextWidth(800);
    const QAbstractTextDocumentLayout *layout = document->documentLayout();
    const qreal plain = layout->blockBoundingRect(document->findBlockByNumber(0)).height();
    QVERIFY(plain > 0);
    for (int block = 1; block < 4; ++block)
        QCOMPARE(layout->blockBoundingRect(document->findBlockByNumber(block)).height(), plain);
}

void TestRtfReader::paragraph_words_setBlockFormat()
{
    const auto document = read(fixture("paragraph.rtf"));
    QCOMPARE(cursorAt(*document, "centred").blockFormat().alignment(), Qt::AlignHCenter);

    const QTextBlockFormat indented = cursorAt(*document, "indented").blockFormat();
    QCOMPARE(indented.alignment(), Qt::AlignLeft);
    QCOMPARE(indented.leftMargin(), 48.0); // 720 twips at 96 dpi
    QCOMPARE(indented.rightMargin(), 24.0);
    QCOMPARE(indented.textIndent(), -24.0);
    QCOMPARE(indented.topMargin(), 16.0);
    QCOMPARE(indented.bottomMargin(), 8.0);
    // The hanging indent is a tab stop, counted from where the first line starts.
    QCOMPARE(indented.tabPositions().size(), 1);
    QCOMPARE(indented.tabPositions().at(0).position, 24.0);

    const QList<QTextOption::Tab> tabs = cursorAt(*document, "a\tb").blockFormat().tabPositions();
    QCOMPARE(tabs.size(), 2);
    QCOMPARE(tabs.at(0).position, 96.0);
    QCOMPARE(tabs.at(0).type, QTextOption::LeftTab);
    QCOMPARE(tabs.at(1).position, 288.0);
    QCOMPARE(tabs.at(1).type, QTextOption::RightTab);
    // \pard resets: the next paragraph has no tabs and no indent.
    const QTextBlockFormat justified = cursorAt(*document, "justified").blockFormat();
    QCOMPARE(justified.alignment(), Qt::AlignJustify);
    QVERIFY(justified.tabPositions().isEmpty());
    QCOMPARE(justified.leftMargin(), 0.0);
    QVERIFY(cursorAt(*document, "justified").block().text().contains(QChar::LineSeparator));
}

void TestRtfReader::paragraphShading_cbpatAndShading_blockBackground_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<QColor>("background"); // invalid: none
    QTest::newRow("cbpat") << u"orange"_qs << QColor(237, 125, 49);
    QTest::newRow("shading of cfpat over white") << u"blended"_qs << QColor(128, 128, 255);
    QTest::newRow("auto colour is no fill") << u"autofill"_qs << QColor();
    QTest::newRow("pard ends the fill") << u"plain"_qs << QColor();
}

void TestRtfReader::paragraphShading_cbpatAndShading_blockBackground()
{
    QFETCH(QString, word);
    QFETCH(QColor, background);
    const auto document = read(fixture("paragraph-shading.rtf"));
    const QTextBlockFormat format = cursorAt(*document, word).blockFormat();
    QCOMPARE(format.hasProperty(QTextFormat::BackgroundBrush), background.isValid());
    if (background.isValid())
        QCOMPARE(format.background().color(), background);
}

void TestRtfReader::contextualSpace_sameStyle_noSpaceBetween_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<qreal>("before"); // pixels; \sb120 is 8, \sa240 16
    QTest::addColumn<qreal>("after");
    QTest::newRow("first of the style keeps its space before") << u"first"_qs << 8.0 << 0.0;
    QTest::newRow("last of the style keeps its space after") << u"second"_qs << 0.0 << 16.0;
    QTest::newRow("another style keeps the space") << u"otherstyle"_qs << 8.0 << 0.0;
    QTest::newRow("unmarked paragraph keeps both") << u"unmarked"_qs << 8.0 << 16.0;
    QTest::newRow("marked after unmarked loses its own") << u"tight"_qs << 0.0 << 16.0;
}

void TestRtfReader::contextualSpace_sameStyle_noSpaceBetween()
{
    QFETCH(QString, word);
    QFETCH(qreal, before);
    QFETCH(qreal, after);
    const auto document = read(fixture("contextual-space.rtf"));
    const QTextBlockFormat format = cursorAt(*document, word).blockFormat();
    QCOMPARE(format.topMargin(), before);
    QCOMPARE(format.bottomMargin(), after);
}

void TestRtfReader::table_rowsAndCells_realTable()
{
    const auto document = read(fixture("table.rtf"));
    QCOMPARE(plainText(*document), u"before\nA1\nB1\nA2\n\nafter"_qs);
    QVERIFY(!cursorAt(*document, "before").currentTable());
    QVERIFY(!cursorAt(*document, "after").currentTable());
    QTextTable *table = cursorAt(*document, "A1").currentTable();
    QVERIFY(table);
    QCOMPARE(table->rows(), 2);
    QCOMPARE(table->columns(), 2);
    const auto cellText = [&](int row, int column) {
        QTextCursor c = table->cellAt(row, column).firstCursorPosition();
        c.setPosition(table->cellAt(row, column).lastPosition(), QTextCursor::KeepAnchor);
        return c.selectedText();
    };
    QCOMPARE(cellText(0, 0), u"A1"_qs);
    QCOMPARE(cellText(0, 1), u"B1"_qs);
    QCOMPARE(cellText(1, 0), u"A2"_qs);
    QCOMPARE(cellText(1, 1), QString());
    // \cellx1500: 100 pixels per column.
    const QList<QTextLength> widths = table->format().columnWidthConstraints();
    QCOMPARE(widths.size(), 2);
    QCOMPARE(widths.at(0).rawValue(), 100.0);
}

void TestRtfReader::table_mergedCells_span()
{
    const auto document = read(fixture("table-merged.rtf"));
    QTextTable *table = cursorAt(*document, "tall").currentTable();
    QVERIFY(table);
    QCOMPARE(table->rows(), 3);
    QCOMPARE(table->columns(), 2);
    QCOMPARE(table->cellAt(0, 0).rowSpan(), 2); // \clvmgf, then \clvmrg below
    QCOMPARE(table->cellAt(1, 1).rowSpan(), 1);
    QCOMPARE(table->cellAt(2, 0).columnSpan(), 2); // \clmgf, then \clmrg to the right
    // A table that opens the document has the document's empty first block
    // before it and an empty block after it, as every Qt table frame does.
    QCOMPARE(plainText(*document), u"\ntall\nB1\nB2\nwide\n"_qs);
}

void TestRtfReader::table_nested_insideCell()
{
    const auto document = read(fixture("nested-table.rtf"));
    QTextTable *outer = cursorAt(*document, "outer").currentTable();
    QTextTable *inner = cursorAt(*document, "inner1").currentTable();
    QVERIFY(outer && inner && outer != inner);
    QCOMPARE(inner->parentFrame(), outer);
    QCOMPARE(inner->columns(), 2);
    QCOMPARE(cursorAt(*document, "inner2").currentTable(), inner);
    QCOMPARE(outer->columns(), 2);
    QCOMPARE(outer->rows(), 1);
    QVERIFY(!cursorAt(*document, "after").currentTable());
    // The plain fallback of the nested table ({\nonesttables}) is not shown.
    QCOMPARE(plainText(*document).count(u"inner1"_qs), 1);
}

void TestRtfReader::tableGrid_cells_placedOnSharedColumns_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("word");
    QTest::addColumn<QList<int>>("place"); // row, column, rows, columns
    // Boundaries 900, 1500, 3000 and 4500 make four columns shared by all rows.
    QTest::newRow("widened by a later row's boundary") << u"table-grid.rtf"_qs << u"a1"_qs << QList{0, 0, 1, 2};
    QTest::newRow("one column") << u"table-grid.rtf"_qs << u"a2"_qs << QList{0, 2, 1, 1};
    QTest::newRow("across two boundaries of other rows") << u"table-grid.rtf"_qs << u"b1"_qs << QList{1, 0, 1, 3};
    QTest::newRow("last column") << u"table-grid.rtf"_qs << u"b2"_qs << QList{1, 3, 1, 1};
    QTest::newRow("the boundary it brings") << u"table-grid.rtf"_qs << u"c1"_qs << QList{2, 0, 1, 1};
    QTest::newRow("after the boundary it brings") << u"table-grid.rtf"_qs << u"c2"_qs << QList{2, 1, 1, 3};
    QTest::newRow("merged down, single column") << u"table-merged-both.rtf"_qs << u"x3"_qs << QList{0, 2, 1, 1};
    QTest::newRow("clvmgf over two columns") << u"table-merged-both.rtf"_qs << u"big"_qs << QList{1, 1, 2, 2};
    QTest::newRow("beside a cell merged down") << u"table-merged-both.rtf"_qs << u"z1"_qs << QList{2, 0, 1, 1};
    QTest::newRow("clmgf with clvmgf") << u"table-merged-both.rtf"_qs << u"old"_qs << QList{3, 0, 2, 2};
    QTest::newRow("beside clmrg with clvmrg") << u"table-merged-both.rtf"_qs << u"v3"_qs << QList{4, 2, 1, 1};
    QTest::newRow("nested, first row") << u"nested-table-widths.rtf"_qs << u"n2"_qs << QList{0, 1, 1, 1};
    QTest::newRow("nested, like the row before") << u"nested-table-widths.rtf"_qs << u"n4"_qs << QList{1, 1, 1, 1};
    QTest::newRow("nested, wider than the row before") << u"nested-table-widths.rtf"_qs << u"wide"_qs << QList{2, 0, 1, 2};
}

void TestRtfReader::tableGrid_cells_placedOnSharedColumns()
{
    QFETCH(QString, file);
    QFETCH(QString, word);
    QFETCH(QList<int>, place);
    const auto document = read(fixture(file));
    QCOMPARE(cellPlaceOf(*document, word), place);
}

void TestRtfReader::tableGrid_boundaries_columnWidthsAndLeftMargin_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("word");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QList<qreal>>("widths"); // pixels: twips / 15
    QTest::addColumn<qreal>("leftMargin");
    QTest::newRow("union of the rows' boundaries, trleft300")
        << u"table-grid.rtf"_qs << u"a1"_qs << 3 << QList<qreal>{40, 40, 100, 100} << 20.0;
    QTest::newRow("spans both ways") << u"table-merged-both.rtf"_qs << u"x1"_qs << 5 << QList<qreal>{100, 100, 100} << 0.0;
    QTest::newRow("negative trleft widens the first column, no margin")
        << u"nested-table-widths.rtf"_qs << u"outer"_qs << 1 << QList<qreal>{207.2, 200} << 0.0;
    QTest::newRow("nested, from the definition after its first row")
        << u"nested-table-widths.rtf"_qs << u"n1"_qs << 3 << QList<qreal>{100, 60} << 0.0;
}

void TestRtfReader::tableGrid_boundaries_columnWidthsAndLeftMargin()
{
    QFETCH(QString, file);
    QFETCH(QString, word);
    QFETCH(int, rows);
    QFETCH(QList<qreal>, widths);
    QFETCH(qreal, leftMargin);
    const auto document = read(fixture(file));
    QTextTable *table = cursorAt(*document, word).currentTable();
    QVERIFY(table);
    QCOMPARE(table->rows(), rows);
    QCOMPARE(table->columns(), widths.size());
    QCOMPARE(columnWidths(*table), widths);
    QCOMPARE(table->format().leftMargin(), leftMargin);
    QVERIFY(!cursorAt(*document, "after").currentTable());
}

void TestRtfReader::tableGrid_longTable_everyRowInPlace()
{
    // Rows grow the table a few at a time; the spare ones must not stay.
    const int rows = 3000;
    const auto document = read(longTable(rows), 4096);
    QTextTable *table = cursorAt(*document, "w0").currentTable();
    QVERIFY(table);
    QCOMPARE(table->rows(), rows);
    QCOMPARE(table->columns(), 5); // 2000, 3000, 5000, 6000, 9000
    QCOMPARE(columnWidths(*table), (QList<qreal>{2000 / 15.0, 1000 / 15.0, 2000 / 15.0, 1000 / 15.0, 200}));
    QCOMPARE(cellPlaceOf(*document, "w0"), (QList{0, 0, 1, 2}));
    QCOMPARE(cellPlaceOf(*document, "w1"), (QList{1, 0, 1, 1}));
    QCOMPARE(cellPlaceOf(*document, "w2998"), (QList{2998, 0, 1, 2}));
    QCOMPARE(cellPlaceOf(*document, "w2999"), (QList{2999, 0, 1, 1}));
    QVERIFY(!cursorAt(*document, "after").currentTable());
}

void TestRtfReader::tableGrid_tooManyBoundaries_capped_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("columns");
    QTest::addColumn<bool>("widths");
    QByteArray many("{\\rtf1 ");
    for (int i = 1; i <= 100; ++i)
        many += "\\trowd\\cellx" + QByteArray::number(i * 10) + "\\cellx20000\\intbl r" + QByteArray::number(i)
                + "\\cell s\\cell\\row ";
    QTest::newRow("more boundaries than the column cap") << many + "}" << 100 << 64 << true;
    QByteArray late("{\\rtf1 ");
    for (int i = 0; i < 600; ++i)
        late += "\\trowd\\cellx1000\\cellx2000\\intbl r" + QByteArray::number(i) + "\\cell s\\cell\\row ";
    late += "\\trowd\\cellx1500\\cellx2000\\intbl late\\cell s\\cell\\row}";
    QTest::newRow("new boundary after many rows ends on one there is") << late << 601 << 2 << true;
    QTest::newRow("boundaries out of order: one column per cell")
        << QByteArray("{\\rtf1 \\trowd\\cellx3000\\cellx1000\\intbl r1\\cell s\\cell\\row}") << 1 << 2 << false;
    QTest::newRow("more cells than boundaries: one column per cell")
        << QByteArray("{\\rtf1 \\trowd\\cellx3000\\intbl r1\\cell s\\cell t\\cell\\row}") << 1 << 3 << false;
}

void TestRtfReader::tableGrid_tooManyBoundaries_capped()
{
    QFETCH(QByteArray, data);
    QFETCH(int, rows);
    QFETCH(int, columns);
    QFETCH(bool, widths);
    const auto document = read(data, 1000);
    QTextTable *table = cursorAt(*document, "r1").currentTable();
    QVERIFY(table);
    QCOMPARE(table->rows(), rows);
    QCOMPARE(table->columns(), columns);
    QCOMPARE(table->format().columnWidthConstraints().size(), widths ? columns : 0);
    // Nothing is lost: every cell's text is in the table.
    QCOMPARE(plainText(*document).count(u's'), rows);
}

void TestRtfReader::tableShading_cellPatterns_cellBackground_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<QColor>("background"); // invalid: none
    QTest::newRow("clcbpat") << u"fill"_qs << QColor(235, 235, 235);
    QTest::newRow("clshdng of clcfpat over white") << u"quarter"_qs << QColor(255, 191, 191);
    QTest::newRow("clshdng alone is black over white") << u"half"_qs << QColor(128, 128, 128);
    QTest::newRow("full pattern hides the fill") << u"full"_qs << QColor(255, 0, 0);
    QTest::newRow("auto colour is no fill") << u"auto"_qs << QColor();
    QTest::newRow("no shading words") << u"none"_qs << QColor();
}

void TestRtfReader::tableShading_cellPatterns_cellBackground()
{
    QFETCH(QString, word);
    QFETCH(QColor, background);
    const auto document = read(fixture("table-shading.rtf"));
    const QTextTableCellFormat format = cellFormatOf(*document, word);
    QCOMPARE(format.hasProperty(QTextFormat::BackgroundBrush), background.isValid());
    if (background.isValid())
        QCOMPARE(format.background().color(), background);
    QVERIFY(!cursorAt(*document, "after").blockFormat().hasProperty(QTextFormat::BackgroundBrush));
}

void TestRtfReader::tableBorders_onlyWhereAsked_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<int>("side"); // top, left, bottom, right
    QTest::addColumn<qreal>("width"); // 0: none
    QTest::addColumn<int>("style");
    QTest::addColumn<QColor>("color");
    const int solid = QTextFrameFormat::BorderStyle_Solid;
    const QColor black(0, 0, 0);
    QTest::newRow("row's outer top") << u"rowborders"_qs << 0 << 1.0 << solid << black;
    QTest::newRow("row's outer left") << u"rowborders"_qs << 1 << 1.0 << solid << black;
    QTest::newRow("row's inside horizontal") << u"rowborders"_qs << 2 << 1.0 << solid << black;
    QTest::newRow("row's inside vertical") << u"rowborders"_qs << 3 << 1.0 << solid << black;
    QTest::newRow("cell's own side, width and colour") << u"owntop"_qs << 0 << 4.0 << solid << QColor(255, 0, 0);
    QTest::newRow("cell's brdrtbl wins over the row") << u"owntop"_qs << 1 << 0.0 << 0 << QColor();
    QTest::newRow("row's outer right") << u"owntop"_qs << 3 << 1.0 << solid << black;
    QTest::newRow("brdrtbl") << u"bare"_qs << 0 << 0.0 << 0 << QColor();
    QTest::newRow("brdrnone") << u"bare"_qs << 1 << 0.0 << 0 << QColor();
    QTest::newRow("table's bottom edge, double")
        << u"double"_qs << 2 << 1.0 << int(QTextFrameFormat::BorderStyle_Double) << black;
    QTest::newRow("side never named") << u"double"_qs << 0 << 0.0 << 0 << QColor();
    QTest::newRow("nested brdrtbl") << u"nested"_qs << 0 << 0.0 << 0 << QColor();
    QTest::newRow("nested side never named") << u"nested"_qs << 1 << 0.0 << 0 << QColor();
}

void TestRtfReader::tableBorders_onlyWhereAsked()
{
    QFETCH(QString, word);
    QFETCH(int, side);
    QFETCH(qreal, width);
    QFETCH(int, style);
    QFETCH(QColor, color);
    const auto document = read(fixture("table-borders.rtf"));
    // The tables draw no grid of their own: every line is a cell's side.
    QCOMPARE(cursorAt(*document, word).currentTable()->format().border(), 0.0);
    const QTextTableCellFormat format = cellFormatOf(*document, word);
    const qreal widths[] = {format.topBorder(), format.leftBorder(), format.bottomBorder(), format.rightBorder()};
    QCOMPARE(widths[side], width);
    if (width > 0) {
        const QTextFrameFormat::BorderStyle styles[] = {format.topBorderStyle(), format.leftBorderStyle(),
                                                        format.bottomBorderStyle(), format.rightBorderStyle()};
        const QBrush brushes[] = {format.topBorderBrush(), format.leftBorderBrush(),
                                  format.bottomBorderBrush(), format.rightBorderBrush()};
        QCOMPARE(int(styles[side]), style);
        QCOMPARE(brushes[side].color(), color);
    }
}

void TestRtfReader::picture_png_isImageWmfSkipped()
{
    const auto document = read(fixture("picture.rtf"));
    QCOMPARE(plainText(*document), u"before \uFFFC after\nskipped wmf"_qs);
    QTextCursor c = cursorAt(*document, u"\uFFFC"_qs);
    c.setPosition(c.selectionEnd());
    QVERIFY(c.charFormat().isImageFormat());
    const QTextImageFormat image = c.charFormat().toImageFormat();
    QCOMPARE(image.width(), 80.0); // \picwgoal1200
    QCOMPARE(image.height(), 60.0);
    const QVariant resource = document->resource(QTextDocument::ImageResource, QUrl(image.name()));
    QCOMPARE(resource.value<QImage>().size(), QSize(4, 3));
}

void TestRtfReader::hyperlink_field_isAnchorShowingResult()
{
    const auto document = read(fixture("hyperlink.rtf"));
    QCOMPARE(plainText(*document), u"see link text and  end"_qs);
    const QTextCharFormat link = formatOf(*document, "link");
    QVERIFY(link.isAnchor());
    QCOMPARE(link.anchorHref(), u"https://example.org/a"_qs);
    QVERIFY(link.fontUnderline());
    QVERIFY(!formatOf(*document, "see").isAnchor());
    QVERIFY(!formatOf(*document, "and").isAnchor());
}

void TestRtfReader::hostileInput_endsCleanly_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("expected"); // null: only that it ends

    const int deep = 200'000;
    QTest::newRow("deep nesting") << "{\\rtf1 " + QByteArray(deep, '{') + "x" + QByteArray(deep, '}') + "}" << u"x"_qs;
    QTest::newRow("unclosed nesting") << "{\\rtf1 " + QByteArray(deep, '{') + "x" << u"x"_qs;
    QTest::newRow("truncated in a word") << QByteArray("{\\rtf1 a\\par b\\pa") << u"a\nb"_qs;
    QTest::newRow("truncated in a hex escape") << QByteArray("{\\rtf1 a\\'c") << u"a"_qs;
    QTest::newRow("bin past the end") << QByteArray("{\\rtf1 a\\bin2000000000 bc}") << u"a"_qs;
    QTest::newRow("negative bin") << QByteArray("{\\rtf1 a\\bin-5 b}") << u"ab"_qs;
    QTest::newRow("parameter overflow")
        << QByteArray("{\\rtf1 \\fs999999999999999999999\\li-99999999999999{\\uc99999999999 \\u99999999999 ??}a}") << u"a"_qs;
    QTest::newRow("font and colour out of range")
        << QByteArray("{\\rtf1{\\fonttbl{\\f0 A;}}{\\colortbl;}\\f2147483647\\cf-5\\highlight99999 x\\f-2147483648 y}")
        << u"xy"_qs;
    QTest::newRow("huge picture goal")
        << QByteArray("{\\rtf1 a{\\pict\\pngblip\\picwgoal2147483647\\pichgoal-5\\picscalex-2147483648 89504e47}b}") << u"ab"_qs;
    QTest::newRow("long control word") << "{\\rtf1 \\" + QByteArray(100'000, 'a') + " x}" << u"x"_qs;
    QTest::newRow("cells without rows") << "{\\rtf1 \\intbl " + QByteArray("c\\cell ").repeated(1000) + "}" << QString();
    QTest::newRow("deep table nesting")
        << "{\\rtf1 " + QByteArray("\\intbl\\itap1000 x\\nestcell\\nestrow\\itap3 y\\cell\\row").repeated(50) + "}" << QString();
    QTest::newRow("row without cells") << QByteArray("{\\rtf1 \\row\\nestrow\\cell x}") << QString();
    QTest::newRow("nested fields")
        << QByteArray("{\\rtf1 {\\field{\\*\\fldinst{\\field{\\*\\fldinst HYPERLINK x}{\\fldrslt y}}}{\\fldrslt z}}}") << u"z"_qs;
    QTest::newRow("border and shading words out of range")
        << QByteArray("{\\rtf1{\\colortbl;\\red1\\green2\\blue3;}\\trowd\\clbrdrt\\brdrw2147483647\\brdrs\\brdrcf-7"
                      "\\clshdng2147483647\\clcfpat99999\\clcbpat-1\\cellx-5\\brdrs\\brdrw-9\\trbrdrv\\brdrdb"
                      "\\brdrcf2147483647\\intbl a\\cell\\row\\pard\\shading-2147483648\\cbpat2147483647\\cfpat-3 b}")
        << u"\na\nb"_qs;
    QTest::newRow("broken png") << QByteArray("{\\rtf1 a{\\pict\\pngblip 89504e470d0a1a0aff}b}") << u"ab"_qs;
    QTest::newRow("text after the end") << QByteArray("{\\rtf1 a}}}{\\b c") << u"a"_qs;
    QByteArray garbage("{\\rtf1 ");
    QRandomGenerator random(20240601);
    for (int i = 0; i < 200'000; ++i)
        garbage.append(char("{}\\'abu0123456789- \x80\xff"[random.bounded(22)]));
    QTest::newRow("garbage") << garbage << QString();
}

void TestRtfReader::hostileInput_endsCleanly()
{
    QFETCH(QByteArray, data);
    QFETCH(QString, expected);
    bool accepted = false;
    const auto document = read(data, 4096, &accepted);
    QVERIFY(accepted);
    if (!expected.isNull())
        QCOMPARE(plainText(*document), expected);
    for (QTextBlock b = document->begin(); b.isValid(); b = b.next())
        if (QTextTable *table = QTextCursor(b).currentTable())
            QVERIFY(table->columns() <= 64);
}

void TestRtfReader::fuzzRegressions_endCleanly()
{
    // Inputs the fuzzer once crashed on: each must read, in any pieces, to the same text.
    const QDir dir(QStringLiteral(TALVIR_FIXTURES "/rtf/fuzz"));
    const QStringList files = dir.entryList(QDir::Files);
    if (files.isEmpty())
        QSKIP("no fuzz regression inputs");
    for (const QString &file : files) {
        const QByteArray data = fixture("fuzz/" + file);
        const QString whole = plainText(*read(data, data.size() + 1));
        for (const qsizetype piece : {1, 5, 64})
            QCOMPARE(plainText(*read(data, piece)), whole);
    }
}

QTEST_MAIN(TestRtfReader)
#include "tst_rtfreader.moc"
