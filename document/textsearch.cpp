#include "document/textsearch.h"

#include "document/documenttext.h"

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

bool formsWholeWord(QStringView text, qsizetype start, qsizetype end)
{
    return TextSearch::isWholeWord(codePointBefore(text, start), codePointAt(text, start),
                                   codePointBefore(text, end), codePointAt(text, end));
}

char16_t folded(char16_t c)
{
    return TextSearch::caseFolded(c);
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

} // namespace

namespace TextSearch {

bool isWordCharacter(char32_t codePoint)
{
    return codePoint == U'_' || QChar::isLetterOrNumber(codePoint) || QChar::isMark(codePoint);
}

bool isWholeWord(char32_t before, char32_t first, char32_t last, char32_t after)
{
    const bool startOpen = isWordCharacter(first) && isWordCharacter(before);
    const bool endOpen = isWordCharacter(last) && isWordCharacter(after);
    return !startOpen && !endOpen;
}

std::optional<TextMatch> findNext(QStringView text, const QString &needle,
                                  qsizetype selectionStart, qsizetype selectionLength,
                                  FindOptions options)
{
    if (needle.isEmpty())
        return std::nullopt;
    const QString &pattern = needle;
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
            if (!options.wholeWord || formsWholeWord(text, found, found + length))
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
            if (!options.wholeWord || formsWholeWord(text, found, found + length))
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
    const DocumentTextIndex &index = DocumentTextIndex::of(document);
    const qsizetype start = index.textIndex(selectionStart);
    const qsizetype end = index.textIndex(selectionStart + std::max<qsizetype>(selectionLength, 0));
    const auto match = findNext(index.text(), needle, start, end - start, options);
    if (!match)
        return std::nullopt;
    // The characters of the text stand for positions of the document; the
    // match covers those of its first to its last character.
    const qsizetype first = index.documentPosition(match->start);
    return TextMatch{first, index.documentPosition(match->end() - 1) + 1 - first};
}

QStringView searchText(const QTextDocument &document)
{
    return DocumentTextIndex::of(document).text();
}

} // namespace TextSearch
