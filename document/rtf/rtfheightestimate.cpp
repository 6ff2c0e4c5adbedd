#include "document/rtf/rtfheightestimate_p.h"

#include <algorithm>
#include <cmath>

namespace Rtf {

void HeightEstimate::addTo(Content &content, qreal itemWidth, qreal itemHeight, qreal width)
{
    content.width += itemWidth;
    content.area += itemWidth * itemHeight;
    content.tallest = std::max(content.tallest, itemHeight);
    content.containerWidth = width;
    content.empty = false;
}

void HeightEstimate::addText(qsizetype characters, qsizetype lineBreaks, qreal points, qreal width)
{
    if (characters <= 0 || width <= 0)
        return;
    const qreal pixels = points * pixelsPerPoint;
    // A character wider than the line takes a line of its own; a line break
    // ends its line, as if it filled it.
    const qreal characterPixels = std::min(characterWidth * pixels, width);
    const qreal itemWidth = characterPixels * qreal(characters - lineBreaks) + width * qreal(lineBreaks);
    addTo(m_open, itemWidth, lineHeight * pixels, width);
    m_counted = false;
    updateOver();
}

void HeightEstimate::addPicture(QSizeF size, qreal width)
{
    if (size.isEmpty() || width <= 0)
        return;
    addTo(m_open, std::min(size.width(), width), size.height(), width);
    m_counted = false;
    updateOver();
}

// The height of a paragraph's lines. A line is at least as tall as its
// tallest character (or picture), so that the lines together are at least
// the content's area over the width; and there are at least as many lines as
// the content's width fills.
qreal HeightEstimate::contentHeight(const Content &content, const LineSpacing &lines, qreal markPoints)
{
    qreal natural = 0;
    qreal lineCount = 1;
    if (content.empty) {
        natural = lineHeight * markPoints * pixelsPerPoint;
    } else {
        natural = std::max(content.area / content.containerWidth, content.tallest);
        lineCount = std::max(std::ceil(content.width / content.containerWidth), qreal(1));
    }
    switch (lines.kind) {
    case LineSpacing::Natural: return natural;
    case LineSpacing::Proportional: return natural * lines.value / 100;
    case LineSpacing::AtLeast: return std::max(natural, lineCount * lines.value);
    case LineSpacing::Exact: return lineCount * lines.value;
    }
    return natural;
}

// Qt leaves out the space before the first paragraph of a cell or the
// document, and the space after the last.
qreal HeightEstimate::openParagraph(const Content &content, const ParagraphSpacing &spacing, qreal markPoints) const
{
    const Container &into = container();
    const qreal gap = into.empty ? 0 : std::max(spacing.before, into.lastAfter);
    return gap + contentHeight(content, spacing.lines, markPoints);
}

// The estimate with open more in the innermost open cell (or the document).
qreal HeightEstimate::heightWith(qreal open) const
{
    qreal inner = open;
    for (auto table = m_tables.rbegin(); table != m_tables.rend(); ++table) {
        const qreal cell = table->cell.height + inner + 2 * cellPadding;
        inner = table->rows + std::max(table->rowTallest, cell);
    }
    return m_document.height + inner;
}

qreal HeightEstimate::height() const
{
    return heightWith(m_open.empty ? 0 : contentHeight(m_open, LineSpacing(), 0));
}

qsizetype HeightEstimate::charactersWithin(qsizetype characters, qsizetype lineBreaks, qreal points, qreal width,
                                           const ParagraphSpacing &spacing) const
{
    if (characters <= 0 || width <= 0)
        return characters;
    const qreal pixels = points * pixelsPerPoint;
    const qreal characterPixels = std::min(characterWidth * pixels, width);
    Content more = m_open;
    addTo(more, characterPixels * qreal(characters - lineBreaks) + width * qreal(lineBreaks), lineHeight * pixels,
          width);
    if (heightWith(openParagraph(more, spacing, points)) <= m_budget)
        return characters;
    // What one character adds at most: a share of a line as wide as it is of
    // the width (a whole line where line breaks are among them).
    qreal line = lineHeight * pixels;
    switch (spacing.lines.kind) {
    case LineSpacing::Natural: break;
    case LineSpacing::Proportional: line *= spacing.lines.value / 100; break;
    case LineSpacing::AtLeast: line = std::max(line, spacing.lines.value); break;
    case LineSpacing::Exact: line = spacing.lines.value; break;
    }
    const qreal perCharacter = lineBreaks > 0 ? line : line * characterPixels / width;
    // The first line may come whole, whatever its characters.
    const qreal room = m_budget - heightWith(openParagraph(m_open, spacing, points)) - line;
    if (room <= 0 || perCharacter <= 0)
        return 0;
    return qsizetype(std::clamp(std::floor(room / perCharacter), qreal(0), qreal(characters)));
}

void HeightEstimate::endParagraph(int depth, const ParagraphSpacing &spacing, qreal markPoints)
{
    setDepth(depth);
    // The paragraph counted already, given its format again.
    if (m_counted && m_open.empty)
        return;
    Container &into = container();
    into.height += openParagraph(m_open, spacing, markPoints);
    into.lastAfter = spacing.after;
    into.empty = false;
    m_open = Content();
    m_counted = true;
    updateOver();
}

void HeightEstimate::startParagraph()
{
    m_counted = false;
}

void HeightEstimate::forgetSpaceAfter()
{
    container().lastAfter = 0;
}

void HeightEstimate::endCell(int depth)
{
    setDepth(depth);
    if (m_tables.empty())
        return;
    Table &table = m_tables.back();
    table.rowTallest = std::max(table.rowTallest, table.cell.height + 2 * cellPadding);
    table.cell = Container();
}

void HeightEstimate::endRow(int depth)
{
    setDepth(depth);
    if (m_tables.empty())
        return;
    Table &table = m_tables.back();
    if (!table.cell.empty)
        endCell(depth);
    table.rows += table.rowTallest;
    table.rowTallest = 0;
    updateOver();
}

void HeightEstimate::setDepth(int depth)
{
    depth = std::max(depth, 0);
    while (int(m_tables.size()) > depth) {
        const Table table = m_tables.back();
        m_tables.pop_back();
        const qreal last = table.cell.empty ? 0 : table.cell.height + 2 * cellPadding;
        Container &into = container();
        into.height += table.rows + std::max(table.rowTallest, last);
        into.lastAfter = 0;
        into.empty = false;
    }
    while (int(m_tables.size()) < depth)
        m_tables.emplace_back();
}

void HeightEstimate::updateOver()
{
    if (!m_over && height() > m_budget)
        m_over = true;
}

} // namespace Rtf
