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

// One declaration of a CSS style, "name:value", with the value as Qt writes
// it (a font family in single quotes may hold a semicolon).
struct Declaration
{
    QStringView name;
    QStringView value;
};

template <class Take>
void forEachDeclaration(QStringView style, Take &&take)
{
    qsizetype from = 0;
    bool quoted = false;
    for (qsizetype i = 0; i <= style.size(); ++i) {
        if (i < style.size() && style[i] == u'\'')
            quoted = !quoted;
        if (i < style.size() && (quoted || style[i] != u';'))
            continue;
        const QStringView declaration = style.sliced(from, i - from);
        from = i + 1;
        const qsizetype colon = declaration.indexOf(u':');
        if (colon > 0)
            take(Declaration{declaration.first(colon).trimmed(), declaration.sliced(colon + 1).trimmed()});
    }
}

// "#rrggbb" of a CSS colour as Qt writes it: "#rrggbb" or "rgba(r,g,b,a)".
QString hexColour(QStringView value)
{
    if (value.startsWith(u'#') && value.size() == 7)
        return value.toString();
    if (!value.startsWith(u"rgba(") || !value.endsWith(u')'))
        return {};
    const auto parts = value.sliced(5, value.size() - 6).split(u',');
    if (parts.size() < 3)
        return {};
    QString hex = QStringLiteral("#");
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        const int component = parts[i].trimmed().toInt(&ok);
        if (!ok || component < 0 || component > 255)
            return {};
        hex += QStringLiteral("%1").arg(component, 2, 16, QLatin1Char('0'));
    }
    return hex;
}

// The tags that say what a span's style says, for programs that read no CSS
// (spreadsheets, older word processors): <b>, <i>, <u>, <s>, <font color>.
struct StyleTags
{
    QString opening;
    QString closing;
};

StyleTags tagsForStyle(QStringView style)
{
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool struckOut = false;
    QString colour;
    forEachDeclaration(style, [&](const Declaration &declaration) {
        if (declaration.name == u"font-weight")
            bold = declaration.value == u"bold" || declaration.value.toInt() >= 600;
        else if (declaration.name == u"font-style")
            italic = declaration.value == u"italic" || declaration.value == u"oblique";
        else if (declaration.name == u"text-decoration") {
            underline = declaration.value.contains(u"underline");
            struckOut = declaration.value.contains(u"line-through");
        } else if (declaration.name == u"color")
            colour = hexColour(declaration.value);
    });
    StyleTags tags;
    if (!colour.isEmpty()) {
        tags.opening += QStringLiteral("<font color=\"%1\">").arg(colour);
        tags.closing.prepend(QStringLiteral("</font>"));
    }
    const auto add = [&tags](bool on, const char *tag) {
        if (!on)
            return;
        tags.opening += QStringLiteral("<%1>").arg(QLatin1StringView(tag));
        tags.closing.prepend(QStringLiteral("</%1>").arg(QLatin1StringView(tag)));
    };
    add(bold, "b");
    add(italic, "i");
    add(underline, "u");
    add(struckOut, "s");
    return tags;
}

// Qt's HTML with each styled span's look also in tags inside the span:
//   <span style=" font-weight:700; color:#ff0000;">word</span>
//   => <span style=" font-weight:700; color:#ff0000;"><font color="#ff0000"><b>word</b></font></span>
// Qt writes spans one level deep, their text escaped, so the next </span>
// closes the span.
QString withStyleTags(const QString &html)
{
    static const QString spanStart = QStringLiteral("<span style=\"");
    static const QString spanEnd = QStringLiteral("</span>");
    QString tagged;
    tagged.reserve(html.size() + html.size() / 8);
    qsizetype done = 0;
    for (;;) {
        const qsizetype span = html.indexOf(spanStart, done);
        if (span < 0)
            break;
        const qsizetype styleStart = span + spanStart.size();
        const qsizetype styleEnd = html.indexOf(u'"', styleStart);
        const qsizetype contentStart = styleEnd < 0 ? -1 : html.indexOf(u'>', styleEnd) + 1;
        const qsizetype contentEnd = contentStart <= 0 ? -1 : html.indexOf(spanEnd, contentStart);
        if (contentEnd < 0)
            break;
        const StyleTags tags = tagsForStyle(QStringView(html).sliced(styleStart, styleEnd - styleStart));
        tagged += QStringView(html).sliced(done, contentStart - done);
        tagged += tags.opening;
        tagged += QStringView(html).sliced(contentStart, contentEnd - contentStart);
        tagged += tags.closing;
        done = contentEnd;
    }
    tagged += QStringView(html).sliced(done);
    return tagged;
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
    const QString html = withStyleTags(QTextDocumentFragment(rangeOf(m_document, from, to)).toHtml());
    m_next = to;
    if (!m_started && to >= m_end) {
        m_html = html; // one piece: Qt's HTML, with the tags
        return;
    }
    const qsizetype bodyTag = html.indexOf(QLatin1String("<body"));
    const qsizetype bodyStart = bodyTag < 0 ? -1 : html.indexOf(u'>', bodyTag) + 1;
    const qsizetype bodyEnd = html.lastIndexOf(QLatin1String("</body>"));
    if (bodyStart <= 0 || bodyEnd < bodyStart) {
        // Not the shape Qt writes: nothing to join it with.
        m_html = withStyleTags(QTextDocumentFragment(rangeOf(m_document, m_start, m_end)).toHtml());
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
