#include "document/textsearch.h"

#include <QTextDocument>
#include <QThread>

#include <QVarLengthArray>

#include <algorithm>
#include <array>

namespace {

// The code point that ends just before index (0 at the start of the text).
char32_t codePointBefore(QStringView text, qsizetype index)
{
    if (index <= 0)
        return 0;
    const QChar low = text[index - 1];
    if (low.isLowSurrogate() && index >= 2 && text[index - 2].isHighSurrogate())
        return QChar::surrogateToUcs4(text[index - 2], low);
    return low.unicode();
}

// The code point that starts at index (0 at the end of the text).
char32_t codePointAt(QStringView text, qsizetype index)
{
    if (index >= text.size())
        return 0;
    const QChar high = text[index];
    if (high.isHighSurrogate() && index + 1 < text.size() && text[index + 1].isLowSurrogate())
        return QChar::surrogateToUcs4(high, text[index + 1]);
    return high.unicode();
}

// An edge of a match is a word edge when a word character does not run on
// across it. Only the match's own word characters need one, so a search text
// that begins or ends with a space or a hyphen may touch a word there.
//   "слово" in "слово," => whole; "сло" in "слово" => not whole
bool isWholeWord(QStringView text, qsizetype start, qsizetype end)
{
    using TextSearch::isWordCharacter;
    const bool startOpen = isWordCharacter(codePointAt(text, start))
                           && isWordCharacter(codePointBefore(text, start));
    const bool endOpen = isWordCharacter(codePointBefore(text, end))
                         && isWordCharacter(codePointAt(text, end));
    return !startOpen && !endOpen;
}

// A paragraph mark in the document is U+2029; a selection copied from the view
// carries it as "\n".
QString documentForm(const QString &needle)
{
    QString form = needle;
    form.replace(u'\n', QChar::ParagraphSeparator);
    return form;
}

char16_t folded(char16_t c)
{
    return QChar(c).toCaseFolded().unicode();
}

// The last occurrence in any case that starts at or before from, for a search
// text of single code units (no surrogate pairs). Qt's lastIndexOf folds and
// hashes every character; this mirrored Boyer-Moore-Horspool looks at the
// first character of each window and skips up to the search text's length:
// the next window that could match puts the nearest equal character of the
// search text (from its second on) over that one. The table is indexed by the
// low byte of the folded character; sharing a low byte only shortens a skip.
qsizetype lastIndexOfAnyCase(QStringView text, QStringView needle, qsizetype from)
{
    const qsizetype length = needle.size();
    QVarLengthArray<char16_t, 256> pattern(length);
    for (qsizetype k = 0; k < length; ++k)
        pattern[k] = folded(needle[k].unicode());
    std::array<qsizetype, 256> skip;
    skip.fill(length);
    for (qsizetype k = length - 1; k >= 1; --k)
        skip[pattern[k] & 0xff] = k;

    const char16_t *chars = text.utf16();
    for (qsizetype at = std::min(from, text.size() - length); at >= 0;) {
        const char16_t first = folded(chars[at]);
        if (first == pattern[0]) {
            qsizetype k = 1;
            while (k < length && folded(chars[at + k]) == pattern[k])
                ++k;
            if (k == length)
                return at;
        }
        at -= skip[first & 0xff];
    }
    return -1;
}

bool hasSurrogates(QStringView text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.isSurrogate(); });
}

// The document's search text, a child of the document so that it goes with it.
// It is rebuilt when the document's revision or length has moved since.
class SearchTextCache : public QObject
{
    Q_OBJECT

public:
    explicit SearchTextCache(QTextDocument *document) : QObject(document) {}

    QStringView text(const QTextDocument &document)
    {
        if (!m_built || m_revision != document.revision()
            || m_characterCount != document.characterCount()) {
            m_text = QString(); // the old copy goes before the new one is made
            // toRawText(): one QChar per cursor position, without the closing mark.
            m_text = document.toRawText();
            m_revision = document.revision();
            m_characterCount = document.characterCount();
            m_built = true;
        }
        return m_text;
    }

private:
    QString m_text;
    int m_revision = 0;
    int m_characterCount = 0;
    bool m_built = false;
};

} // namespace

namespace TextSearch {

bool isWordCharacter(char32_t codePoint)
{
    return codePoint == U'_' || QChar::isLetterOrNumber(codePoint) || QChar::isMark(codePoint);
}

std::optional<TextMatch> findNext(QStringView text, const QString &needle,
                                  qsizetype selectionStart, qsizetype selectionLength,
                                  FindOptions options)
{
    if (needle.isEmpty())
        return std::nullopt;
    const QString pattern = documentForm(needle);
    const qsizetype length = pattern.size();
    const Qt::CaseSensitivity cs = options.matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
    const qsizetype start = qBound<qsizetype>(0, selectionStart, text.size());
    const qsizetype end = qBound<qsizetype>(start, start + std::max<qsizetype>(selectionLength, 0),
                                            text.size());

    if (options.forward) {
        for (qsizetype from = end; from + length <= text.size();) {
            const qsizetype found = text.indexOf(pattern, from, cs);
            if (found < 0)
                break;
            if (!options.wholeWord || isWholeWord(text, found, found + length))
                return TextMatch{found, length};
            from = found + 1;
        }
    } else {
        // Both find an occurrence that starts at or before from.
        const bool ownScan = cs == Qt::CaseInsensitive && !hasSurrogates(pattern);
        for (qsizetype from = start - length; from >= 0;) {
            const qsizetype found = ownScan ? lastIndexOfAnyCase(text, pattern, from)
                                            : text.lastIndexOf(pattern, from, cs);
            if (found < 0)
                break;
            if (!options.wholeWord || isWholeWord(text, found, found + length))
                return TextMatch{found, length};
            from = found - 1;
        }
    }
    return std::nullopt;
}

std::optional<TextMatch> findNext(const QTextDocument &document, const QString &needle,
                                  qsizetype selectionStart, qsizetype selectionLength,
                                  FindOptions options)
{
    return findNext(searchText(document), needle, selectionStart, selectionLength, options);
}

QStringView searchText(const QTextDocument &document)
{
    Q_ASSERT(document.thread() == QThread::currentThread());
    // The cache is no part of the document's content; it only rides along.
    auto *owner = const_cast<QTextDocument *>(&document);
    auto *cache = owner->findChild<SearchTextCache *>(QString(), Qt::FindDirectChildrenOnly);
    if (!cache)
        cache = new SearchTextCache(owner);
    return cache->text(document);
}

} // namespace TextSearch

#include "textsearch.moc"
