#include "ui/matchhighlight.h"

namespace MatchHighlight {

QColor background(const QColor &base)
{
    // An amber mixed into the base: it reads on the view's pale yellow, and
    // stays far from the selection's blue.
    const QColor amber(255, 160, 40);
    constexpr double share = 0.45;
    const auto mix = [&](int b, int a) { return int(b + (a - b) * share); };
    return QColor(mix(base.red(), amber.red()), mix(base.green(), amber.green()),
                  mix(base.blue(), amber.blue()));
}

QList<TextMatch> matchesBetween(QStringView text, qsizetype from, qsizetype to,
                                const SearchQuery &query)
{
    QList<TextMatch> matches;
    const qsizetype length = query.text.size();
    if (length == 0 || from >= to)
        return matches;
    // A match that overlaps the range starts at most length - 1 before it;
    // one character more on each side shows the word edges. A match that
    // reaches an edge of this window was cut off by it and lies outside the
    // range anyway.
    const qsizetype low = std::max<qsizetype>(0, from - length - 1);
    const qsizetype high = std::min<qsizetype>(text.size(), to + length + 1);
    const QStringView window = text.sliced(low, high - low);
    FindOptions options;
    options.matchCase = query.caseSensitive;
    options.wholeWord = query.wholeWord;
    qsizetype at = 0;
    while (const auto found = TextSearch::findNext(window, query.text, at, 0, options)) {
        const qsizetype start = low + found->start;
        if (start >= to)
            break;
        const bool startsLine = start == 0 || text[start - 1] == u'\n';
        if (query.lineStart && !startsLine) {
            at = found->start + 1;
            continue;
        }
        if (start + found->length > from)
            matches.append({start, found->length});
        at = found->end();
    }
    return matches;
}

} // namespace MatchHighlight
