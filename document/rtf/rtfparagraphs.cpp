// Text and paragraphs: decoding the text, the runs of one format, paragraph
// marks and their formats, and where content goes among the tables.

#include "document/rtf/rtfreader_p.h"

#include "document/linkaddress.h"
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
    if (!decoder.fontKnown()) {
        const FontEntry *font = fonts.find(s.ch.font);
        decoder.setFont(fonts.codepage(s.ch.font), font && font->wingdings);
    }
    // Most text goes straight to the pending run; the field instruction and
    // held double-byte text go through appendChars.
    if (s.dest != Dest::Normal || decoder.holdsBytes()) {
        QString chars;
        decoder.decode(bytes, chars);
        appendChars(chars);
        return;
    }
    ensureFormat();
    if (pending.isEmpty())
        prepareContent(paragraphLevel());
    decoder.decode(bytes, pending);
}

void RtfReader::Private::flushDecoder()
{
    QString chars;
    decoder.flush(chars);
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

// Writes the pending run; the addresses in it become links, unless the run
// is a link already (a HYPERLINK field's result).
void RtfReader::Private::flushText()
{
    if (pending.isEmpty())
        return;
    const QList<LinkAddress> addresses = pendingFormat.isAnchor() ? QList<LinkAddress>() : linkAddresses(pending);
    qsizetype written = 0;
    for (const LinkAddress &address : addresses) {
        if (address.start > written)
            cursor.insertText(pending.sliced(written, address.start - written), pendingFormat);
        QTextCharFormat link = pendingFormat;
        setLinkFormat(link, address.href);
        cursor.insertText(pending.sliced(address.start, address.length), link);
        written = address.start + address.length;
    }
    if (written == 0)
        cursor.insertText(pending, pendingFormat);
    else if (written < pending.size())
        cursor.insertText(pending.sliced(written), pendingFormat);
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
    // Every new block (a paragraph, a row's or a column's cells) comes from
    // here; the content stays where it is and the rest of the file is dropped.
    if (document->blockCount() >= maxBlocks) {
        truncated = true;
        return;
    }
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

// Shows the picture just read. Decoded pictures share one budget per
// document; past it (or for one picture bigger than all of it) a grey
// placeholder of the picture's size stands in, so that a few small files that
// unpack to gigabytes cannot exhaust memory or time.
void RtfReader::Private::finishPicture()
{
    const Picture pict = std::exchange(picture, Picture());
    if (stack.size() < 2 || stack[stack.size() - 2].dest != Dest::Normal || top().ch.hidden)
        return;
    const QSize natural = pict.naturalSize();
    if (natural.isEmpty())
        return;
    QString name = placeholderName();
    const qint64 decodedBytes = qint64(natural.width()) * natural.height() * 4;
    if (decodedBytes <= maxPictureBytes - pictureBytes) {
        const QImage image = pict.image();
        if (image.isNull())
            return;
        pictureBytes += image.sizeInBytes();
        name = QStringLiteral("rtf-picture-%1").arg(++pictureCount);
        document->addResource(QTextDocument::ImageResource, QUrl(name), image);
    }
    QTextImageFormat format;
    format.setName(name);
    const QSizeF size = pict.shownSize(natural);
    format.setWidth(size.width());
    format.setHeight(size.height());
    ensureFormat();
    prepareContent(paragraphLevel());
    flushText();
    cursor.insertImage(format);
}

// The one small image that every placeholder shows, stretched to its size.
QString RtfReader::Private::placeholderName()
{
    static const QString name = QStringLiteral("rtf-picture-placeholder");
    if (!placeholderAdded) {
        placeholderAdded = true;
        QImage grey(1, 1, QImage::Format_RGB32);
        grey.fill(QColor(0xd0, 0xd0, 0xd0));
        document->addResource(QTextDocument::ImageResource, QUrl(name), grey);
    }
    return name;
}

void RtfReader::Private::endDocument()
{
    flushDecoder();
    flushText();
    if (!blockPending)
        setParagraphFormat();
    while (tables.depth() > 0)
        tables.close(); // merges its cells and sets its column widths
}
