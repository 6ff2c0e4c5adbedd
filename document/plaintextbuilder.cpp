#include "document/plaintextbuilder.h"

#include "document/blockmarks.h"

#include "document/linkaddress.h"

#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>

PlainTextBuilder::PlainTextBuilder(QTextDocument *document, qsizetype capacity)
    : m_cursor(document), m_capacity(capacity)
{
    m_cursor.movePosition(QTextCursor::End);
    setLinkFormat(m_linkFormat, QString());
    m_continuationFormat.setProperty(BlockMarks::lineContinuation, true);
    const QTextBlock block = m_cursor.block();
    m_blockLength = block.length() - 1;
    m_lineLength = m_blockLength - block.text().lastIndexOf(QChar::LineSeparator) - 1;
}

void PlainTextBuilder::add(QStringView text)
{
    m_pending += text;
    qsizetype cut = m_pending.size();
    while (cut > 0 && !m_pending.at(cut - 1).isSpace())
        --cut;
    // A word this long is no address worth waiting for.
    if (m_pending.size() - cut > maxHeldBack)
        cut = m_pending.size();
    if (cut == 0)
        return;
    write(QStringView(m_pending).first(cut));
    m_pending.remove(0, cut);
}

void PlainTextBuilder::finish()
{
    write(m_pending);
    m_pending.clear();
}

// The text goes in with few insertions and the addresses in it are marked
// afterwards: one insertion per address costs several times as much.
void PlainTextBuilder::write(QStringView text)
{
    const int base = m_cursor.position();
    m_cuts.clear();
    text = text.first(insert(text)); // what fitted
    // The cuts inserted since base moved the text after them one position on.
    const auto positionOf = [&](qsizetype i) {
        const auto before = std::upper_bound(m_cuts.cbegin(), m_cuts.cend(), i) - m_cuts.cbegin();
        return base + int(i + before);
    };
    QTextCursor link(m_cursor.document());
    for (const LinkAddress &address : linkAddresses(text)) {
        link.setPosition(positionOf(address.start));
        link.setPosition(positionOf(address.start + address.length - 1) + 1, QTextCursor::KeepAnchor);
        m_linkFormat.setAnchorHref(address.href);
        link.setCharFormat(m_linkFormat);
    }
}

// Inserts what fits of text in the plain format, laid out in display blocks;
// returns how many of its characters were taken. Each cut's place in text
// (before which of its characters; negative when it fell in earlier text) is
// added to m_cuts.
qsizetype PlainTextBuilder::insert(QStringView text)
{
    if (m_truncated)
        return 0;
    qsizetype taken = std::min(text.size(), std::max<qsizetype>(m_capacity - m_count, 0));
    // The line end that follows the capacity's last character ends the last
    // line shown: taking it cuts nothing. Only a character after it does.
    if (m_count + taken == m_capacity && taken < text.size() && text.at(taken) == u'\n')
        ++taken;
    if (taken < text.size()) {
        text = text.first(taken);
        m_truncated = true;
    }
    m_textStart = m_cursor.position();
    qsizetype i = 0;
    while (i < text.size()) {
        if (text.at(i) == u'\n') {
            endLine();
            ++i;
            continue;
        }
        if (m_lineLength >= longestLine)
            cutLine();
        qsizetype end = text.indexOf(u'\n', i);
        if (end < 0)
            end = text.size();
        end = std::min(end, i + (longestLine - m_lineLength));
        m_run += text.sliced(i, end - i);
        m_lineLength += end - i;
        m_blockLength += end - i;
        i = end;
    }
    flushRun();
    m_count += text.size();
    return text.size();
}

void PlainTextBuilder::flushRun()
{
    if (m_run.isEmpty())
        return;
    m_cursor.insertText(m_run, m_plainFormat);
    m_run.clear();
}

// A line of the text ends: within the block while it is short, else with the block.
void PlainTextBuilder::endLine()
{
    if (m_blockLength >= gatherCharacters) {
        flushRun();
        m_cursor.insertBlock(m_blockFormat, m_plainFormat);
        m_blockLength = 0;
    } else {
        m_run += QChar::LineSeparator;
        ++m_blockLength;
    }
    m_lineLength = 0;
}

// The current line has reached the limit and goes on: the rest of it starts a
// continuation block, after the last space near the limit where there is one.
void PlainTextBuilder::cutLine()
{
    flushRun();
    const QTextBlock block = m_cursor.block();
    const QString shown = block.text();
    const qsizetype cut = BlockMarks::pieceCut(shown, shown.size() - m_lineLength, spaceReach);
    const int at = block.position() + int(cut);
    if (cut == shown.size()) {
        m_cursor.insertBlock(m_continuationFormat, m_plainFormat);
    } else {
        QTextCursor split(m_cursor.document());
        split.setPosition(at);
        split.insertBlock(m_continuationFormat, m_plainFormat);
    }
    // The place of the cut in the text being inserted: its position less the
    // cuts already made in it.
    m_cuts.push_back(at - m_textStart - qsizetype(m_cuts.size()));
    m_lineLength = shown.size() - cut;
    m_blockLength = m_lineLength;
}
