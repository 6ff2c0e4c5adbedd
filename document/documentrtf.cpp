#include "document/documentrtf.h"

#include "common/cp1251.h"
#include "document/blockmarks.h"

#include <QElapsedTimer>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

constexpr double twipsPerPixel = 15.0;     // 1440 twips an inch, 96 pixels an inch
constexpr int textWidthTwips = 9638;       // an A4 page's text, for tables sized in percent
constexpr int narrowestColumnTwips = 360;

// The Windows-1251 byte of each character that has one, else 0 (the byte 0
// stands for U+0000, a control character, which is never written).
const std::array<quint8, 65536> &cp1251Bytes()
{
    static const std::array<quint8, 65536> bytes = [] {
        std::array<quint8, 65536> reversed{};
        const auto &table = Cp1251::table();
        for (int byte = 1; byte < 256; ++byte)
            reversed[table[size_t(byte)]] = quint8(byte);
        return reversed;
    }();
    return bytes;
}

// Pictures and Qt's frame markers: nothing of the text.
bool isLeftOut(char16_t c)
{
    return c == QChar::ObjectReplacementCharacter || (c >= 0xFDD0 && c <= 0xFDEF);
}

// Writes text as RTF: Windows-1251 where it has the character, \uN otherwise;
// the characters RTF reserves escaped; tabs and line breaks as control words.
void appendText(QByteArray &out, QStringView text)
{
    static constexpr char hex[] = "0123456789abcdef";
    const auto &bytes = cp1251Bytes();
    for (const QChar qc : text) {
        const char16_t c = qc.unicode();
        if (c == u'\\' || c == u'{' || c == u'}') {
            out += '\\';
            out += char(c);
        } else if (c == u'\t') {
            out += "\\tab ";
        } else if (c == QChar::LineSeparator) {
            out += "\\line ";
        } else if (c == QChar::Nbsp) {
            out += "\\~";
        } else if (c < 0x20 || isLeftOut(c)) {
            continue;
        } else if (c < 0x80) {
            out += char(c);
        } else if (const quint8 byte = bytes[c]) {
            out += "\\'";
            out += hex[byte >> 4];
            out += hex[byte & 0xF];
        } else {
            // A signed 16-bit number, and '?' for a reader that knows no \u.
            out += "\\u";
            out += QByteArray::number(qint16(c));
            out += '?';
        }
    }
}

int twips(double pixels)
{
    return int(std::lround(pixels * twipsPerPixel));
}

// The table at the top level of document that holds position, if any.
QTextTable *topLevelTableAt(const QTextDocument &document, qsizetype position)
{
    QTextFrame *frame = document.frameAt(int(position));
    const QTextFrame *root = document.rootFrame();
    if (!frame || frame == root)
        return nullptr;
    while (frame->parentFrame() && frame->parentFrame() != root)
        frame = frame->parentFrame();
    return qobject_cast<QTextTable *>(frame);
}

// The right edge of each column of table, in twips from its left edge.
QList<int> columnEdges(const QTextTable &table)
{
    const int columns = table.columns();
    const QList<QTextLength> constraints = table.format().columnWidthConstraints();
    QList<int> widths(columns, -1);
    int known = 0;
    int unknown = 0;
    for (int column = 0; column < columns; ++column) {
        const QTextLength length = column < constraints.size() ? constraints[column] : QTextLength();
        if (length.type() == QTextLength::FixedLength)
            widths[column] = twips(length.rawValue());
        else if (length.type() == QTextLength::PercentageLength)
            widths[column] = int(length.rawValue() * textWidthTwips / 100);
        if (widths[column] >= 0) {
            widths[column] = std::max(widths[column], narrowestColumnTwips);
            known += widths[column];
        } else {
            ++unknown;
        }
    }
    const int share = unknown ? std::max((textWidthTwips - known) / unknown, narrowestColumnTwips) : 0;
    QList<int> edges;
    int edge = 0;
    for (const int width : widths)
        edges << (edge += width >= 0 ? width : share);
    return edges;
}

// The block is the paragraph Qt keeps after a table nested in a cell, and the
// nested table went on in the outer cell below from the end of a row: the
// empty cells after the cell in its row and the paragraph between two parts
// of the outer table follow, then the cell going on with a nested table. It
// stands for nothing of the text: the nested row's end is the break.
bool afterNestedGoingOn(const QTextBlock &block)
{
    const QTextBlock previous = block.previous();
    const QTextDocument *document = block.document();
    if (!previous.isValid())
        return false;
    // The paragraph before it ends a table nested in the cell that holds it.
    const QTextFrame *before = document->frameAt(previous.position());
    if (!qobject_cast<const QTextTable *>(before) || before->parentFrame() != document->frameAt(block.position()))
        return false;
    bool seam = false;
    QTextBlock after = block.next();
    for (; after.isValid(); after = after.next()) {
        const QTextBlockFormat format = after.blockFormat();
        if (format.boolProperty(BlockMarks::tableSeam))
            seam = true;
        else if (!format.boolProperty(BlockMarks::cellFiller))
            break;
    }
    if (!seam || !after.isValid() || !after.blockFormat().boolProperty(BlockMarks::lineContinuation)
        || after.length() != 1)
        return false;
    // The cell goes on with a nested table, not with a paragraph of its own.
    const QTextBlock nested = after.next();
    return nested.isValid() && qobject_cast<QTextTable *>(document->frameAt(nested.position()))
        && document->frameAt(nested.position()) != document->frameAt(after.position());
}

} // namespace

DocumentRtf::DocumentRtf(const QTextDocument &document, qsizetype start, qsizetype length)
    : m_document(document)
{
    const qsizetype last = document.characterCount() - 1;
    m_start = std::clamp<qsizetype>(start, 0, last);
    m_end = std::clamp<qsizetype>(start + std::max<qsizetype>(length, 0), m_start, last);
    m_block = document.findBlock(int(m_start));
    m_blockPosition = m_block.isValid() ? m_block.position() : m_end;
}

bool DocumentRtf::buildFor(qint64 budgetMs)
{
    if (m_done)
        return true;
    QElapsedTimer clock;
    clock.start();
    // A block's position is looked up in a tree: it is counted on instead.
    while (m_block.isValid() && m_blockPosition < m_end) {
        writeBlock(m_block, m_blockPosition);
        m_blockPosition += m_block.length();
        m_block = m_block.next();
        if (clock.elapsed() >= budgetMs)
            break;
    }
    if (m_block.isValid() && m_blockPosition < m_end)
        return false;
    finish();
    return true;
}

void DocumentRtf::writeBlock(const QTextBlock &block, qsizetype position)
{
    const QTextBlockFormat format = block.blockFormat();
    // The paragraph between two parts of one long table stands for nothing.
    if (format.boolProperty(BlockMarks::tableSeam))
        return;
    const QTextBlock next = block.next();
    QTextTable *table = topLevelTableAt(m_document, position);
    if (table && block.length() == 1 && afterNestedGoingOn(block))
        return;
    if (table && format.boolProperty(BlockMarks::lineContinuation) && !format.boolProperty(BlockMarks::cellFiller)
        && m_cellOpen) {
        // A cell too long for one row goes on in the row below, or in the
        // next part of the table: it stays the one cell of its row here. (A
        // table nested in it that goes on below starts the cell there, after
        // the empty paragraph Qt keeps before it.)
        const QTextTableCell cell = table->cellAt(int(position));
        if (cell.column() == m_cellColumn) {
            m_table = table;
            m_row = cell.row();
        }
    }
    // Qt keeps an empty paragraph before a table that opens the text or a
    // cell; it is no paragraph of the text.
    if (block.length() == 1 && next.isValid()) {
        QTextFrame *frame = m_document.frameAt(int(position));
        auto *nextTable = qobject_cast<QTextTable *>(m_document.frameAt(next.position()));
        const qsizetype frameStart = table ? table->cellAt(int(position)).firstPosition() : frame->firstPosition();
        if (nextTable && nextTable != frame && frameStart == position)
            return;
    }

    if (table && format.boolProperty(BlockMarks::cellFiller))
        return; // an empty cell beside a cell that goes on below
    if (table) {
        const QTextTableCell cell = table->cellAt(int(position));
        enterContext(table, cell.row(), cell.column());
    } else {
        enterContext(nullptr, -1, -1);
    }
    // A table inside a cell is written as lines of the cell, its cells
    // separated by tabs, as the one text reads it.
    auto *innerTable = qobject_cast<QTextTable *>(m_document.frameAt(int(position)));
    if (innerTable == table)
        innerTable = nullptr;
    const QTextTableCell innerCell = innerTable ? innerTable->cellAt(int(position)) : QTextTableCell();
    const int innerRow = innerTable ? innerCell.row() : -1;
    const int innerColumn = innerTable ? innerCell.column() : -1;
    const bool nextInnerCell = innerTable && innerTable == m_innerTable && innerRow == m_innerRow
        && innerColumn != m_innerColumn && m_paragraphOpen;
    m_innerTable = innerTable;
    m_innerRow = innerRow;
    m_innerColumn = innerColumn;
    if (!m_paragraphOpen) {
        startParagraph(block);
    } else if (nextInnerCell) {
        m_body += "\\tab ";
    } else if (!format.boolProperty(BlockMarks::lineContinuation)) {
        // A line shown in pieces goes on in the same paragraph.
        m_body += "\\par\n";
        startParagraph(block);
    }

    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        const qsizetype fragmentStart = fragment.position();
        const qsizetype from = std::max(fragmentStart, m_start);
        const qsizetype to = std::min(fragmentStart + fragment.length(), m_end);
        if (from >= to)
            continue;
        const QString text = fragment.text();
        writeRun(fragment.charFormat(), QStringView(text).sliced(from - fragmentStart, to - from));
    }

    // The break after the paragraph is in the range, unless what follows
    // continues it on screen only.
    const qsizetype separator = position + block.length() - 1;
    m_breakPending = separator < m_end && next.isValid()
        && !next.blockFormat().boolProperty(BlockMarks::lineContinuation);
}

// Moves the writing into a cell of a row of a top-level table, or out of any
// table (table null), closing what it leaves.
void DocumentRtf::enterContext(QTextTable *table, int row, int column)
{
    if (table != m_table || row != m_row) {
        if (m_table) {
            finishRow();
        } else if (m_paragraphOpen && table) {
            m_body += "\\par\n";
            m_paragraphOpen = false;
        }
        if (table)
            startRow(table, row);
    }
    if (!table || column == m_cellColumn)
        return;
    closeCell();
    // Cells the range or the document leaves without a paragraph here (those
    // before the range, those of a merged cell from a row above) stay empty.
    while (m_cellIndex < m_rowCells.size() && m_rowCells[m_cellIndex] < column) {
        m_body += "\\pard\\intbl\\cell\n";
        ++m_cellIndex;
    }
    m_cellOpen = true;
    m_cellColumn = column;
}

void DocumentRtf::startRow(QTextTable *table, int row)
{
    m_table = table;
    m_row = row;
    m_rowCells.clear();
    m_cellIndex = 0;
    m_cellOpen = false;
    m_cellColumn = -1;
    m_paragraphOpen = false;
    const QList<int> edges = columnEdges(*table);
    const bool framed = table->format().border() > 0;
    m_body += "\\trowd\\trgaph108\\trleft0";
    for (int column = 0; column < table->columns(); ++column) {
        const QTextTableCell cell = table->cellAt(row, column);
        if (!cell.isValid() || cell.column() != column)
            continue; // inside a cell that spans columns
        if (cell.row() < row)
            m_body += "\\clvmrg";
        else if (cell.rowSpan() > 1)
            m_body += "\\clvmgf";
        if (framed)
            m_body += "\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10"
                      "\\clbrdrb\\brdrs\\brdrw10\\clbrdrr\\brdrs\\brdrw10";
        const int last = std::min(column + cell.columnSpan(), int(edges.size())) - 1;
        m_body += "\\cellx" + QByteArray::number(edges.value(last));
        m_rowCells << column;
    }
    m_body += '\n';
}

void DocumentRtf::closeCell()
{
    if (!m_cellOpen)
        return;
    m_body += m_paragraphOpen ? "\\cell\n" : "\\pard\\intbl\\cell\n";
    m_cellOpen = false;
    m_paragraphOpen = false;
    ++m_cellIndex;
}

void DocumentRtf::finishRow()
{
    closeCell();
    for (; m_cellIndex < m_rowCells.size(); ++m_cellIndex)
        m_body += "\\pard\\intbl\\cell\n";
    m_body += "\\row\n";
    m_table = nullptr;
    m_row = -1;
    m_cellColumn = -1;
    m_paragraphOpen = false;
}

void DocumentRtf::startParagraph(const QTextBlock &block)
{
    const QTextBlockFormat format = block.blockFormat();
    m_body += m_table ? "\\pard\\intbl" : "\\pard";
    const Qt::Alignment alignment = format.alignment() & Qt::AlignHorizontal_Mask;
    if (alignment & Qt::AlignRight)
        m_body += "\\qr";
    else if (alignment & Qt::AlignHCenter)
        m_body += "\\qc";
    else if (alignment & Qt::AlignJustify)
        m_body += "\\qj";
    const double left = format.leftMargin() + format.indent() * m_document.indentWidth();
    const auto length = [this](const char *word, double pixels) {
        if (const int value = twips(pixels))
            m_body += word + QByteArray::number(value);
    };
    length("\\li", left);
    length("\\ri", format.rightMargin());
    length("\\fi", format.textIndent());
    length("\\sb", format.topMargin());
    length("\\sa", format.bottomMargin());
    m_paragraphOpen = true;
}

void DocumentRtf::writeRun(const QTextCharFormat &format, QStringView text)
{
    if (std::all_of(text.begin(), text.end(), [](QChar c) { return isLeftOut(c.unicode()); }))
        return;
    const QFont font = format.font().resolve(m_document.defaultFont());
    const QString link = format.isAnchor() ? format.anchorHref() : QString();
    if (!link.isEmpty()) {
        QString target = link;
        target.replace(u'"', QStringLiteral("%22"));
        m_body += "{\\field{\\*\\fldinst{HYPERLINK \"";
        appendText(m_body, target);
        m_body += "\"}}{\\fldrslt";
    }
    double points = font.pointSizeF();
    if (points <= 0)
        points = font.pixelSize() * 0.75;
    m_body += "{\\f" + QByteArray::number(fontIndex(font.family()));
    m_body += "\\fs" + QByteArray::number(std::max(1L, std::lround(points * 2)));
    if (font.bold())
        m_body += "\\b";
    if (font.italic())
        m_body += "\\i";
    if (font.underline())
        m_body += "\\ul";
    if (font.strikeOut())
        m_body += "\\strike";
    if (format.foreground().style() != Qt::NoBrush)
        m_body += "\\cf" + QByteArray::number(colourIndex(format.foreground().color().rgb()));
    if (format.background().style() != Qt::NoBrush)
        m_body += "\\chcbpat" + QByteArray::number(colourIndex(format.background().color().rgb()));
    if (format.verticalAlignment() == QTextCharFormat::AlignSuperScript)
        m_body += "\\super";
    else if (format.verticalAlignment() == QTextCharFormat::AlignSubScript)
        m_body += "\\sub";
    m_body += ' ';
    appendText(m_body, text);
    m_body += '}';
    if (!link.isEmpty())
        m_body += "}}";
}

int DocumentRtf::fontIndex(const QString &family)
{
    const auto found = m_fontIndexes.constFind(family);
    if (found != m_fontIndexes.cend())
        return *found;
    m_fonts << family;
    return m_fontIndexes[family] = int(m_fonts.size()) - 1;
}

// Colours count from 1: entry 0 of the table is the reader's own colour.
int DocumentRtf::colourIndex(QRgb colour)
{
    colour |= 0xFF000000;
    const auto found = m_colourIndexes.constFind(colour);
    if (found != m_colourIndexes.cend())
        return *found;
    m_colours << colour;
    return m_colourIndexes[colour] = int(m_colours.size());
}

void DocumentRtf::finish()
{
    if (m_done)
        return;
    m_done = true;
    if (m_table)
        finishRow();
    else if (m_paragraphOpen && m_breakPending)
        m_body += "\\par";
    m_rtf = "{\\rtf1\\ansi\\ansicpg1251\\deff0\\uc1{\\fonttbl";
    for (qsizetype i = 0; i < m_fonts.size(); ++i) {
        m_rtf += "{\\f" + QByteArray::number(i) + "\\fnil\\fcharset204 ";
        QString name = m_fonts[i];
        name.remove(u';');
        appendText(m_rtf, name);
        m_rtf += ";}";
    }
    m_rtf += "}\n{\\colortbl;";
    for (const QRgb colour : std::as_const(m_colours))
        m_rtf += "\\red" + QByteArray::number(qRed(colour)) + "\\green" + QByteArray::number(qGreen(colour))
                 + "\\blue" + QByteArray::number(qBlue(colour)) + ';';
    m_rtf += "}\n";
    m_rtf += m_body;
    m_rtf += '}';
    m_body.clear();
}
