#include "document/documenthtml.h"

#include <QElapsedTimer>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextFrame>

#include <algorithm>

namespace {

const QString fragmentStart = QStringLiteral("<!--StartFragment-->");
const QString fragmentEnd = QStringLiteral("<!--EndFragment-->");

QTextCursor rangeOf(const QTextDocument &document, qsizetype from, qsizetype to)
{
    QTextCursor cursor(const_cast<QTextDocument *>(&document));
    cursor.setPosition(int(from));
    cursor.setPosition(int(to), QTextCursor::KeepAnchor);
    return cursor;
}

// The table or frame at the top level that holds position, if any.
QTextFrame *topLevelFrameAt(const QTextDocument &document, qsizetype position)
{
    QTextCursor cursor(const_cast<QTextDocument *>(&document));
    cursor.setPosition(int(position));
    QTextFrame *frame = cursor.currentFrame();
    const QTextFrame *root = document.rootFrame();
    if (!frame || frame == root)
        return nullptr;
    while (frame->parentFrame() && frame->parentFrame() != root)
        frame = frame->parentFrame();
    return frame;
}

} // namespace

DocumentHtml::DocumentHtml(const QTextDocument &document, qsizetype start, qsizetype length)
    : m_document(document)
{
    const qsizetype last = document.characterCount() - 1;
    m_start = std::clamp<qsizetype>(start, 0, last);
    m_next = m_start;
    m_end = std::clamp<qsizetype>(start + length, m_start, last);
}

// A piece ends at the end of the text of a top-level paragraph (its paragraph
// mark belongs to neither piece: the HTML of two paragraphs is the HTML of
// each), never inside a table.
qsizetype DocumentHtml::pieceEnd(qsizetype from) const
{
    qsizetype at = from + pieceCharacters;
    if (at >= m_end)
        return m_end;
    if (const QTextFrame *frame = topLevelFrameAt(m_document, at))
        at = frame->lastPosition() + 1;
    const QTextBlock block = m_document.findBlock(int(at));
    if (!block.isValid())
        return m_end;
    return std::min<qsizetype>(block.position() + block.length() - 1, m_end);
}

void DocumentHtml::addPiece(qsizetype from, qsizetype to)
{
    const QString html = QTextDocumentFragment(rangeOf(m_document, from, to)).toHtml();
    m_next = to;
    if (!m_started && to >= m_end) {
        m_html = html; // one piece: Qt's HTML as it is
        return;
    }
    const qsizetype bodyTag = html.indexOf(QLatin1String("<body"));
    const qsizetype bodyStart = bodyTag < 0 ? -1 : html.indexOf(u'>', bodyTag) + 1;
    const qsizetype bodyEnd = html.lastIndexOf(QLatin1String("</body>"));
    if (bodyStart <= 0 || bodyEnd < bodyStart) {
        // Not the shape Qt writes: nothing to join it with.
        m_html = QTextDocumentFragment(rangeOf(m_document, m_start, m_end)).toHtml();
        m_closing.clear();
        m_next = m_end;
        return;
    }
    if (!m_started) {
        m_html = html.left(bodyStart);
        m_closing = fragmentEnd + html.mid(bodyEnd);
    }
    // The whole is one fragment: it starts in the first piece and ends after
    // the last.
    QString body = html.mid(bodyStart, bodyEnd - bodyStart);
    if (m_started)
        body.remove(fragmentStart);
    body.remove(fragmentEnd);
    m_html += body;
}

bool DocumentHtml::buildFor(qint64 budgetMs)
{
    QElapsedTimer clock;
    clock.start();
    do {
        if (m_next >= m_end && m_started)
            break;
        const qsizetype to = pieceEnd(m_next);
        addPiece(m_next, to);
        m_started = true;
        // The paragraph mark between two pieces.
        if (m_next < m_end)
            ++m_next;
    } while (m_next < m_end && clock.elapsed() < budgetMs);
    if (m_next < m_end)
        return false;
    if (!m_closing.isEmpty()) {
        m_html += m_closing;
        m_closing.clear();
    }
    return true;
}
