#include "document/documenttext.h"

#include "document/blockmarks.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <QThread>

#include <algorithm>
#include <optional>

namespace {

constexpr char16_t beginningOfFrame = 0xFDD0; // begins a table and each of its cells
constexpr char16_t endOfFrame = 0xFDD1;       // ends a table

bool isLeftOut(char16_t c)
{
    return c == QChar::ObjectReplacementCharacter || (c >= 0xFDD0 && c <= 0xFDEF);
}

// The paragraph at block is the first of its table cell or of the text.
bool startsItsFrame(const QTextDocument &document, const QTextBlock &block)
{
    const int position = block.position();
    QTextFrame *frame = document.frameAt(position);
    if (auto *table = qobject_cast<QTextTable *>(frame))
        return table->cellAt(position).firstPosition() == position;
    return frame->firstPosition() == position;
}

// The block is an empty cell beside a cell going on below, or the part of a
// cell that goes on (BlockMarks::cellFiller).
bool continuesCell(const QTextBlock &block)
{
    const QTextBlockFormat format = block.blockFormat();
    return format.boolProperty(BlockMarks::cellFiller) || format.boolProperty(BlockMarks::lineContinuation);
}

// What the paragraph break at the end of block stands for in the text; none
// when it stands for nothing. separator is its position; in a document
// without tables every break is a paragraph mark.
std::optional<char16_t> breakAfter(const QTextDocument &document, const QTextBlock &block,
                                   int separator, bool hasTables)
{
    if (block.blockFormat().boolProperty(BlockMarks::tableSeam))
        return std::nullopt;
    const QTextBlock next = block.next();
    const char16_t mark = hasTables ? document.characterAt(separator).unicode()
                                    : char16_t(QChar::ParagraphSeparator);
    if (mark == QChar::ParagraphSeparator) {
        if (next.blockFormat().boolProperty(BlockMarks::lineContinuation))
            return std::nullopt;
        return u'\n';
    }
    // A cell that goes on in the row below, and the empty cells around it.
    if (block.blockFormat().boolProperty(BlockMarks::cellFiller) || continuesCell(next))
        return std::nullopt;
    if (mark != beginningOfFrame) {
        // A table's end: the line after it, unless the next part of a long
        // table goes on with the cell this one ended in.
        // (A nested table going on in the outer cell below has two seams
        // after it: its own, and the one between the outer table's parts.)
        if (next.blockFormat().boolProperty(BlockMarks::tableSeam)) {
            QTextBlock after = next.next();
            while (after.isValid() && after.blockFormat().boolProperty(BlockMarks::tableSeam))
                after = after.next();
            if (continuesCell(after))
                return std::nullopt;
        }
        return u'\n';
    }
    const int nextPosition = separator + 1;
    auto *table = qobject_cast<QTextTable *>(document.frameAt(nextPosition));
    if (!table)
        return u'\n';
    const QTextTableCell cell = table->cellAt(nextPosition);
    if (cell.firstPosition() == table->firstPosition()) {
        // A table begins. Qt keeps an empty paragraph before a table that
        // opens the text or a cell; it is no line of the text.
        if (block.length() == 1 && startsItsFrame(document, block))
            return std::nullopt;
        return u'\n';
    }
    const int blockStart = separator - block.length() + 1;
    return table->cellAt(blockStart).row() == cell.row() ? u'\t' : u'\n';
}

// Hands put(run, position) the text of [from, to) of document, a run of
// characters at consecutive positions at a time, in order.
template <class Put>
void writeText(const QTextDocument &document, qsizetype from, qsizetype to, Put &&put)
{
    const qsizetype end = document.characterCount() - 1; // the closing mark is no text
    from = std::max<qsizetype>(from, 0);
    to = std::min(to, end);
    if (from >= to)
        return;
    auto clipped = [&](QStringView run, qsizetype position) {
        const qsizetype first = std::max(from, position);
        const qsizetype last = std::min(to, position + run.size());
        if (first < last)
            put(run.sliced(first - position, last - first), first);
    };
    const bool hasTables = !document.rootFrame()->childFrames().isEmpty();
    QTextBlock block = document.findBlock(int(from));
    // A block's position is looked up in a tree: it is counted on instead.
    for (qsizetype position = block.position(); block.isValid() && position < to;
         position += block.length(), block = block.next()) {
        const QString text = block.text();
        const QStringView chars(text);
        qsizetype run = 0;
        for (qsizetype i = 0; i < chars.size(); ++i) {
            const char16_t c = chars[i].unicode();
            if (c < QChar::LineSeparator || (c != QChar::LineSeparator && !isLeftOut(c)))
                continue;
            clipped(chars.sliced(run, i - run), position + run);
            if (c == QChar::LineSeparator)
                clipped(u"\n", position + i);
            run = i + 1;
        }
        clipped(chars.sliced(run), position + run);
        const int separator = int(position + block.length() - 1);
        if (separator < end) {
            if (const auto mark = breakAfter(document, block, separator, hasTables))
                clipped(QStringView(&*mark, 1), separator);
        }
    }
}

// Where the text from position on may still change while the document grows:
// the start of its paragraph, or of the paragraph before its outermost table
// (a table grows row by row inside its end marker).
qsizetype restartPosition(const QTextDocument &document, qsizetype position)
{
    const QTextBlock block = document.findBlock(int(position));
    const QTextFrame *root = document.rootFrame();
    const QTextFrame *frame = document.frameAt(block.position());
    if (frame == root)
        return block.position();
    while (frame->parentFrame() != root)
        frame = frame->parentFrame();
    return document.findBlock(frame->firstPosition() - 1).position();
}

// The index that rides along with a document, a child found by its name.
class IndexHolder : public QObject
{
public:
    static constexpr QLatin1StringView name{"talvir-document-text-index"};

    explicit IndexHolder(QTextDocument *document) : QObject(document) { setObjectName(name); }
    DocumentTextIndex index;

    static IndexHolder *of(const QTextDocument &document)
    {
        return static_cast<IndexHolder *>(
            document.findChild<QObject *>(name, Qt::FindDirectChildrenOnly));
    }
};

} // namespace

namespace DocumentText {

QString text(const QTextDocument &document, qsizetype start, qsizetype length)
{
    const qsizetype end = start + std::max<qsizetype>(length, 0);
    // A document that is being searched has its whole text at hand already.
    if (IndexHolder::of(document) && document.thread() == QThread::currentThread()) {
        const DocumentTextIndex &index = DocumentTextIndex::of(document);
        const qsizetype first = index.textIndex(start);
        return index.text().sliced(first, index.textIndex(end) - first).toString();
    }
    QString text;
    writeText(document, start, end,
              [&](QStringView run, qsizetype) { text.append(run); });
    return text;
}

QString text(const QTextDocument &document)
{
    return text(document, 0, document.characterCount() - 1);
}

} // namespace DocumentText

void DocumentTextIndex::update(const QTextDocument &document)
{
    const int count = document.characterCount();
    if (count == m_characterCount && document.revision() == m_revision)
        return;
    qsizetype restart = m_tailPosition;
    if (count - 1 < m_tailPosition)
        restart = restartPosition(document, count - 1);
    truncate(textIndex(restart));

    writeText(document, restart, count - 1, [this](QStringView run, qsizetype position) {
        const bool follows = !m_anchors.empty()
            && m_anchors.back().position + (m_text.size() - m_anchors.back().index) == position;
        if (!follows)
            m_anchors.push_back({m_text.size(), position});
        m_text.append(run);
    });

    const QTextBlock last = document.lastBlock();
    m_tailPosition = last.position();
    const QTextBlock previous = last.previous();
    if (previous.isValid()
        && document.characterAt(previous.position() + previous.length() - 1) == QChar(endOfFrame))
        m_tailPosition = restartPosition(document, previous.position());
    m_characterCount = count;
    m_revision = document.revision();
}

void DocumentTextIndex::truncate(qsizetype index)
{
    m_text.truncate(index);
    while (!m_anchors.empty() && m_anchors.back().index >= index)
        m_anchors.pop_back();
}

qsizetype DocumentTextIndex::documentPosition(qsizetype index) const
{
    auto after = std::upper_bound(m_anchors.begin(), m_anchors.end(), index,
                                  [](qsizetype i, const Anchor &a) { return i < a.index; });
    if (after == m_anchors.begin())
        return index;
    const Anchor &anchor = *(after - 1);
    return anchor.position + (index - anchor.index);
}

qsizetype DocumentTextIndex::textIndex(qsizetype position) const
{
    auto after = std::upper_bound(m_anchors.begin(), m_anchors.end(), position,
                                  [](qsizetype p, const Anchor &a) { return p < a.position; });
    const qsizetype bound = after == m_anchors.end() ? m_text.size() : after->index;
    if (after == m_anchors.begin())
        return 0;
    const Anchor &anchor = *(after - 1);
    return std::min(anchor.index + (position - anchor.position), bound);
}

const DocumentTextIndex &DocumentTextIndex::of(const QTextDocument &document)
{
    Q_ASSERT(document.thread() == QThread::currentThread());
    // The index is no part of the document's content; it only rides along.
    auto *owner = const_cast<QTextDocument *>(&document);
    IndexHolder *holder = IndexHolder::of(document);
    if (!holder)
        holder = new IndexHolder(owner);
    holder->index.update(document);
    return holder->index;
}
