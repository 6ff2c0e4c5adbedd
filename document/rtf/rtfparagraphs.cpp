// Text and paragraphs: decoding the text, the runs of one format, paragraph
// marks and their formats, and where content goes among the tables.

#include "document/rtf/rtfreader_p.h"

#include "document/rtf/rtfformats_p.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QUrl>

#include <algorithm>

using namespace Rtf;

void RtfReader::Private::decodeBytes(QByteArrayView bytes)
{
    const State &s = stack.back();
    if (s.dest == Dest::Normal && s.ch.hidden)
        return; // hidden text (\v) is not shown
    if (codepageDirty) {
        codepageDirty = false;
        codepage = fonts.codepage(s.ch.font);
        const FontEntry *font = fonts.find(s.ch.font);
        wingdings = font && font->wingdings;
        codepageTable = codepage == RtfCodepage::symbol || RtfCodepage::isDoubleByte(codepage)
                            ? nullptr
                            : &RtfCodepage::table(codepage);
    }
    if (RtfCodepage::isDoubleByte(codepage)) {
        if (doubleBytesCodepage != codepage)
            flushDoubleBytes();
        doubleBytesCodepage = codepage;
        doubleBytes.append(bytes);
        return;
    }
    // Most text goes straight to the pending run; the field instruction takes a copy.
    QString fieldChars;
    QString *target = &fieldChars;
    if (s.dest == Dest::Normal) {
        ensureFormat();
        if (pending.isEmpty())
            prepareContent(paragraphLevel());
        target = &pending;
    }
    if (codepageTable) {
        const char16_t *table = codepageTable->chars.data();
        for (const char b : bytes) {
            const uint8_t u = uint8_t(b);
            if (u >= 0x20 || u == '\t')
                target->append(QChar(table[u]));
        }
    } else {
        for (const char b : bytes) {
            if (uint8_t(b) >= 0x20)
                target->append(QChar(RtfCodepage::symbolChar(uint8_t(b), wingdings)));
            else if (b == '\t')
                target->append(u'\t');
        }
    }
    if (target == &fieldChars)
        appendChars(fieldChars);
}

void RtfReader::Private::flushDoubleBytes()
{
    if (doubleBytes.isEmpty())
        return;
    const QByteArray bytes = std::exchange(doubleBytes, QByteArray());
    QString chars = RtfCodepage::decode(doubleBytesCodepage, bytes);
    chars.removeIf([](QChar c) { return c.unicode() < 0x20 && c != u'\t'; });
    appendChars(chars);
}

void RtfReader::Private::appendChars(QStringView chars)
{
    if (chars.isEmpty())
        return;
    State &s = top();
    if (s.dest == Dest::FieldInstruction) {
        if (s.field >= 0 && size_t(s.field) < fields.size()
            && fields[s.field].size() + chars.size() <= maxFieldInstruction)
            fields[s.field].append(chars);
        return;
    }
    if (s.dest != Dest::Normal || s.ch.hidden)
        return;
    ensureFormat();
    if (pending.isEmpty())
        prepareContent(paragraphLevel());
    pending.append(chars);
}

void RtfReader::Private::ensureFormat()
{
    if (!formatDirty)
        return;
    formatDirty = false;
    const QTextCharFormat format = charFormat(top().ch, fonts, colors);
    if (format != pendingFormat) {
        flushText();
        pendingFormat = format;
    }
}

void RtfReader::Private::flushText()
{
    if (pending.isEmpty())
        return;
    cursor.insertText(pending, pendingFormat);
    pending.clear();
}

// Sets the format of the paragraph just ended. Paragraphs of one style that
// ask for contextual spacing (\contextualspace, as lists do) have no space
// between them: the earlier one loses its space after, the later its space before.
void RtfReader::Private::setParagraphFormat()
{
    const ParaProps &para = stack.empty() ? ParaProps() : stack.back().para;
    QTextBlockFormat format = blockFormat(para, colors);
    const QTextBlock block = cursor.block();
    if ((para.contextualSpace || previousContextualSpace) && para.style == previousStyle
        && !previousParagraph.isNull() && previousParagraph.block().next() == block
        && previousParagraph.currentFrame() == cursor.currentFrame()) {
        if (para.contextualSpace)
            format.setTopMargin(0);
        if (previousContextualSpace) {
            QTextBlockFormat previous = previousParagraph.blockFormat();
            previous.setBottomMargin(0);
            previousParagraph.setBlockFormat(previous);
        }
    }
    cursor.setBlockFormat(format);
    previousParagraph = QTextCursor(block);
    // Content inserted where an empty paragraph starts goes after it.
    previousParagraph.setKeepPositionOnInsert(true);
    previousStyle = para.style;
    previousContextualSpace = para.contextualSpace;
}

int RtfReader::Private::paragraphLevel() const
{
    const ParaProps &para = stack.back().para;
    return para.inTable ? std::max(para.nesting, 1) : 0;
}

// A paragraph mark ends the block; the next block is made when content
// follows, so that a table right after a paragraph follows that paragraph (no
// empty line before it) and the document's last mark adds no empty line.
void RtfReader::Private::endParagraph()
{
    ensureFormat();
    prepareContent(paragraphLevel());
    flushText();
    setParagraphFormat();
    blockPending = true;
    pendingBlockFormat = pendingFormat;
}

void RtfReader::Private::insertPendingBlock()
{
    if (!blockPending)
        return;
    blockPending = false;
    cursor.insertBlock(cursor.blockFormat(), pendingBlockFormat);
}

// Puts the cursor where content of a paragraph at table level (0: outside any
// table) goes: after the paragraph ended last, in the next cell or row, in a
// table opened or after the tables closed.
void RtfReader::Private::prepareContent(int level)
{
    level = std::min(level, maxTableDepth);
    const bool moves = tables.leavingCell();
    if (tables.depth() == level && !moves && !blockPending)
        return;
    flushText();
    if (blockPending) {
        if (level > tables.depth() && !moves)
            blockPending = false; // the table opens after the paragraph just ended
        else
            insertPendingBlock();
    }
    while (tables.depth() > level)
        tables.close();
    tables.moveOn();
    while (tables.depth() < level)
        tables.open();
}

void RtfReader::Private::endCell(int level)
{
    ensureFormat();
    prepareContent(level);
    flushText();
    setParagraphFormat();
    tables.endCell();
}

void RtfReader::Private::endRow(int level)
{
    level = std::min(level, maxTableDepth);
    if (tables.depth() < level)
        return;
    flushText();
    insertPendingBlock();
    while (tables.depth() > level)
        tables.close();
    tables.endRow();
}

void RtfReader::Private::finishPicture()
{
    const Picture pict = std::exchange(picture, Picture());
    if (stack.size() < 2 || stack[stack.size() - 2].dest != Dest::Normal || top().ch.hidden)
        return;
    const QImage image = pict.image();
    if (image.isNull())
        return;
    const QString name = QStringLiteral("rtf-picture-%1").arg(++pictureCount);
    document->addResource(QTextDocument::ImageResource, QUrl(name), image);
    QTextImageFormat format;
    format.setName(name);
    const QSizeF size = pict.shownSize(image.size());
    format.setWidth(size.width());
    format.setHeight(size.height());
    ensureFormat();
    prepareContent(paragraphLevel());
    flushText();
    cursor.insertImage(format);
}

void RtfReader::Private::endDocument()
{
    flushDoubleBytes();
    flushText();
    if (!blockPending)
        setParagraphFormat();
    while (tables.depth() > 0)
        tables.close(); // merges its cells and sets its column widths
}
