/*
 * Turns the tokenizer's callbacks into changes of a stack of group states and sends each run of
 * bytes where the innermost state's destination says: skipped, to the font or colour table, to the
 * picture, or decoded into the document. An opening brace copies the state on top and a closing
 * brace drops it, so properties set in a group end with it. The public methods check the
 * signature, feed the tokenizer and wrap the resulting insertions in edit blocks. Calls to
 * addData() come first and finish() last; after finish(), further pieces are dropped.
 */
#include "document/rtf/rtfreader_p.h"

#include <QTextBlock>
#include <QTextDocument>

using namespace Rtf;

RtfReader::Private::Private(QTextDocument *document, qreal heightBudget)
    : document(document), cursor(document), tokenizer(*this), heights(heightBudget)
{
    cursor.movePosition(QTextCursor::End);
}

RtfReader::Private::~Private() = default;

// ---- tokens and the group stack ----------------------------------------------

void RtfReader::Private::groupStart()
{
    // Not ignoring(), which is true while the stack is empty and would refuse the document's first
    // group.
    if (done)
        return;
    flushDecoder();
    starPending = false;
    ucSkip = 0;
    if (stack.empty()) {
        stack.emplace_back();
        return;
    }
    if (int(stack.size()) >= maxGroupDepth) {
        // No state is pushed this deep: with 500 groups open, two more braces make this 2, and the
        // next two closing braces only count it back to 0. Text between them uses the 500th
        // group's state.
        ++overflowDepth;
        return;
    }
    State s = top();
    // The copy must not own the outer group's picture or field, or its closing brace would finish
    // them too early.
    s.pictureOwner = false;
    s.fieldOwner = false;
    s.outerDest = s.dest;
    if (s.upr) {
        // The first group of \upr is the ANSI version of the \*\ud group that follows.
        s.upr = false;
        s.dest = Dest::Skip;
    }
    stack.push_back(std::move(s));
}

void RtfReader::Private::groupEnd()
{
    if (ignoring())
        return;
    flushDecoder();
    starPending = false;
    ucSkip = 0;
    if (overflowDepth > 0) {
        --overflowDepth;
        return;
    }
    State &s = top();
    if (s.dest == Dest::FontTable)
        fonts.endGroup();
    if (s.pictureOwner)
        finishPicture();
    if (s.fieldOwner && !fields.empty())
        fields.pop_back();
    if (stack.size() == 1) {
        // Runs before the last state is popped, as done and an empty stack both make later tokens
        // ignored.
        endDocument();
        done = true; // anything after the document's closing brace is ignored
    }
    stack.pop_back();
    // The outer group's character properties are in force again.
    formatDirty = true;
    decoder.fontChanged();
}

void RtfReader::Private::controlSymbol(char symbol)
{
    if (ignoring())
        return;
    if (symbol == '*') {
        starPending = true;
        return;
    }
    starPending = false;
    switch (symbol) {
    case '{':
    case '}':
    case '\\':
        // Escaped characters take the path of plain text, so they count towards ucSkip and follow
        // the destination.
        text(QByteArrayView(&symbol, 1));
        return;
    default:
        break;
    }
    flushDecoder();
    const Dest dest = top().dest;
    if (dest != Dest::Normal && dest != Dest::FieldInstruction)
        return;
    switch (symbol) {
    case '~': appendChar(u'\u00A0'); break;
    case '-': appendChar(u'\u00AD'); break;
    case '_': appendChar(u'\u2011'); break;
    case '\n':
        if (dest == Dest::Normal)
            endParagraph();
        break;
    case '\t': appendChar(u'\t'); break;
    default: break; // \: (index subentry), \| (formula) and the rest show nothing
    }
}

void RtfReader::Private::text(QByteArrayView bytes)
{
    if (ignoring())
        return;
    starPending = false;
    if (ucSkip > 0) {
        // The characters after a Unicode character that stand in for it are dropped, across calls
        // if need be: with ucSkip 1, "?abc" leaves "abc" and ucSkip 0.
        const qsizetype n = std::min<qsizetype>(ucSkip, bytes.size());
        ucSkip -= int(n);
        bytes = bytes.sliced(n);
        if (bytes.isEmpty())
            return;
    }
    switch (top().dest) {
    case Dest::Skip: return;
    case Dest::FontTable: fonts.tableText(bytes); return;
    case Dest::ColorTable: colors.tableText(bytes); return;
    case Dest::Picture: picture.hexText(bytes); return;
    case Dest::Normal:
    case Dest::FieldInstruction: decodeBytes(bytes); return;
    }
}

void RtfReader::Private::hexByte(uint8_t byte)
{
    if (ignoring())
        return;
    starPending = false;
    if (ucSkip > 0) {
        // One hex byte counts as one skipped character.
        --ucSkip;
        return;
    }
    const char c = char(byte);
    switch (top().dest) {
    case Dest::FontTable: fonts.tableByte(c); return;
    case Dest::Normal:
    case Dest::FieldInstruction: decodeBytes(QByteArrayView(&c, 1)); return;
    default: return;
    }
}

void RtfReader::Private::binary(QByteArrayView bytes)
{
    if (ignoring() || top().dest != Dest::Picture)
        return;
    picture.binary(bytes);
}

void RtfReader::Private::finishDocument()
{
    // Comes before the test below, since the last tokens may still close the document and set
    // done.
    tokenizer.finish();
    // A file cut short (or cut at maxBlocks) ends here, with what was read.
    if (!stack.empty() && !done)
        endDocument();
}

// ---- public interface ------------------------------------------------------

RtfReader::RtfReader(QTextDocument *document, qreal heightBudget)
    : d(std::make_unique<Private>(document, heightBudget))
{
}

RtfReader::~RtfReader() = default;

bool RtfReader::addData(QByteArrayView piece)
{
    // A truncated or finished reader still returns true: the piece is dropped, but the data was
    // RTF.
    if (d->rejected || d->finished || d->truncated)
        return !d->rejected;
    static constexpr QByteArrayView signature("{\\rtf");
    // The signature may be split over pieces: "{\r" leaves 3 bytes in head, then "tf1\ansi" gives
    // up 2 and "1\ansi" goes on to the tokenizer.
    if (d->head.size() < signature.size()) {
        const qsizetype n = std::min(piece.size(), signature.size() - d->head.size());
        d->head += piece.first(n);
        piece = piece.sliced(n);
        if (!signature.startsWith(d->head)) {
            d->rejected = true;
            return false;
        }
        if (d->head.size() < signature.size())
            return true;
        d->tokenizer.feed(d->head);
    }
    // One piece is one change of the document: a view that shows it while it
    // is read lays out what the piece added once, not after every insertion.
    d->cursor.beginEditBlock();
    d->tokenizer.feed(piece);
    d->flushSettledText();
    d->cursor.endEditBlock();
    return true;
}

bool RtfReader::truncated() const
{
    return d->truncated;
}

bool RtfReader::tooTall() const
{
    return d->tooTall;
}

qreal RtfReader::estimatedHeight() const
{
    return d->estimatedHeight();
}

bool RtfReader::midTable() const
{
    return d->midTable();
}

bool RtfReader::finish()
{
    // 5 is the signature's length. A repeated call returns true without ending the document twice.
    if (d->rejected || d->head.size() < 5)
        return false;
    if (!d->finished) {
        d->finished = true;
        d->cursor.beginEditBlock();
        d->finishDocument();
        d->cursor.endEditBlock();
    }
    return true;
}
