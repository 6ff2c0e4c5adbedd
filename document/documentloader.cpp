#include "document/documentloader.h"

#include "common/cp1251.h"
#include "common/failure.h"
#include "common/regularfile.h"
#include "document/lineendnormalizer.h"
#include "document/rtf/rtfreader.h"

#include <QFile>
#include <QGuiApplication>
#include <QPalette>
#include <QTextCharFormat>
#include <QTextCursor>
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

// Builds a plain document through one cursor: text in the default format, link
// addresses as anchors, at most capacity characters.
class PlainTextBuilder
{
public:
    explicit PlainTextBuilder(QTextDocument *document) : m_cursor(document)
    {
        m_linkFormat.setAnchor(true);
        m_linkFormat.setFontUnderline(true);
        m_linkFormat.setForeground(QGuiApplication::palette().color(QPalette::Link));
        // Outside an edit block every insertion measures the caret's place in
        // its paragraph, which lays out the whole paragraph: a file of one long
        // line (20 MB, no line break) would then take minutes instead of a second.
        m_cursor.beginEditBlock();
    }

    // Some text did not fit and was dropped.
    bool truncated() const { return m_truncated; }

    // Takes the next stretch of text. The text after its last white space may
    // be the start of an address that the next stretch completes, so it waits.
    void add(QStringView text)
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

    void finish()
    {
        write(m_pending);
        m_pending.clear();
        m_cursor.endEditBlock();
    }

private:
    static constexpr qsizetype maxHeldBack = 4096;

    // The text goes in with one insertion and the addresses in it are marked
    // afterwards: one insertion per address costs several times as much.
    void write(QStringView text)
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
    qsizetype linkAt(QStringView text, qsizetype i)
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

    void insert(QStringView text, const QTextCharFormat &format)
    {
        if (text.isEmpty() || m_truncated)
            return;
        const qsizetype room = DocumentLoader::capacity - m_count;
        if (text.size() > room) {
            text = text.first(room);
            m_truncated = true;
        }
        if (text.isEmpty())
            return;
        m_cursor.insertText(text.toString(), format);
        m_count += text.size();
    }

    QTextCursor m_cursor;
    QTextCharFormat m_plainFormat; // empty: the document's default font and colour
    QTextCharFormat m_linkFormat;
    QString m_hrefPrefix;
    QString m_pending;
    qsizetype m_count = 0;
    bool m_truncated = false;
};

std::shared_ptr<QTextDocument> readPlain(QIODevice &device, bool *truncated)
{
    // The plain-text layout lays out a changed paragraph at once on every
    // insertion, which makes a long paragraph built piece by piece cost the
    // square of its length. The document is built with no layout; the view
    // attaches one when it shows the document.
    auto document = DocumentLoader::emptyDocument();
    PlainTextBuilder builder(document.get());
    LineEndNormalizer normalizer;
    QByteArray piece(DocumentLoader::pieceSize, Qt::Uninitialized);
    QString text;
    while (!builder.truncated()) {
        const qint64 n = device.read(piece.data(), piece.size());
        if (n < 0)
            return nullptr;
        if (n == 0)
            break;
        text.clear();
        normalizer.feed(QByteArrayView(piece.constData(), n), text);
        builder.add(text);
    }
    text.clear();
    normalizer.finish(text);
    builder.add(text);
    builder.finish();
    *truncated = builder.truncated();
    return document;
}

std::shared_ptr<QTextDocument> readRich(QIODevice &device, bool *truncated)
{
    auto document = DocumentLoader::emptyDocument();
    RtfReader reader(document.get());
    QByteArray piece(DocumentLoader::pieceSize, Qt::Uninitialized);
    bool over = false;
    while (!over) {
        const qint64 n = device.read(piece.data(), piece.size());
        if (n < 0)
            return nullptr;
        if (n == 0)
            break;
        if (!reader.addData(QByteArrayView(piece.constData(), n)))
            return nullptr;
        // characterCount() counts the document's closing paragraph mark too.
        over = document->characterCount() - 1 > DocumentLoader::capacity;
    }
    if (!reader.finish())
        return nullptr;
    *truncated = document->characterCount() - 1 > DocumentLoader::capacity;
    if (*truncated) {
        QTextCursor cursor(document.get());
        cursor.setPosition(DocumentLoader::capacity);
        cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    }
    return document;
}

} // namespace

namespace DocumentLoader {

std::shared_ptr<QTextDocument> emptyDocument()
{
    auto document = std::make_shared<QTextDocument>();
    document->setUndoRedoEnabled(false);
    return document;
}

std::shared_ptr<QTextDocument> read(QIODevice &device, ReadingMode mode, bool *truncated)
{
    bool cut = false;
    auto document = mode == ReadingMode::PlainText ? readPlain(device, &cut)
                                                   : readRich(device, &cut);
    if (truncated)
        *truncated = document && cut;
    return document;
}

LoadedDocument load(QIODevice &device, ReadingMode mode)
{
    const qint64 start = device.pos();
    LoadedDocument loaded;
    loaded.mode = mode;
    loaded.document = read(device, mode, &loaded.truncated);
    if (!loaded.document && device.seek(start)) {
        loaded.mode = otherMode(mode);
        loaded.document = read(device, loaded.mode, &loaded.truncated);
    }
    if (!loaded.document)
        throw Failure(Messages::failedToLoadStream());
    return loaded;
}

LoadedDocument load(const QByteArray &path)
{
    const QString name = Cp1251::decode(path);
    QFile file;
    if (!openRegularFile(file, name))
        throw Failure(Messages::cannotOpenFile(name));
    return load(file, readingModeFor(name));
}

} // namespace DocumentLoader
