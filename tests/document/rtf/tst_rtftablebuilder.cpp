#include "document/documentrtf.h"
#include "document/documenttext.h"
#include "document/rtf/rtftablebuilder_p.h"
#include "support/rtfdocument.h"
#include "support/testmain.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QtTest>

namespace {

// A table of rows rows whose rows alternate between two divisions of the width.
QByteArray longTable(int rows)
{
    // The newline after \ansi, like those at the row ends below, only separates control words; RTF
    // readers ignore raw line breaks, so none of them adds text to a cell.
    QByteArray rtf("{\\rtf1\\ansi\n");
    for (int i = 0; i < rows; ++i) {
        // The two divisions share only the edge at 9000, so the grid of the whole table is their
        // union: 2000, 3000, 5000, 6000 and 9000. An even row's first cell ends at 3000 and covers
        // two columns, an odd row's ends at 2000 and covers one.
        rtf += i % 2 ? "\\trowd\\cellx2000\\cellx5000\\cellx9000\n" : "\\trowd\\cellx3000\\cellx6000\\cellx9000\n";
        rtf += "\\pard\\intbl w" + QByteArray::number(i) + "\\cell t\\cell e\\cell\\row\n";
    }
    return rtf + "\\pard after\\par}";
}

// A table of rows rows with borders, its middle cells of rows mergeFrom to
// mergeTo merged down; text gets its plain text when there is no merge.
QByteArray borderedTable(int rows, int mergeFrom, int mergeTo, QString *text)
{
    // Passing -1 for both mergeFrom and mergeTo gives a table without merges: no row index equals
    // -1, and none is both above -1 and at most -1.
    QByteArray rtf("{\\rtf1\\ansi\n");
    QStringList lines;
    for (int i = 0; i < rows; ++i) {
        const QByteArray n = QByteArray::number(i);
        // The four borders differ on purpose: single at the table's top and between cells, double
        // at its bottom. A wrong line where two parts meet can then be told from the table's real
        // last line. With the left edge at 300, the cells are 2000, 3000 and 4000 twips wide.
        rtf += "\\trowd\\trleft300\\trbrdrt\\brdrs\\trbrdrb\\brdrdb\\trbrdrh\\brdrs\\trbrdrv\\brdrs\\cellx2300";
        // The merge word has to come before the \cellx5300 that closes the middle cell's
        // definition, since cell properties in RTF apply to the next \cellx.
        if (i == mergeFrom)
            rtf += "\\clvmgf";
        else if (i > mergeFrom && i <= mergeTo)
            rtf += "\\clvmrg";
        // The dot ends the number, so that a search for "m1." cannot stop in "m10.". The third
        // cell starts with a character written as a hex escape, which must come out as U+00E6.
        rtf += "\\cellx5300\\cellx9300\n\\pard\\intbl r" + n + ".\\cell m" + n + ".\\cell \\'e6" + n + "\\cell\\row\n";
        // One arg call fills all three places, because QString::arg replaces each occurrence of
        // the lowest-numbered marker.
        lines << u"r%1.\tm%1.\t\u00e6%1"_qs.arg(i);
    }
    if (text) // the document's text: a line per row, cells separated by tabs
        *text = lines.join(u'\n') + u"\nafter"_qs;
    return rtf + "\\pard after\\par}";
}

// A table of rows rows of columns cells in 9000 twips, lines between its
// cells, each cell holding
// length characters: one letter repeated (no space), or words of five letters;
// text gets the document's text.
QByteArray longCellTable(int rows, int columns, int length, bool words, QString *text)
{
    QByteArray rtf("{\\rtf1\\ansi\n");
    QStringList lines;
    for (int r = 0; r < rows; ++r) {
        rtf += "\\trowd\\trbrdrv\\brdrs";
        for (int c = 1; c <= columns; ++c)
            rtf += "\\cellx" + QByteArray::number(c * 9000 / columns);
        rtf += "\n\\pard\\intbl ";
        QStringList cells;
        for (int c = 0; c < columns; ++c) {
            QByteArray cell(length, char('a' + (r * columns + c) % 26));
            if (words)
                for (int i = 5; i < length; i += 6)
                    cell[i] = ' ';
            rtf += cell + "\\cell ";
            cells << QString::fromLatin1(cell);
        }
        rtf += "\\row\n";
        lines << cells.join(u'\t');
    }
    *text = lines.join(u'\n') + u"\nafter"_qs;
    return rtf + "\\pard after\\par}";
}

// Why the grid of table is not whole: a place with no cell, or a cell that
// does not cover the places its spans say; empty when it is whole.
QString gridFault(const QTextTable &table)
{
    for (int r = 0; r < table.rows(); ++r) {
        for (int c = 0; c < table.columns(); ++c) {
            const QTextTableCell cell = table.cellAt(r, c);
            if (!cell.isValid())
                return u"no cell at %1,%2"_qs.arg(r).arg(c);
            if (cell.row() > r || cell.column() > c || cell.row() + cell.rowSpan() <= r
                || cell.column() + cell.columnSpan() <= c)
                return u"cell %1,%2 (%3x%4) at %5,%6"_qs.arg(cell.row()).arg(cell.column())
                    .arg(cell.rowSpan()).arg(cell.columnSpan()).arg(r).arg(c);
            for (int i = cell.row(); i < cell.row() + cell.rowSpan(); ++i)
                for (int k = cell.column(); k < cell.column() + cell.columnSpan(); ++k)
                    if (table.cellAt(i, k) != cell)
                        return u"cell %1,%2 does not cover %3,%4"_qs.arg(cell.row()).arg(cell.column()).arg(i).arg(k);
        }
    }
    return {};
}

// The outermost tables, in the order of the document.
// A one-row table whose second cell holds a nested table of rows rows of
// columns cells of length letters; text: the text it shows.
QByteArray nestedLongCellTable(int rows, int columns, int length, QString *text)
{
    QByteArray nestedRow = "{\\*\\nesttableprops\\trowd";
    for (int c = 1; c <= columns; ++c)
        nestedRow += "\\cellx" + QByteArray::number(c * 4500 / columns);
    nestedRow += "\\nestrow}{\\nonesttables\\par}\n";
    QByteArray rtf("{\\rtf1\\ansi\n\\trowd\\cellx4500\\cellx9000\n\\pard\\intbl\\itap1 outer\\cell\n");
    QStringList lines;
    for (int r = 0; r < rows; ++r) {
        rtf += "\\pard\\intbl\\itap2 ";
        QStringList cells;
        for (int c = 0; c < columns; ++c) {
            const QByteArray cell(length, char('a' + (r * columns + c) % 26));
            rtf += cell + "\\nestcell ";
            cells << QString::fromLatin1(cell);
        }
        rtf += nestedRow;
        lines << cells.join(u'\t');
    }
    *text = u"outer\t"_qs + lines.join(u'\n') + u"\n\nafter"_qs;
    return rtf + "\\pard\\intbl\\itap1 \\cell\\row\n\\pard after\\par}";
}

// A document of one outer table of random shape (a fixed seed) whose cells
// hold paragraphs and tables nested in them, their cells of random lengths up
// to longest characters: one letter repeated, or words of five letters. Narrow
// nested columns make long cells costly to lay out, so that nested tables go
// on in the outer cell below, from a row's end or from within a cell. text
// gets the document's text.
QByteArray randomNestedTables(quint32 seed, int longest, QString *text)
{
    QRandomGenerator random(seed);
    const bool grid = random.bounded(6) != 0; // an outer row without boundaries now and then
    const int outerColumns = 1 + random.bounded(3);
    const int outerRows = 1 + random.bounded(3);
    const int outerWidth = random.bounded(4) == 0 ? 10 * outerColumns : 9000; // narrow: its own text costs too
    char letter = 'a';
    const auto cellText = [&](int length, bool words) {
        QByteArray cell(length, letter);
        letter = letter == 'z' ? 'a' : char(letter + 1);
        if (words)
            for (int i = 5; i < length; i += 6)
                cell[i] = ' ';
        return cell;
    };
    QByteArray rtf("{\\rtf1\\ansi\n");
    QStringList rows;
    for (int r = 0; r < outerRows; ++r) {
        rtf += "\\trowd";
        if (grid)
            for (int c = 1; c <= outerColumns; ++c)
                rtf += "\\cellx" + QByteArray::number(c * outerWidth / outerColumns);
        rtf += "\n";
        QStringList cells;
        for (int c = 0; c < outerColumns; ++c) {
            // Paragraphs and nested tables, a paragraph between two tables and
            // after the last (the one that ends the cell, empty or not).
            QStringList items;
            const int count = 1 + random.bounded(4);
            bool lastWasTable = false;
            for (int i = 0; i < count; ++i) {
                const bool last = i + 1 == count;
                if (!lastWasTable && !last && random.bounded(3) != 0) {
                    const int columns = 1 + random.bounded(8);
                    const int nestedRows = 1 + random.bounded(4);
                    const bool narrow = random.bounded(2) == 0;
                    const int width = narrow ? 10 * columns : 9000 / outerColumns / 2;
                    const bool words = random.bounded(2) == 0;
                    QByteArray definition = "{\\*\\nesttableprops\\trowd";
                    for (int k = 1; k <= columns; ++k)
                        definition += "\\cellx" + QByteArray::number(k * width / columns);
                    definition += "\\nestrow}{\\nonesttables\\par}\n";
                    QStringList lines;
                    for (int n = 0; n < nestedRows; ++n) {
                        rtf += "\\pard\\intbl\\itap2 ";
                        QStringList nestedCells;
                        for (int k = 0; k < columns; ++k) {
                            const int length = random.bounded(4) == 0 ? random.bounded(8) : random.bounded(longest + 1);
                            const QByteArray cell = cellText(length, words);
                            rtf += cell + "\\nestcell ";
                            nestedCells << QString::fromLatin1(cell);
                        }
                        rtf += definition;
                        lines << nestedCells.join(u'\t');
                    }
                    items << lines.join(u'\n');
                    lastWasTable = true;
                    continue;
                }
                // Qt keeps an empty paragraph before a table at the start of a
                // cell, which the text leaves out: the one before a table has text.
                const bool beforeTable = !last && !lastWasTable;
                const int length = random.bounded(3) == 0 ? random.bounded(longest + 1) : random.bounded(40);
                const QByteArray paragraph = random.bounded(3) == 0 && !beforeTable ? QByteArray()
                                                                                    : cellText(1 + length, true);
                rtf += "\\pard\\intbl\\itap1 " + paragraph + (last ? "\\cell\n" : "\\par\n");
                items << QString::fromLatin1(paragraph);
                lastWasTable = false;
            }
            cells << items.join(u'\n');
        }
        rtf += "\\row\n";
        rows << cells.join(u'\t');
    }
    *text = rows.join(u'\n') + u"\nafter"_qs;
    return rtf + "\\pard after\\par}";
}

// The outermost tables, in the order of the document.
QList<QTextTable *> tablesOf(const QTextDocument &document)
{
    // Only direct children of the root frame are looked at. A nested table is a child of the table
    // around it and so is not counted. The pointers belong to the document and are valid only as
    // long as it lives.
    QList<QTextTable *> tables;
    for (QTextFrame *frame : document.rootFrame()->childFrames())
        if (auto *table = qobject_cast<QTextTable *>(frame))
            tables.append(table);
    return tables;
}

} // namespace

class TestRtfTableBuilder : public QObject
{
    Q_OBJECT

private slots:
    void table_rowsAndCells_realTable();
    void table_mergedCells_span();
    void table_nested_insideCell();
    void tableGrid_cells_placedOnSharedColumns_data();
    void tableGrid_cells_placedOnSharedColumns();
    void tableGrid_boundaries_columnWidthsAndLeftMargin_data();
    void tableGrid_boundaries_columnWidthsAndLeftMargin();
    void tableGrid_longTable_everyRowInPlace();
    void longTable_parts_sameGridNoSeam();
    void longTable_verticalMerge_keptInOnePart_data();
    void longTable_verticalMerge_keptInOnePart();
    void longTable_nestedTable_staysInItsCell();
    void longCells_boundedPartsAndPieces_textExact_data();
    void longCells_boundedPartsAndPieces_textExact();
    void cellGoingOnFromLaterRow_emptyCellsAfterIt_textExact_data();
    void cellGoingOnFromLaterRow_emptyCellsAfterIt_textExact();
    void nestedCellGoingOn_rowDefinitionSplitsColumns_textExact();
    void longCell_tableWithoutGrid_staysWhole();
    void nestedLongCells_outerRowGoesOn_textExact_data();
    void nestedLongCells_outerRowGoesOn_textExact();
    void nestedTables_randomShapes_textExact_data();
    void nestedTables_randomShapes_textExact();
    void verticalMerge_acrossDifferentGrids_tableWhole_data();
    void verticalMerge_acrossDifferentGrids_tableWhole();
    void tableGrid_tooManyBoundaries_capped_data();
    void tableGrid_tooManyBoundaries_capped();
    void tableShading_cellPatterns_cellBackground_data();
    void tableShading_cellPatterns_cellBackground();
    void tableBorders_onlyWhereAsked_data();
    void tableBorders_onlyWhereAsked();
};

void TestRtfTableBuilder::table_rowsAndCells_realTable()
{
    const auto document = read(fixture("table.rtf"));
    // Each cell is a block of its own, so the empty line before "after" is the empty second cell
    // of the second row.
    QCOMPARE(plainText(*document), u"before\nA1\nB1\nA2\n\nafter"_qs);
    QVERIFY(!cursorAt(*document, "before").currentTable());
    QVERIFY(!cursorAt(*document, "after").currentTable());
    QTextTable *table = cursorAt(*document, "A1").currentTable();
    QVERIFY(table);
    QCOMPARE(table->rows(), 2);
    QCOMPARE(table->columns(), 2);
    // Selects from the first to the last position inside the cell, which leaves out the
    // neighbouring cells. An empty cell has both at the same place and gives an empty string.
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

void TestRtfTableBuilder::table_mergedCells_span()
{
    const auto document = read(fixture("table-merged.rtf"));
    // The table has three rows of two columns: "tall" covers rows 0 and 1 of the first column, B1
    // and B2 stand beside it, and "wide" fills the last row.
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

void TestRtfTableBuilder::table_nested_insideCell()
{
    const auto document = read(fixture("nested-table.rtf"));
    QTextTable *outer = cursorAt(*document, "outer").currentTable();
    QTextTable *inner = cursorAt(*document, "inner1").currentTable();
    QVERIFY(outer && inner && outer != inner);
    // Being the parent frame is what proves the nesting: a table merely placed after the outer one
    // would have the root frame as its parent.
    QCOMPARE(inner->parentFrame(), outer);
    QCOMPARE(inner->columns(), 2);
    QCOMPARE(cursorAt(*document, "inner2").currentTable(), inner);
    QCOMPARE(outer->columns(), 2);
    QCOMPARE(outer->rows(), 1);
    QVERIFY(!cursorAt(*document, "after").currentTable());
    // The plain fallback of the nested table ({\nonesttables}) is not shown.
    QCOMPARE(plainText(*document).count(u"inner1"_qs), 1);
}

void TestRtfTableBuilder::tableGrid_cells_placedOnSharedColumns_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("word");
    // A cell that spans is named by its top left place. For example, {1, 0, 1, 3} is a cell in the
    // second row that starts in the first column, is one row high and covers three columns.
    QTest::addColumn<QList<int>>("place"); // row, column, rows, columns
    // Boundaries 900, 1500, 3000 and 4500 make four columns shared by all rows.
    QTest::newRow("widened by a later row's boundary") << u"table-grid.rtf"_qs << u"a1"_qs << QList{0, 0, 1, 2};
    QTest::newRow("one column") << u"table-grid.rtf"_qs << u"a2"_qs << QList{0, 2, 1, 1};
    QTest::newRow("across two boundaries of other rows") << u"table-grid.rtf"_qs << u"b1"_qs << QList{1, 0, 1, 3};
    QTest::newRow("last column") << u"table-grid.rtf"_qs << u"b2"_qs << QList{1, 3, 1, 1};
    QTest::newRow("the boundary it brings") << u"table-grid.rtf"_qs << u"c1"_qs << QList{2, 0, 1, 1};
    QTest::newRow("after the boundary it brings") << u"table-grid.rtf"_qs << u"c2"_qs << QList{2, 1, 1, 3};
    QTest::newRow("merged down, single column") << u"table-merged-both.rtf"_qs << u"x3"_qs << QList{0, 2, 1, 1};
    // "big" covers rows 1 and 2 in columns 1 and 2, so "z1" below is still at row 2, column 0. In
    // the same way "old" covers rows 3 and 4 in columns 0 and 1, which leaves column 2 of row 4 to
    // "v3".
    QTest::newRow("clvmgf over two columns") << u"table-merged-both.rtf"_qs << u"big"_qs << QList{1, 1, 2, 2};
    QTest::newRow("beside a cell merged down") << u"table-merged-both.rtf"_qs << u"z1"_qs << QList{2, 0, 1, 1};
    QTest::newRow("clmgf with clvmgf") << u"table-merged-both.rtf"_qs << u"old"_qs << QList{3, 0, 2, 2};
    QTest::newRow("beside clmrg with clvmrg") << u"table-merged-both.rtf"_qs << u"v3"_qs << QList{4, 2, 1, 1};
    QTest::newRow("nested, first row") << u"nested-table-widths.rtf"_qs << u"n2"_qs << QList{0, 1, 1, 1};
    QTest::newRow("nested, like the row before") << u"nested-table-widths.rtf"_qs << u"n4"_qs << QList{1, 1, 1, 1};
    QTest::newRow("nested, wider than the row before") << u"nested-table-widths.rtf"_qs << u"wide"_qs << QList{2, 0, 1, 2};
}

void TestRtfTableBuilder::tableGrid_cells_placedOnSharedColumns()
{
    QFETCH(QString, file);
    QFETCH(QString, word);
    QFETCH(QList<int>, place);
    const auto document = read(fixture(file));
    QCOMPARE(cellPlaceOf(*document, word), place);
}

void TestRtfTableBuilder::tableGrid_boundaries_columnWidthsAndLeftMargin_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("word");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QList<qreal>>("widths"); // pixels: twips / 15
    QTest::addColumn<qreal>("leftMargin");
    // The left edge at 300 becomes the margin, 300 / 15 = 20, and is not part of the first column.
    // The widths run from edge to edge: 300 to 900 and 900 to 1500 give 40 each, 1500 to 3000 and
    // 3000 to 4500 give 100 each.
    QTest::newRow("union of the rows' boundaries, trleft300")
        << u"table-grid.rtf"_qs << u"a1"_qs << 3 << QList<qreal>{40, 40, 100, 100} << 20.0;
    QTest::newRow("spans both ways") << u"table-merged-both.rtf"_qs << u"x1"_qs << 5 << QList<qreal>{100, 100, 100} << 0.0;
    // 207.2 pixels are 3108 twips: the part left of zero is counted in the first column, and the
    // margin stays 0 instead of turning negative.
    QTest::newRow("negative trleft widens the first column, no margin")
        << u"nested-table-widths.rtf"_qs << u"outer"_qs << 1 << QList<qreal>{207.2, 200} << 0.0;
    QTest::newRow("nested, from the definition after its first row")
        << u"nested-table-widths.rtf"_qs << u"n1"_qs << 3 << QList<qreal>{100, 60} << 0.0;
    // The distance between two edges near opposite ends of the int range does not fit in an int.
    // The expected result is a column of 4000 pixels, neither negative nor huge.
    QTest::newRow("edges at the ends of the int range: widths capped")
        << u"table-extreme-edges.rtf"_qs << u"e1"_qs << 1 << QList<qreal>{4000, 4000} << 0.0;
}

void TestRtfTableBuilder::tableGrid_boundaries_columnWidthsAndLeftMargin()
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

void TestRtfTableBuilder::tableGrid_longTable_everyRowInPlace()
{
    // Rows grow each part a few at a time; the spare ones must not stay.
    const int rows = 3000;
    const int partRows = Rtf::TableBuilder::partRows;
    const auto document = read(longTable(rows), 4096);
    const QList<QTextTable *> parts = tablesOf(*document);
    // The division must leave no remainder, as the loop below expects each part to be full. 3000
    // therefore has to stay a multiple of partRows.
    QCOMPARE(parts.size(), rows / partRows);
    for (QTextTable *part : parts) {
        QCOMPARE(part->rows(), partRows);
        QCOMPARE(part->columns(), 5); // 2000, 3000, 5000, 6000, 9000
        QCOMPARE(columnWidths(*part), (QList<qreal>{2000 / 15.0, 1000 / 15.0, 2000 / 15.0, 1000 / 15.0, 200}));
    }
    QCOMPARE(cellPlaceOf(*document, "w0"), (QList{0, 0, 1, 2}));
    QCOMPARE(cellPlaceOf(*document, "w1"), (QList{1, 0, 1, 1}));
    // A row's place is counted within its part, so the index in the whole table is taken modulo
    // partRows. Rows 2998 and 2999 are an even and an odd one, and their first cells must span two
    // columns and one, as in rows 0 and 1.
    QCOMPARE(cellPlaceOf(*document, "w2998"), (QList{2998 % partRows, 0, 1, 2}));
    QCOMPARE(cellPlaceOf(*document, "w2999"), (QList{2999 % partRows, 0, 1, 1}));
    QCOMPARE(cursorAt(*document, "w2999").currentTable(), parts.back());
    QVERIFY(!cursorAt(*document, "after").currentTable());
}

void TestRtfTableBuilder::longTable_parts_sameGridNoSeam()
{
    // Two parts and a half.
    const int part = Rtf::TableBuilder::partRows;
    // The half part makes the last table shorter than the others, so the end of the table does not
    // fall on a part boundary.
    const int rows = 2 * part + part / 2;
    QString expected;
    const auto document = read(borderedTable(rows, -1, -1, &expected), 777);
    const QList<QTextTable *> parts = tablesOf(*document);
    QCOMPARE(parts.size(), 3);
    QCOMPARE(parts.at(0)->rows() + parts.at(1)->rows() + parts.at(2)->rows(), rows);
    QCOMPARE(parts.at(2)->rows(), part / 2);
    // The parts read back as one table.
    QCOMPARE(DocumentText::text(*document), expected);
    // Positions are needed below, so the layout gets a definite width. The table takes 20 pixels
    // of margin and 600 of columns, which fits in 1000.
    document->setTextWidth(1000);
    const QAbstractTextDocumentLayout *layout = document->documentLayout();
    for (qsizetype i = 0; i < parts.size(); ++i) {
        QTextTable *part = parts.at(i);
        QCOMPARE(columnWidths(*part), (QList<qreal>{2000 / 15.0, 3000 / 15.0, 4000 / 15.0}));
        QCOMPARE(part->format().leftMargin(), 20.0); // \trleft300
        // The middle column is used because its cells touch neither the left nor the right edge of
        // the table; only the top and bottom lines matter here.
        const QTextTableCellFormat first = part->cellAt(0, 1).format().toTableCellFormat();
        const QTextTableCellFormat last = part->cellAt(part->rows() - 1, 1).format().toTableCellFormat();
        // One line between the parts: the part above draws it.
        QCOMPARE(first.topBorder(), i == 0 ? 1.0 : 0.0);
        QCOMPARE(last.bottomBorder(), 1.0);
        // Only the last part ends with the table's double bottom border. The parts before it end
        // with the single line used between rows, since for the reader the table goes on.
        QCOMPARE(int(last.bottomBorderStyle()), int(i + 1 == parts.size() ? QTextFrameFormat::BorderStyle_Double
                                                                           : QTextFrameFormat::BorderStyle_Solid));
        // No gap between the parts: the next starts on the line of the one above.
        if (i > 0) {
            // A negative gap means that the two frames overlap. Less than two pixels is accepted,
            // enough for the shared line; a positive gap would show as a white stripe through the
            // table.
            const qreal gap = layout->frameBoundingRect(part).top() - layout->frameBoundingRect(parts.at(i - 1)).bottom();
            QVERIFY2(gap <= 0 && gap > -2, qPrintable(QString::number(gap)));
        }
    }
    // The paragraph after the last part is an ordinary one.
    QVERIFY(layout->blockBoundingRect(cursorAt(*document, "after").block()).height() > 5);
}

void TestRtfTableBuilder::longTable_verticalMerge_keptInOnePart_data()
{
    QTest::addColumn<int>("mergeFrom"); // the row whose middle cell continues down
    QTest::addColumn<int>("mergeTo");
    QTest::addColumn<int>("firstPartRows");
    const int part = Rtf::TableBuilder::partRows;
    // A part may end only below a merged cell. Here the last merged row has index part + 5, and
    // counting from 0 that makes part + 6 rows in the first part.
    QTest::newRow("across the boundary") << part - 5 << part + 5 << part + 6;
    // The merge ends on the last row of a normal part, so the part is not made longer. In the next
    // case the merge starts on the first row of the second part, and the break before it stays
    // where it was.
    QTest::newRow("ending at the boundary") << part - 10 << part - 1 << part;
    QTest::newRow("starting at the boundary") << part << part + 10 << part;
    // A merge longer than a whole part puts off the break past two boundaries. The 300 rows read
    // by the test must reach beyond row 2 * part + 30.
    QTest::newRow("over two boundaries") << part / 2 << 2 * part + 30 << 2 * part + 31;
}

void TestRtfTableBuilder::longTable_verticalMerge_keptInOnePart()
{
    QFETCH(int, mergeFrom);
    QFETCH(int, mergeTo);
    QFETCH(int, firstPartRows);
    const int rows = 300;
    const auto document = read(borderedTable(rows, mergeFrom, mergeTo, nullptr), 4096);
    const QList<QTextTable *> parts = tablesOf(*document);
    QCOMPARE(parts.at(0)->rows(), firstPartRows);
    int total = 0;
    for (QTextTable *part : std::as_const(parts))
        total += part->rows();
    QCOMPARE(total, rows);
    const QString top = u"m"_qs + QString::number(mergeFrom) + u'.';
    // Index 2 is the number of rows spanned. A merge from part - 5 to part + 5 covers 11 rows,
    // both ends included.
    QCOMPARE(cellPlaceOf(*document, top).at(2), mergeTo - mergeFrom + 1);
    const QString lastRow = u"r"_qs + QString::number(mergeTo) + u'.';
    // Comparing the tables at the first and the last merged row shows that no break fell between
    // them.
    QCOMPARE(cursorAt(*document, top).currentTable(), cursorAt(*document, lastRow).currentTable());
}

void TestRtfTableBuilder::longTable_nestedTable_staysInItsCell()
{
    // A nested table in the 150th row of a long table.
    QByteArray rtf("{\\rtf1\\ansi\n");
    for (int i = 0; i < 300; ++i) {
        rtf += "\\trowd\\cellx3000\\cellx6000\n\\pard\\intbl r" + QByteArray::number(i) + ".";
        // The \par ends the cell's own paragraph, so that the nested table follows it. The
        // \nesttableprops group defines the nested row after its cells, and \itap1 goes back to
        // the outer level before the \cell that closes the outer cell.
        if (i == 150)
            rtf += "\\par\\itap2 n1\\nestcell n2\\nestcell{\\*\\nesttableprops\\trowd\\cellx1000\\cellx2000\\nestrow}"
                   "\\pard\\intbl\\itap1 ";
        rtf += "\\cell s\\cell\\row\n";
    }
    const auto document = read(rtf + "\\pard after\\par}", 4096);
    QTextTable *inner = cursorAt(*document, "n1").currentTable();
    QVERIFY(inner);
    QCOMPARE(inner->columns(), 2);
    QCOMPARE(inner->parentFrame(), cursorAt(*document, "r150.").currentTable());
    // The nested table must not add to this count, nor cause an extra break in the outer table.
    // Again 300 has to be a multiple of partRows.
    QCOMPARE(tablesOf(*document).size(), 300 / Rtf::TableBuilder::partRows);
    QCOMPARE(cellPlaceOf(*document, "r150."), (QList{150 % Rtf::TableBuilder::partRows, 0, 1, 1}));
}

// Cells of thousands of characters: a run with no space is shown in pieces,
// a table part holds only what Qt lays out in a few tens of milliseconds (a
// row too long for one goes on in the next part, its cell in the same column),
// and the document's text is the cells' text exactly, in any pieces read.
void TestRtfTableBuilder::longCells_boundedPartsAndPieces_textExact_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("words");
    QTest::addColumn<bool>("goesOn"); // some row goes on in the next part
    QTest::newRow("8 cells of 8,000 letters") << 4 << 8 << 8000 << false << false;
    QTest::newRow("32 cells of 8,000 letters") << 2 << 32 << 8000 << false << true;
    QTest::newRow("32 cells of 2,000 characters in words") << 3 << 32 << 2000 << true << true;
    QTest::newRow("one cell of 200,000 characters in words") << 1 << 1 << 200'000 << true << true;
    QTest::newRow("3 cells of 2,000 characters in words") << 20 << 3 << 2000 << true << false;
}

void TestRtfTableBuilder::longCells_boundedPartsAndPieces_textExact()
{
    QFETCH(int, rows);
    QFETCH(int, columns);
    QFETCH(int, length);
    QFETCH(bool, words);
    QFETCH(bool, goesOn);
    QString text;
    const QByteArray data = longCellTable(rows, columns, length, words, &text);
    for (const qsizetype piece : {qsizetype(4096), qsizetype(777), data.size() + 1}) {
        const auto document = read(data, piece);
        QCOMPARE(DocumentText::text(*document), text);
        bool fillers = false;
        const QList<QTextTable *> parts = tablesOf(*document);
        for (QTextTable *table : parts) {
            for (QTextBlock block = document->findBlock(table->firstPosition());
                 block.isValid() && block.position() < table->lastPosition(); block = block.next()) {
                fillers = fillers || block.blockFormat().boolProperty(BlockMarks::cellFiller);
                // Each row of each part has the lines of its definition.
                const QTextTableCell cell = table->cellAt(block.position());
                if (cell.column() > 0)
                    QVERIFY(cell.format().toTableCellFormat().leftBorder() > 0);
                const QString shown = block.text();
                qsizetype run = 0;
                for (const QChar c : shown)
                    run = c.isSpace() ? 0 : run + 1;
                QVERIFY2(run <= 256, qPrintable(QString::number(run)));
                // Text with spaces is cut only where the cell goes on below (or
                // where a paragraph would be).
                if (words && length <= 8192 && block.blockFormat().boolProperty(BlockMarks::lineContinuation))
                    QVERIFY(table->cellAt(block.position()) != table->cellAt(block.previous().position()));
            }
        }
        QVERIFY(parts.size() > (goesOn ? rows : 1) || rows * columns * length < 200'000);
        QCOMPARE(fillers, goesOn && columns > 1);
    }
}

// A cell that goes on below from a later row of its part, the cells after it
// left empty: removing the part's spare rows, Qt dropped the format of the
// last of them, which lost its mark, and the text read a cell too many
// ("d\t\te" for "d\te"), in the outermost table and in a nested one.
void TestRtfTableBuilder::cellGoingOnFromLaterRow_emptyCellsAfterIt_textExact_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("text");
    const QByteArray longWords = QByteArray("words ").repeated(7500); // 45,000 characters
    const QString longText = QString::fromLatin1(longWords);
    QTest::newRow("outermost, second row, middle cell")
        << "{\\rtf1\\ansi\n\\trowd\\cellx10\\cellx20\\cellx30\n\\pard\\intbl a\\cell b\\cell c\\cell\\row\n"
           "\\trowd\\cellx10\\cellx20\\cellx30\n\\pard\\intbl d\\cell " + longWords + "\\cell f\\cell\\row\n\\pard after\\par}"
        << u"a\tb\tc\nd\t"_qs + longText + u"\tf\nafter"_qs;
    // The nested table goes on from the start of its second row's middle cell.
    const QByteArray nestedRow = "{\\*\\nesttableprops\\trowd\\cellx10\\cellx20\\cellx30\\nestrow}{\\nonesttables\\par}\n";
    const QByteArray c = QByteArray("ccccc ").repeated(1000);
    const QByteArray d = QByteArray("ddddd ").repeated(500);
    const QByteArray e = QByteArray("eeeee ").repeated(500);
    QTest::newRow("nested, second row, middle cell")
        << "{\\rtf1\\ansi\n\\trowd\\cellx9000\n\\pard\\intbl\\itap2 a\\nestcell b\\nestcell " + c + "\\nestcell " + nestedRow
               + "\\pard\\intbl\\itap2 " + d + "\\nestcell " + e + "\\nestcell f\\nestcell " + nestedRow
               + "\\pard\\intbl\\itap1 \\cell\\row\n\\pard after\\par}"
        << u"a\tb\t"_qs + QString::fromLatin1(c) + u'\n' + QString::fromLatin1(d) + u'\t' + QString::fromLatin1(e)
               + u"\tf\n\nafter"_qs;
}

void TestRtfTableBuilder::cellGoingOnFromLaterRow_emptyCellsAfterIt_textExact()
{
    QFETCH(QByteArray, data);
    QFETCH(QString, text);
    for (const qsizetype piece : {qsizetype(4096), qsizetype(777), data.size() + 1}) {
        const auto document = read(data, piece);
        QVERIFY2(tablesOf(*document).size() > 1, "the cell went on in the next part");
        QCOMPARE(DocumentText::text(*document), text);
    }
}

// A nested row's definition follows its cells: when its cell went on in the
// outer cell below, the definition reaches the nested table there, and
// boundaries of its own split the columns of the empty cells before the one
// going on. Qt dropped the mark of each cell merged with its new half, and
// the text cut the cell going on in two ("p\tp" for "p").
void TestRtfTableBuilder::nestedCellGoingOn_rowDefinitionSplitsColumns_textExact()
{
    const auto definition = [](const QByteArray &boundaries) {
        return "{\\*\\nesttableprops\\trowd" + boundaries + "\\nestrow}{\\nonesttables\\par}\n";
    };
    const QByteArray l(2235, 'l');
    const QByteArray n(6029, 'n');
    const QByteArray p(4955, 'p');
    const QByteArray data
        = "{\\rtf1\\ansi\n\\trowd\\cellx9000\n\\pard\\intbl\\itap2 g\\nestcell h\\nestcell i\\nestcell j\\nestcell k\\nestcell "
          + definition("\\cellx900\\cellx1800\\cellx2706\\cellx3604\\cellx4500") + "\\pard\\intbl\\itap2 " + l
          + "\\nestcell m\\nestcell " + n + "\\nestcell \\nestcell " + p + "\\nestcell "
          + definition("\\cellx902\\cellx1802\\cellx2703\\cellx3608\\cellx4500") + "\\pard\\intbl\\itap1 \\cell\\row\n\\pard after\\par}";
    const QString text = u"g\th\ti\tj\tk\n"_qs + QString::fromLatin1(l + "\tm\t" + n + "\t\t" + p) + u"\n\nafter"_qs;
    for (const qsizetype piece : {qsizetype(4096), qsizetype(333), data.size() + 1}) {
        const auto document = read(data, piece);
        QVERIFY2(tablesOf(*document).size() > 1, "the nested cell went on below");
        QCOMPARE(DocumentText::text(*document), text);
    }
}

// A table whose row gives no boundaries (\\trowd with no \\cellx) cannot be cut
// into parts: its long cell stays whole, in one row. It once went on below
// again and again, each row of it empty, until the document held its most
// blocks: 300 KB made half a million blocks and lost the text after the table.
void TestRtfTableBuilder::longCell_tableWithoutGrid_staysWhole()
{
    QStringList words;
    for (int i = 0; i < 60'000; ++i)
        words << u"word"_qs;
    const QByteArray data = "{\\rtf1\\ansi\n\\trowd\n\\pard\\intbl " + words.join(u' ').toLatin1()
                            + "\\cell\\row\n\\pard after\\par}";
    const auto document = read(data);
    QCOMPARE(DocumentText::text(*document), words.join(u' ') + u"\nafter"_qs);
    const QList<QTextTable *> tables = tablesOf(*document);
    QCOMPARE(tables.size(), 1);
    QCOMPARE(tables.front()->rows(), 1);
    QVERIFY2(document->blockCount() < 100, qPrintable(QString::number(document->blockCount())));
}

// A nested table of long cells: Qt lays the outer row out whole, so once the
// row would cost more than a part may, the nested table goes on as a new one in
// the outer cell below, at a row's end or within a cell; the text reads it as
// one table, in any pieces.
void TestRtfTableBuilder::nestedLongCells_outerRowGoesOn_textExact_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("goesOn");
    QTest::newRow("20 rows of 8 cells of 8,000 letters") << 20 << 8 << 8000 << true;
    // One nested row: it goes on from within a cell.
    QTest::newRow("one row of 8 cells of 8,000 letters") << 1 << 8 << 8000 << true;
    QTest::newRow("one row of 2 cells of 60,000 letters") << 1 << 2 << 60000 << true;
    QTest::newRow("3 rows of 3 short cells") << 3 << 3 << 10 << false;
}

void TestRtfTableBuilder::nestedLongCells_outerRowGoesOn_textExact()
{
    QFETCH(int, rows);
    QFETCH(int, columns);
    QFETCH(int, length);
    QFETCH(bool, goesOn);
    QString text;
    const QByteArray data = nestedLongCellTable(rows, columns, length, &text);
    for (const qsizetype piece : {qsizetype(4096), qsizetype(777), data.size() + 1}) {
        const auto document = read(data, piece);
        QCOMPARE(DocumentText::text(*document), text);
        int nested = 0;
        int outerRows = 0;
        for (QTextTable *outer : tablesOf(*document)) {
            outerRows += outer->rows();
            for (QTextFrame *frame : outer->childFrames())
                nested += qobject_cast<QTextTable *>(frame) ? 1 : 0;
        }
        QCOMPARE(nested > 1, goesOn);
        QCOMPARE(outerRows > 1, goesOn);
    }
}

// Nested tables of random shapes and cell lengths, long enough or not to go
// on in the outer cell below: the text is the file's in any pieces read, and
// the RTF copy of the document reads back to the same text.
void TestRtfTableBuilder::nestedTables_randomShapes_textExact_data()
{
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<int>("longest");
    for (quint32 seed = 1; seed <= 6; ++seed)
        QTest::addRow("short cells, seed %u", seed) << seed << 12;
    for (quint32 seed = 1; seed <= 30; ++seed)
        QTest::addRow("long cells, seed %u", seed) << seed << 6000;
}

void TestRtfTableBuilder::nestedTables_randomShapes_textExact()
{
    QFETCH(quint32, seed);
    QFETCH(int, longest);
    QString text;
    const QByteArray data = randomNestedTables(seed, longest, &text);
    for (const qsizetype piece : {qsizetype(4096), qsizetype(333), data.size() + 1}) {
        const auto document = read(data, piece);
        QCOMPARE(DocumentText::text(*document), text);
        if (piece > data.size()) {
            DocumentRtf copy(*document, 0, document->characterCount() - 1);
            while (!copy.buildFor(0)) {
            }
            QCOMPARE(DocumentText::text(*read(copy.rtf())), text);
        }
    }
}

// Cells merged down (\clvmgf, \clvmrg) over rows that divide the width
// differently: a merge the grid cannot take whole is dropped, the table stays
// whole and every word is in it, laid out and read in any pieces. (Qt moves
// the text of the cells a merge covers into its first cell.)
void TestRtfTableBuilder::verticalMerge_acrossDifferentGrids_tableWhole_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<int>>("topPlace"); // of the cell holding "top"
    QTest::newRow("a later row splits the column beside a merged cell")
        << QByteArray("\\trowd\\cellx1500\\clvmgf\\cellx3000\\intbl a\\cell top\\cell\\row"
                      "\\trowd\\cellx1500\\clvmrg\\cellx3000\\intbl\\cell b\\cell\\row"
                      "\\trowd\\cellx1500\\cellx3000\\intbl c\\cell d\\cell\\row"
                      "\\trowd\\cellx700\\cellx3000\\intbl e\\cell f\\cell\\row")
        << u"a\ttop\nb\n\nc\td\ne\tf"_qs << QList{0, 2, 2, 1};
    QTest::newRow("a later row splits the merged column")
        << QByteArray("\\trowd\\clvmgf\\cellx3000\\cellx6000\\intbl top\\cell a\\cell\\row"
                      "\\trowd\\clvmrg\\cellx3000\\cellx6000\\intbl\\cell b\\cell\\row"
                      "\\trowd\\cellx1500\\cellx6000\\intbl c\\cell d\\cell\\row")
        << u"top\ta\nb\nc\td"_qs << QList{0, 0, 2, 2};
    QTest::newRow("the cell above is wider than the one merged into it")
        << QByteArray("\\trowd\\clvmgf\\cellx3000\\intbl top\\cell\\row"
                      "\\trowd\\clvmrg\\cellx1500\\cellx3000\\intbl\\cell b\\cell\\row")
        << u"top\n\tb"_qs << QList{0, 0, 1, 2};
    QTest::newRow("a merge beyond the cells the row above has")
        << QByteArray("\\trowd\\cellx1500\\intbl top\\cell\\row"
                      "\\trowd\\cellx1500\\clvmrg\\cellx3000\\intbl a\\cell b\\cell\\row")
        << u"top\t\nb\na"_qs << QList{0, 0, 1, 1};
    QTest::newRow("runs of different widths over one cell")
        << QByteArray("\\trowd\\clvmgf\\cellx1500\\cellx3000\\intbl top\\cell a\\cell\\row"
                      "\\trowd\\clvmrg\\cellx3000\\intbl b\\cell\\row"
                      "\\trowd\\clvmrg\\cellx1500\\cellx3000\\intbl\\cell c\\cell\\row"
                      "\\trowd\\cellx4\\cellx300\\intbl d\\cell e\\cell\\row")
        << u"top a\nb\n\tc\nd\te\t\t"_qs << QList{0, 0, 2, 4};
}

void TestRtfTableBuilder::verticalMerge_acrossDifferentGrids_tableWhole()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, text);
    QFETCH(QList<int>, topPlace);
    const QByteArray data = "{\\rtf1\\ansi " + body + "\\pard after\\par}";
    for (const qsizetype piece : {qsizetype(1), qsizetype(7), data.size()}) {
        const auto document = read(data, piece);
        const QList<QTextTable *> tables = tablesOf(*document);
        QCOMPARE(tables.size(), 1);
        QCOMPARE(gridFault(*tables.at(0)), QString());
        QCOMPARE(cellPlaceOf(*document, "top"), topPlace);
        // Laid out at a width, as the view does.
        document->setTextWidth(600);
        QVERIFY(document->documentLayout()->documentSize().height() > 0);
        QCOMPARE(DocumentText::text(*document), text + u"\nafter"_qs);
    }
}

void TestRtfTableBuilder::tableGrid_tooManyBoundaries_capped_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("columns");
    QTest::addColumn<bool>("widths");
    // Five rows of 21 cells, each row with boundaries of its own: 101 in all.
    QByteArray many("{\\rtf1 ");
    // Each row moves its 20 inner boundaries by 10 twips: row 1 has 210, 410 and so on up to 4010,
    // row 2 has 220 to 4020. As the shift stays below the step of 200, none coincide. With the
    // common edge at 20000 that makes 5 * 20 + 1 = 101 boundaries.
    for (int i = 1; i <= 5; ++i) {
        many += "\\trowd";
        for (int k = 1; k <= 20; ++k)
            many += "\\cellx" + QByteArray::number(k * 200 + i * 10);
        // The texts r and s and 19 empty cells make the 21 cells that the row's 21 boundaries call
        // for.
        many += "\\cellx20000\\intbl r" + QByteArray::number(i) + "\\cell s\\cell" + QByteArray("\\cell").repeated(19)
                + "\\row ";
    }
    QTest::newRow("more boundaries than the column cap") << many + "}" << 5 << 64 << true;
    QByteArray late("{\\rtf1 ");
    for (int i = 0; i < 600; ++i)
        late += "\\trowd\\cellx1000\\cellx2000\\intbl r" + QByteArray::number(i) + "\\cell s\\cell\\row ";
    // By this row the grid is settled at 1000 and 2000. The new edge at 1500 must not add a third
    // column, so two are expected in each part.
    late += "\\trowd\\cellx1500\\cellx2000\\intbl late\\cell s\\cell\\row}";
    QTest::newRow("new boundary after many rows ends on one there is") << late << 601 << 2 << true;
    // Edges that run backwards, and cells without an edge in the case after this one, give no
    // usable widths. The column count then follows the number of cells, and no width constraints
    // are set.
    QTest::newRow("boundaries out of order: one column per cell")
        << QByteArray("{\\rtf1 \\trowd\\cellx3000\\cellx1000\\intbl r1\\cell s\\cell\\row}") << 1 << 2 << false;
    QTest::newRow("more cells than boundaries: one column per cell")
        << QByteArray("{\\rtf1 \\trowd\\cellx3000\\intbl r1\\cell s\\cell t\\cell\\row}") << 1 << 3 << false;
}

void TestRtfTableBuilder::tableGrid_tooManyBoundaries_capped()
{
    QFETCH(QByteArray, data);
    QFETCH(int, rows);
    QFETCH(int, columns);
    QFETCH(bool, widths);
    const auto document = read(data, 1000);
    QVERIFY(cursorAt(*document, "r1").currentTable());
    // A long table comes in parts, each with the grid of the whole.
    int total = 0;
    for (QTextTable *table : tablesOf(*document)) {
        total += table->rows();
        QCOMPARE(table->columns(), columns);
        QCOMPARE(table->format().columnWidthConstraints().size(), widths ? columns : 0);
    }
    // The rows are summed over the parts, because 601 rows may come as more than one table, while
    // the short cases give just one.
    QCOMPARE(total, rows);
    // Nothing is lost: every cell's text is in the table.
    QCOMPARE(plainText(*document).count(u's'), rows);
}

void TestRtfTableBuilder::tableShading_cellPatterns_cellBackground_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<QColor>("background"); // invalid: none
    QTest::newRow("clcbpat") << u"fill"_qs << QColor(235, 235, 235);
    // A quarter of red over white leaves red at 255 and takes green and blue to 255 * 0.75 =
    // 191.25, rounded to 191. Half of black over white is 127.5, rounded up to 128.
    QTest::newRow("clshdng of clcfpat over white") << u"quarter"_qs << QColor(255, 191, 191);
    QTest::newRow("clshdng alone is black over white") << u"half"_qs << QColor(128, 128, 128);
    QTest::newRow("full pattern hides the fill") << u"full"_qs << QColor(255, 0, 0);
    QTest::newRow("auto colour is no fill") << u"auto"_qs << QColor();
    QTest::newRow("no shading words") << u"none"_qs << QColor();
}

void TestRtfTableBuilder::tableShading_cellPatterns_cellBackground()
{
    QFETCH(QString, word);
    QFETCH(QColor, background);
    const auto document = read(fixture("table-shading.rtf"));
    const QTextTableCellFormat format = cellFormatOf(*document, word);
    // The property itself is checked because a format without a background still returns a brush,
    // whose colour is black. Comparing colours alone could not tell "none" from a black fill.
    QCOMPARE(format.hasProperty(QTextFormat::BackgroundBrush), background.isValid());
    if (background.isValid())
        QCOMPARE(format.background().color(), background);
    // The shading belongs to the cells; the paragraph after the table must not inherit it.
    QVERIFY(!cursorAt(*document, "after").blockFormat().hasProperty(QTextFormat::BackgroundBrush));
}

void TestRtfTableBuilder::tableBorders_onlyWhereAsked_data()
{
    QTest::addColumn<QString>("word");
    // The number is used as an index into the arrays of the test, so 0 to 3 must keep the order
    // top, left, bottom, right in both places.
    QTest::addColumn<int>("side"); // top, left, bottom, right
    QTest::addColumn<qreal>("width"); // 0: none
    QTest::addColumn<int>("style");
    QTest::addColumn<QColor>("color");
    const int solid = QTextFrameFormat::BorderStyle_Solid;
    const QColor black(0, 0, 0);
    // The "rowborders" cell meets four different row borders: the outer ones at its top and left,
    // the inside ones at its bottom and right. It is thus a cell in the table's top left corner.
    QTest::newRow("row's outer top") << u"rowborders"_qs << 0 << 1.0 << solid << black;
    QTest::newRow("row's outer left") << u"rowborders"_qs << 1 << 1.0 << solid << black;
    QTest::newRow("row's inside horizontal") << u"rowborders"_qs << 2 << 1.0 << solid << black;
    QTest::newRow("row's inside vertical") << u"rowborders"_qs << 3 << 1.0 << solid << black;
    QTest::newRow("cell's own side, width and colour") << u"owntop"_qs << 0 << 4.0 << solid << QColor(255, 0, 0);
    // A cell that asks for no border on a side must get none, even where the row's borders would
    // draw one. Sides that neither names get none either.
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

void TestRtfTableBuilder::tableBorders_onlyWhereAsked()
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
    // A side without a border has no style or colour worth comparing, so the 0 and the invalid
    // QColor in those data rows are only placeholders.
    if (width > 0) {
        const QTextFrameFormat::BorderStyle styles[] = {format.topBorderStyle(), format.leftBorderStyle(),
                                                        format.bottomBorderStyle(), format.rightBorderStyle()};
        const QBrush brushes[] = {format.topBorderBrush(), format.leftBorderBrush(),
                                  format.bottomBorderBrush(), format.rightBorderBrush()};
        QCOMPARE(int(styles[side]), style);
        QCOMPARE(brushes[side].color(), color);
    }
}

// The moc output is included at the end because the class with Q_OBJECT is defined in this source
// and not in a header; without it the class's meta-object code would be missing at link time.
TALVIR_TEST_MAIN(TestRtfTableBuilder)
#include "tst_rtftablebuilder.moc"
