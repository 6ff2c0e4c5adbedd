// Text and paragraphs: decoding the text, the runs of one format, paragraph
// marks and their formats, and where content goes among the tables.

#include "document/rtf/rtfreader_p.h"

#include "document/blockmarks.h"
#include "document/linkaddress.h"
#include "document/rtf/rtfformats_p.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QUrl>

#include <algorithm>

using namespace Rtf;

namespace {

// A paragraph longer than this is shown in pieces (see insertRun()); a cut
// looks this far back for a space.
constexpr qsizetype longestParagraph = 8192;
constexpr qsizetype spaceReach = 512;
// In a table cell, a run of characters with no space to wrap at is shown in
// pieces of this many: Qt's layout measures the whole run again for every
// line it breaks out of it, which in a narrow column of a run of thousands
// costs seconds.
constexpr qsizetype longestCellWord = 256;
// Text goes into a table cell this many characters at a time at most, so that
// a row full of it goes on below (TableBuilder::continueCellBelow) soon after.
constexpr qsizetype cellStep = 4096;
// The format of a piece after the first of a paragraph shown in pieces:
// the paragraph's, without its first-line indent and space before, and
// without its space after but for the last piece.
QTextBlockFormat pieceFormat(QTextBlockFormat paragraph, bool last)
{
    paragraph.setProperty(BlockMarks::lineContinuation, true);
    paragraph.setTopMargin(0);
    paragraph.setTextIndent(0);
    if (!last)
        paragraph.setBottomMargin(0);
    return paragraph;
}

// A paragraph's text goes into the document as each piece of the file is read
// once this much of it is waiting; the last few characters after the last
// space stay back, so that an address going on in the next piece is found
// whole.
constexpr qsizetype settledRun = 4096;
constexpr qsizetype addressReach = 2048;

// The size of text of format in points; the reader gives every run one.
qreal pointsOf(const QTextCharFormat &format)
{
    return format.hasProperty(QTextFormat::FontPointSize) ? format.fontPointSize() : CharProps().halfPoints / 2.0;
}

} // namespace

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
    if (pending.isEmpty()) {
        prepareContent(paragraphLevel());
        if (truncated)
            return; // the content refused would join the paragraph before
    }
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
    if (pending.isEmpty()) {
        prepareContent(paragraphLevel());
        if (truncated)
            return;
    }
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
            insertRun(QStringView(pending).sliced(written, address.start - written), pendingFormat);
        if (tooTall)
            break;
        QTextCharFormat link = pendingFormat;
        setLinkFormat(link, address.href);
        if (!insertWithinHeight(QStringView(pending).sliced(address.start, address.length), link))
            break;
        written = address.start + address.length;
    }
    if (written < pending.size() && !tooTall)
        insertRun(QStringView(pending).sliced(written), pendingFormat);
    pending.clear();
}

// Inserts text where the cursor is, counted in what laying it out costs and
// in the document's height, as far as that height stays within the view's:
// false where the rest would make the document too tall for the view to lay
// out, and the rest of the file is dropped.
bool RtfReader::Private::insertWithinHeight(QStringView text, const QTextCharFormat &format)
{
    if (text.isEmpty())
        return true;
    const qsizetype lineBreaks = std::count(text.begin(), text.end(), QChar(u'\u2028'));
    const qreal points = pointsOf(format);
    const qreal width = tables.textWidth(ViewCapacity::narrowestTextWidth);
    qsizetype within = heights.charactersWithin(text.size(), lineBreaks, points, width,
                                                paragraphSpacing(stack.empty() ? ParaProps() : stack.back().para));
    // A cut never falls between the two halves of a character.
    if (within > 0 && within < text.size() && text.at(within - 1).isHighSurrogate())
        --within;
    const QStringView shown = text.first(within);
    if (!shown.isEmpty()) {
        cursor.insertText(shown.toString(), format);
        tables.countText(shown.size());
        heights.addText(shown.size(),
                        within == text.size() ? lineBreaks : std::count(shown.begin(), shown.end(), QChar(u'\u2028')),
                        points, width);
    }
    if (within == text.size())
        return true;
    stopForHeight();
    return false;
}

// The document would grow too tall for the view: the rest of the file is
// dropped, as at the block bound.
void RtfReader::Private::stopForHeight()
{
    truncated = true;
    tooTall = true;
}

// Writes the text of the paragraph being read so far, but for what follows its
// last space: a paragraph of megabytes (a dictionary of line breaks without a
// paragraph mark) would otherwise come into the document whole at its end,
// shown at once and laid out in one go.
void RtfReader::Private::flushSettledText()
{
    if (pending.size() < settledRun)
        return;
    const qsizetype end = pending.size();
    qsizetype cut = end - addressReach;
    for (qsizetype i = end; i > end - addressReach; --i) {
        if (pending.at(i - 1).isSpace()) {
            cut = i;
            break;
        }
    }
    // A cut never falls between the two halves of a character.
    if (pending.at(cut - 1).isHighSurrogate())
        --cut;
    QString rest = pending.sliced(cut);
    pending.truncate(cut);
    flushText();
    pending = std::move(rest);
}

// Inserts text into the current paragraph; a paragraph too long to lay out as
// one (a whole file without a paragraph mark) is shown in pieces of at most
// longestParagraph characters, each piece after the first marked as continuing
// the one before it (BlockMarks::lineContinuation): the text of the document
// leaves those breaks out. In a table cell a run without a space is cut into
// pieces of longestCellWord, and a cell that makes its row too costly to lay
// out goes on in the row below.
void RtfReader::Private::insertRun(QStringView text, const QTextCharFormat &format)
{
    while (!text.isEmpty()) {
        const qsizetype room = longestParagraph - (cursor.block().length() - 1);
        if (room <= 0) {
            continueParagraph();
            continue;
        }
        qsizetype n = std::min(room, text.size());
        if (tables.depth() > 0) {
            if (tables.rowFull() && continueCellBelow())
                continue;
            if (tables.nestedCellFull()) {
                continueNestedCellBelow();
                continue;
            }
            n = std::min(n, cellStep);
            qsizetype run = unbrokenTail();
            qsizetype fits = 0;
            for (; fits < n; ++fits) {
                run = text.at(fits).isSpace() ? 0 : run + 1;
                if (run > longestCellWord)
                    break;
            }
            if (fits == 0) {
                QTextBlockFormat piece = cursor.blockFormat();
                piece.setProperty(BlockMarks::lineContinuation, true);
                cursor.insertBlock(piece, cursor.charFormat());
                continue;
            }
            n = fits;
        }
        // A piece never ends between the two halves of a character.
        if (n < text.size() && text.at(n - 1).isHighSurrogate() && text.at(n).isLowSurrogate())
            n += n > 1 ? -1 : 1;
        if (!insertWithinHeight(text.first(n), format))
            return;
        text = text.sliced(n);
    }
}

// The length of the run without a space that ends the current paragraph,
// counted up to longestCellWord + 1.
qsizetype RtfReader::Private::unbrokenTail() const
{
    const QTextBlock block = cursor.block();
    const int start = block.position();
    int at = cursor.position();
    qsizetype run = 0;
    while (at > start && run <= longestCellWord && !document->characterAt(at - 1).isSpace()) {
        --at;
        ++run;
    }
    return run;
}

// The cell being filled goes on in the row below (TableBuilder::continueCellBelow):
// there its paragraph continues the one above, with the same format.
bool RtfReader::Private::continueCellBelow()
{
    QTextBlockFormat piece = cursor.blockFormat();
    if (!tables.continueCellBelow())
        return false;
    piece.setProperty(BlockMarks::lineContinuation, true);
    piece.clearProperty(BlockMarks::cellFiller);
    cursor.setBlockFormat(piece);
    return true;
}

// The cell being filled, in a table nested in the outermost one, goes on below:
// the nested table ends there, the outer cell goes on in the row below, and a
// nested table with the same grid goes on there with the cell, its paragraph
// continuing the one above. The paragraph Qt keeps after the first nested
// table is flattened like the one between two parts of a table.
void RtfReader::Private::continueNestedCellBelow()
{
    QTextBlockFormat piece = cursor.blockFormat();
    const Rtf::TableLevel before = tables.closeGoingOn();
    QTextBlockFormat outer = cursor.blockFormat();
    Rtf::TableBuilder::makeSeam(cursor, outer);
    tables.continueCellBelow(); // nestedCellFull() said it can
    outer.setProperty(BlockMarks::lineContinuation, true);
    outer.clearProperty(BlockMarks::cellFiller);
    cursor.setBlockFormat(outer);
    tables.openContinuing(before);
    piece.setProperty(BlockMarks::lineContinuation, true);
    piece.clearProperty(BlockMarks::cellFiller);
    cursor.setBlockFormat(piece);
}

// The current piece of a paragraph is full: the next piece starts after the
// last space near its end, where there is one, else at the end.
void RtfReader::Private::continueParagraph()
{
    const QTextBlock block = cursor.block();
    const QString shown = block.text();
    const qsizetype cut = BlockMarks::pieceCut(shown, 0, spaceReach);
    // The piece has the format the paragraph will have as far as its
    // properties so far tell: where they stay so, its end has nothing to
    // change in it, and a paragraph of megabytes is not laid out again whole.
    const QTextBlockFormat paragraph = blockFormat(stack.empty() ? ParaProps() : stack.back().para, colors);
    if (!block.blockFormat().boolProperty(BlockMarks::lineContinuation)) {
        // The paragraph's first piece, likewise: changed at its end, it would
        // move every line after it.
        QTextBlockFormat first = paragraph;
        first.setBottomMargin(0);
        if (block.blockFormat() != first)
            QTextCursor(block).setBlockFormat(first);
    }
    const QTextBlockFormat piece = pieceFormat(paragraph, false);
    if (cut == shown.size()) {
        cursor.insertBlock(piece, cursor.charFormat());
        return;
    }
    QTextCursor split(cursor);
    split.setPosition(block.position() + int(cut));
    split.insertBlock(piece, split.charFormat());
}

// Sets the format of the paragraph just ended. Paragraphs of one style that
// ask for contextual spacing (\contextualspace, as lists do) have no space
// between them: the earlier one loses its space after, the later its space before.
void RtfReader::Private::setParagraphFormat()
{
    const ParaProps &para = stack.empty() ? ParaProps() : stack.back().para;
    QTextBlockFormat format = blockFormat(para, colors);
    ParagraphSpacing spacing = paragraphSpacing(para);
    const QTextBlock block = cursor.block();
    heights.setDepth(tables.depth());
    if ((para.contextualSpace || previousContextualSpace) && para.style == previousStyle
        && !previousParagraph.isNull() && previousParagraph.block().next() == block
        && previousParagraph.currentFrame() == cursor.currentFrame()) {
        if (para.contextualSpace) {
            format.setTopMargin(0);
            spacing.before = 0;
        }
        if (previousContextualSpace) {
            QTextBlockFormat previous = previousParagraph.blockFormat();
            previous.setBottomMargin(0);
            previousParagraph.setBlockFormat(previous);
            heights.forgetSpaceAfter();
        }
    }
    heights.endParagraph(tables.depth(), spacing, pointsOf(pendingFormat));
    const bool inPieces = block.blockFormat().boolProperty(BlockMarks::lineContinuation);
    cursor.setBlockFormat(format);
    // A paragraph shown in pieces: each piece has the paragraph's format, the
    // pieces after the first without its first-line indent or space before,
    // those before the last without its space after.
    if (inPieces) {
        QTextCursor(block).setBlockFormat(pieceFormat(format, true));
        const QTextBlockFormat piece = pieceFormat(format, false);
        QTextBlock before = block.previous();
        // The pieces of a cell that went on below have the empty cells beside
        // it between them, and the seam between two parts of the table.
        const auto between = [](const QTextBlockFormat &f) {
            return f.boolProperty(BlockMarks::cellFiller) || f.boolProperty(BlockMarks::tableSeam);
        };
        for (; before.isValid()
               && (before.blockFormat().boolProperty(BlockMarks::lineContinuation) || between(before.blockFormat()));
             before = before.previous()) {
            if (!between(before.blockFormat()) && before.blockFormat() != piece)
                QTextCursor(before).setBlockFormat(piece);
        }
        if (before.isValid()) {
            QTextBlockFormat first = format;
            first.setBottomMargin(0);
            if (before.blockFormat() != first)
                QTextCursor(before).setBlockFormat(first);
        }
    }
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
    // A new paragraph, whatever the last one was shown in.
    QTextBlockFormat format = cursor.blockFormat();
    format.clearProperty(BlockMarks::lineContinuation);
    cursor.insertBlock(format, pendingBlockFormat);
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
    if (heights.isOver()) {
        stopForHeight();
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
    if (tables.nestedRowFull()) {
        // The nested table ends here and goes on as a new one in the outer
        // cell below; the text reads the two as one table.
        tables.close();
        continueCellBelow();
    } else {
        tables.moveOn();
    }
    while (tables.depth() < level)
        tables.open();
    heights.startParagraph();
}

void RtfReader::Private::endCell(int level)
{
    ensureFormat();
    prepareContent(level);
    flushText();
    setParagraphFormat();
    tables.endCell();
    heights.endCell(tables.depth());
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
    heights.endRow(tables.depth());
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
    if (tooTall)
        return;
    cursor.insertImage(format);
    heights.addPicture(size, tables.textWidth(ViewCapacity::narrowestTextWidth));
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
    heights.setDepth(0);
}
