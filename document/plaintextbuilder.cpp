#include "document/plaintextbuilder.h"

#include <QGuiApplication>
#include <QPalette>
#include <QTextDocument>

namespace {

struct LinkPrefix
{
    QLatin1StringView text;
    QLatin1StringView hrefPrefix; // put before the text to make the address
};

// The addresses shown as links, recognised in any letter case.
constexpr LinkPrefix linkPrefixes[] = {
    {QLatin1StringView("http://"), {}},
    {QLatin1StringView("https://"), {}},
    {QLatin1StringView("ftp://"), {}},
    {QLatin1StringView("mailto:"), {}},
    {QLatin1StringView("www."), QLatin1StringView("http://")},
};

// An address ends at white space, a control character or a character that
// cannot stand in one unquoted.
bool endsAddress(QChar c)
{
    return c.isSpace() || c.unicode() < 0x20 || c == u'<' || c == u'>' || c == u'"'
        || c == u'\u2400';
}

// Punctuation right after an address belongs to the sentence:
// "see www.example.org." => "www.example.org"
bool trailingPunctuation(QChar c)
{
    return c == u'.' || c == u',' || c == u';' || c == u':' || c == u'!' || c == u'?'
        || c == u')' || c == u']' || c == u'}' || c == u'\'';
}

} // namespace

PlainTextBuilder::PlainTextBuilder(QTextDocument *document, qsizetype capacity)
    : m_cursor(document), m_capacity(capacity)
{
    m_cursor.movePosition(QTextCursor::End);
    m_linkFormat.setAnchor(true);
    m_linkFormat.setFontUnderline(true);
    m_linkFormat.setForeground(QGuiApplication::palette().color(QPalette::Link));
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

// The text goes in with one insertion and the addresses in it are marked
// afterwards: one insertion per address costs several times as much.
void PlainTextBuilder::write(QStringView text)
{
    const int base = m_cursor.position();
    insert(text, m_plainFormat);
    text = text.first(m_cursor.position() - base); // what fitted
    QTextCursor link(m_cursor.document());
    qsizetype i = 0;
    while (i < text.size()) {
        const qsizetype length = linkAt(text, i);
        if (length == 0) {
            ++i;
            continue;
        }
        link.setPosition(base + int(i));
        link.setPosition(base + int(i + length), QTextCursor::KeepAnchor);
        m_linkFormat.setAnchorHref(m_hrefPrefix + text.sliced(i, length).toString());
        link.setCharFormat(m_linkFormat);
        i += length;
    }
}

// The length of the address that starts at i, or 0; sets m_hrefPrefix.
qsizetype PlainTextBuilder::linkAt(QStringView text, qsizetype i)
{
    const char16_t c = text.at(i).toLower().unicode();
    if (c != u'h' && c != u'f' && c != u'm' && c != u'w')
        return 0;
    if (i > 0 && text.at(i - 1).isLetterOrNumber())
        return 0;
    for (const LinkPrefix &prefix : linkPrefixes) {
        const QStringView rest = text.sliced(i);
        if (!rest.startsWith(prefix.text, Qt::CaseInsensitive))
            continue;
        qsizetype end = prefix.text.size();
        while (end < rest.size() && !endsAddress(rest.at(end)))
            ++end;
        while (end > prefix.text.size() && trailingPunctuation(rest.at(end - 1)))
            --end;
        if (end == prefix.text.size())
            return 0;
        m_hrefPrefix = prefix.hrefPrefix;
        return end;
    }
    return 0;
}

void PlainTextBuilder::insert(QStringView text, const QTextCharFormat &format)
{
    if (text.isEmpty() || m_truncated)
        return;
    const qsizetype room = m_capacity - m_count;
    if (text.size() > room) {
        text = text.first(room);
        m_truncated = true;
    }
    if (text.isEmpty())
        return;
    m_cursor.insertText(text.toString(), format);
    m_count += text.size();
}
