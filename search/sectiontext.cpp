#include "search/sectiontext.h"

#include "common/cp1251.h"
#include "common/failure.h"
#include "common/viewcapacity.h"
#include "document/documentloader.h"
#include "document/documentreading.h"
#include "document/documenttext.h"
#include "document/textsearch.h"
#include "search/sectionsearch.h"

#include <QIODevice>
#include <QTextDocument>
#include <QVarLengthArray>

#include <algorithm>
#include <array>
#include <bit>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// A line number is counted from the nearest checkpoint before it.
constexpr qsizetype checkpointStep = 64 * 1024;
// A scan looks whether to stop after this many characters.
constexpr qsizetype stopCheckStep = 1024 * 1024;
// A line shown for a match: at most this many characters before the match,
// and the line filled up to lineLength after it.
constexpr qsizetype contextBefore = 60;
constexpr qsizetype lineLength = 200;

// The find dialog's rules over the bytes of a narrow text, from its own
// functions.
struct ByteRules
{
    // The smallest byte whose character folds as this byte's does.
    std::array<uint8_t, 256> foldClass;

    explicit ByteRules(const std::array<char16_t, 256> &alphabet)
    {
        std::array<char16_t, 256> folded;
        for (int b = 0; b < 256; ++b)
            folded[b] = TextSearch::caseFolded(alphabet[b]);
        for (int b = 0; b < 256; ++b) {
            int first = 0;
            while (folded[first] != folded[b])
                ++first;
            foldClass[b] = uint8_t(first);
        }
    }
};

// A search text turned into bytes: a byte b of the text matches pattern[k]
// when byteMap[b] == pattern[k]. Case-sensitive, the map is the identity; in
// any case, it gives each byte its fold class.
struct BytePattern
{
    std::array<uint8_t, 256> byteMap;
    QByteArray pattern;
    // The bytes that can stand first and last in a match.
    QVarLengthArray<uint8_t, 4> firstBytes;
    QVarLengthArray<uint8_t, 4> lastBytes;
};

// Nothing when a character of the search text matches no byte of the
// alphabet: it does not occur in the text.
std::optional<BytePattern> bytePattern(const QString &needle, bool caseSensitive,
                                       const std::array<char16_t, 256> &alphabet)
{
    BytePattern p;
    if (caseSensitive) {
        for (int b = 0; b < 256; ++b)
            p.byteMap[b] = uint8_t(b);
    } else {
        p.byteMap = ByteRules(alphabet).foldClass;
    }
    for (QChar c : needle) {
        const char16_t wanted = caseSensitive ? c.unicode() : TextSearch::caseFolded(c.unicode());
        int b = 0;
        while (b < 256 && (caseSensitive ? alphabet[b] : TextSearch::caseFolded(alphabet[b])) != wanted)
            ++b;
        if (b == 256)
            return std::nullopt;
        p.pattern += char(p.byteMap[b]);
    }
    const uint8_t first = uint8_t(p.pattern.front());
    const uint8_t last = uint8_t(p.pattern.back());
    for (int b = 0; b < 256; ++b) {
        if (p.byteMap[b] == first)
            p.firstBytes.append(uint8_t(b));
        if (p.byteMap[b] == last)
            p.lastBytes.append(uint8_t(b));
    }
    return p;
}

// Calls candidate(at) for every at in [from, to) where the bytes of
// text at at and at + pattern length - 1 can be the pattern's first and last;
// candidate returns the next index worth looking at.
template <class Candidate>
void scanCandidates(const uint8_t *text, qsizetype from, qsizetype to, qsizetype length,
                    const BytePattern &p, Candidate &&candidate)
{
    qsizetype at = from;
#if defined(__SSE2__)
    if (p.firstBytes.size() <= 4 && p.lastBytes.size() <= 4) {
        __m128i first[4], last[4];
        for (int k = 0; k < 4; ++k) {
            first[k] = _mm_set1_epi8(char(p.firstBytes[std::min<qsizetype>(k, p.firstBytes.size() - 1)]));
            last[k] = _mm_set1_epi8(char(p.lastBytes[std::min<qsizetype>(k, p.lastBytes.size() - 1)]));
        }
        const uint8_t *lastColumn = text + length - 1;
        while (at + 16 <= to) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(text + at));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(lastColumn + at));
            const __m128i isFirst = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(a, first[0]), _mm_cmpeq_epi8(a, first[1])),
                                                 _mm_or_si128(_mm_cmpeq_epi8(a, first[2]), _mm_cmpeq_epi8(a, first[3])));
            const __m128i isLast = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(b, last[0]), _mm_cmpeq_epi8(b, last[1])),
                                                _mm_or_si128(_mm_cmpeq_epi8(b, last[2]), _mm_cmpeq_epi8(b, last[3])));
            unsigned mask = unsigned(_mm_movemask_epi8(_mm_and_si128(isFirst, isLast)));
            qsizetype next = at + 16;
            while (mask) {
                const qsizetype resume = candidate(at + std::countr_zero(mask));
                if (resume >= next) {
                    next = resume;
                    break;
                }
                // The candidates before resume are passed over.
                while (mask && at + std::countr_zero(mask) < resume)
                    mask &= mask - 1;
            }
            at = next;
        }
    }
#endif
    const uint8_t firstByte = p.pattern.front(), lastByte = p.pattern.back();
    while (at < to) {
        if (p.byteMap[text[at]] == firstByte && p.byteMap[text[at + length - 1]] == lastByte) {
            at = std::max(at + 1, candidate(at));
            continue;
        }
        ++at;
    }
}

} // namespace

std::shared_ptr<const SectionText> SectionText::read(const QByteArray &path,
                                                     const std::atomic_bool &stop)
{
    DocumentReading reading(DocumentLoader::open(path), readingModeFor(Cp1251::decode(path)),
                            ViewCapacity::characters);
    while (reading.readPieces(4) == DocumentReading::State::Reading) {
        if (stop.load(std::memory_order_relaxed))
            return nullptr;
    }
    if (reading.state() == DocumentReading::State::Failed)
        throw Failure(Messages::failedToLoadStream());
    DocumentTextIndex index;
    index.update(*reading.document());
    return std::make_shared<const SectionText>(index);
}

SectionText::SectionText(const DocumentTextIndex &index)
{
    const QStringView text = index.text();
    if (!encodeNarrow(text))
        m_wide = text.toString();

    // The map of positions: where the document position of a character is
    // not the one after its predecessor's. Positions only grow, so a range
    // whose ends are as far apart in positions as in indices has none inside.
    const qsizetype size = text.size();
    m_anchors.push_back({0, index.documentPosition(0)});
    auto findJumps = [&](auto &self, qsizetype low, qsizetype lowPosition, qsizetype high,
                         qsizetype highPosition) -> void {
        if (highPosition - lowPosition == high - low)
            return;
        if (high - low == 1) {
            m_anchors.push_back({high, highPosition});
            return;
        }
        const qsizetype middle = low + (high - low) / 2;
        const qsizetype middlePosition = index.documentPosition(middle);
        self(self, low, lowPosition, middle, middlePosition);
        self(self, middle, middlePosition, high, highPosition);
    };
    if (size > 0)
        findJumps(findJumps, 0, m_anchors.front().position, size - 1,
                  index.documentPosition(size - 1));
    m_anchors.shrink_to_fit();
    countLines();
}

bool SectionText::encodeNarrow(QStringView text)
{
    // Bytes 0-127 stand for ASCII; the others for the text's other
    // characters in the order they first come. A character that appears in
    // no text (U+FFFF) stands in the bytes left over.
    for (int b = 0; b < 256; ++b)
        m_alphabet[b] = b < 128 ? char16_t(b) : char16_t(0xFFFF);
    std::vector<int16_t> byteOf(0x10000, -1);
    int next = 128;
    QByteArray narrow(text.size(), Qt::Uninitialized);
    char *out = narrow.data();
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 128) {
            *out++ = char(u);
            continue;
        }
        // Case folds pairs of surrogates as one character: such a text is
        // searched as it stands.
        if (c.isSurrogate() || u == 0xFFFF)
            return false;
        if (byteOf[u] < 0) {
            if (next == 256)
                return false;
            m_alphabet[next] = u;
            byteOf[u] = int16_t(next++);
        }
        *out++ = char(byteOf[u]);
    }
    m_narrow = std::move(narrow);
    m_isNarrow = true;
    return true;
}

template <class Char>
const Char *SectionText::chars() const
{
    if constexpr (sizeof(Char) == 1)
        return reinterpret_cast<const Char *>(m_narrow.constData());
    else
        return reinterpret_cast<const Char *>(m_wide.utf16());
}

void SectionText::countLines()
{
    const qsizetype total = size();
    m_linesBefore.reserve(total / checkpointStep + 1);
    int lines = 0;
    for (qsizetype at = 0; at < total; at += checkpointStep) {
        m_linesBefore.push_back(lines);
        const qsizetype end = std::min(total, at + checkpointStep);
        lines += m_isNarrow ? int(std::count(chars<char>() + at, chars<char>() + end, '\n'))
                            : int(std::count(chars<char16_t>() + at, chars<char16_t>() + end, u'\n'));
    }
}

qsizetype SectionText::size() const
{
    return m_isNarrow ? m_narrow.size() : m_wide.size();
}

QString SectionText::text(qsizetype start, qsizetype length) const
{
    start = std::clamp<qsizetype>(start, 0, size());
    length = std::clamp<qsizetype>(length, 0, size() - start);
    if (!m_isNarrow)
        return m_wide.sliced(start, length);
    QString text(length, Qt::Uninitialized);
    const auto *bytes = reinterpret_cast<const uint8_t *>(m_narrow.constData()) + start;
    for (qsizetype i = 0; i < length; ++i)
        text[i] = QChar(m_alphabet[bytes[i]]);
    return text;
}

qsizetype SectionText::documentPosition(qsizetype index) const
{
    auto after = std::upper_bound(m_anchors.begin(), m_anchors.end(), index,
                                  [](qsizetype i, const Anchor &a) { return i < a.index; });
    const Anchor &anchor = *(after - 1);
    return anchor.position + (index - anchor.index);
}

template <class Char>
SectionText::Line SectionText::lineOf(qsizetype index, qsizetype length, LineCursor *cursor) const
{
    const Char *text = chars<Char>();
    const qsizetype total = size();
    LineCursor from;
    if (cursor && cursor->index <= index && cursor->index >= index - checkpointStep) {
        from = *cursor;
    } else if (!m_linesBefore.empty()) {
        const qsizetype checkpoint = std::min<qsizetype>(index / checkpointStep, m_linesBefore.size() - 1);
        from = {checkpoint * checkpointStep, m_linesBefore[checkpoint]};
    }
    const int linesBefore = from.linesBefore + int(std::count(text + from.index, text + index, Char('\n')));
    if (cursor)
        *cursor = {index, linesBefore};
    Line line;
    line.number = 1 + linesBefore;

    qsizetype start = index;
    while (start > 0 && index - start < contextBefore && text[start - 1] != Char('\n'))
        --start;
    const bool cutBefore = start > 0 && text[start - 1] != Char('\n');
    const qsizetype matchEnd = std::min(total, index + length);
    qsizetype end = matchEnd;
    while (end < total && end - start < lineLength && text[end] != Char('\n'))
        ++end;
    const bool cutAfter = end < total && text[end] != Char('\n');

    if (cutBefore)
        line.text += u'…';
    line.matchStart = line.text.size() + (index - start);
    line.text += this->text(start, end - start);
    if (cutAfter)
        line.text += u'…';
    return line;
}

SectionText::Line SectionText::line(qsizetype index, qsizetype length, LineCursor *cursor) const
{
    return m_isNarrow ? lineOf<char>(index, length, cursor) : lineOf<char16_t>(index, length, cursor);
}

qsizetype SectionText::memoryBytes() const
{
    return m_narrow.capacity() + m_wide.capacity() * qsizetype(sizeof(QChar))
           + qsizetype(m_anchors.capacity() * sizeof(Anchor))
           + qsizetype(m_linesBefore.capacity() * sizeof(int)) + qsizetype(sizeof(*this));
}

bool SectionText::forEachMatch(const SearchQuery &query, const std::atomic_bool &stop,
                               const std::function<void(qsizetype index)> &found) const
{
    const QString &needle = query.text;
    const qsizetype length = needle.size();
    const qsizetype total = size();
    if (length == 0 || length > total)
        return !stop.load(std::memory_order_relaxed);

    if (!m_isNarrow) {
        const FindOptions options{true, query.caseSensitive, query.wholeWord};
        const QStringView text(m_wide);
        qsizetype nextCheck = 0;
        for (qsizetype from = 0;;) {
            if (from >= nextCheck) {
                if (stop.load(std::memory_order_relaxed))
                    return false;
                nextCheck = from + stopCheckStep;
            }
            const auto match = TextSearch::findNext(text, needle, from, 0, options);
            if (!match)
                break;
            if (query.lineStart && match->start > 0 && text[match->start - 1] != u'\n') {
                from = match->start + 1;
                continue;
            }
            found(match->start);
            from = match->end();
        }
        return !stop.load(std::memory_order_relaxed);
    }

    const std::optional<BytePattern> pattern = bytePattern(needle, query.caseSensitive, m_alphabet);
    if (!pattern)
        return !stop.load(std::memory_order_relaxed);
    const auto *text = reinterpret_cast<const uint8_t *>(m_narrow.constData());
    const uint8_t *wanted = reinterpret_cast<const uint8_t *>(pattern->pattern.constData());
    auto characterAt = [&](qsizetype i) -> char32_t {
        return i >= 0 && i < total ? m_alphabet[text[i]] : 0;
    };
    auto candidate = [&](qsizetype at) -> qsizetype {
        for (qsizetype k = 1; k + 1 < length; ++k) {
            if (pattern->byteMap[text[at + k]] != wanted[k])
                return at + 1;
        }
        if (query.lineStart && at > 0 && text[at - 1] != '\n')
            return at + 1;
        if (query.wholeWord
            && !TextSearch::isWholeWord(characterAt(at - 1), characterAt(at),
                                        characterAt(at + length - 1), characterAt(at + length)))
            return at + 1;
        found(at);
        return at + length;
    };
    // The scan goes a block at a time, looking between blocks whether to stop.
    const qsizetype lastStart = total - length + 1;
    qsizetype from = 0;
    while (from < lastStart) {
        if (stop.load(std::memory_order_relaxed))
            return false;
        const qsizetype to = std::min(lastStart, from + stopCheckStep);
        qsizetype resume = to;
        scanCandidates(text, from, to, length, *pattern, [&](qsizetype at) {
            const qsizetype next = candidate(at);
            resume = std::max(resume, next);
            return next;
        });
        from = resume;
    }
    return !stop.load(std::memory_order_relaxed);
}
