#pragma once

#include "document/textsearch.h"
#include "search/sectionsearch.h"

#include <QColor>
#include <QList>
#include <QStringView>

// The marks of the search window's matches in the view: only what is on
// screen is looked at, so a 16 MB text costs what its visible lines cost.
namespace MatchHighlight {

// The soft background of a marked match over a base colour: light on a
// light base, dark on a dark one, and apart from the selection's colour.
QColor background(const QColor &base);

// The matches of query, with the search's own rules (case folding with Ё/ё,
// whole words, a line's start), that overlap the characters [from, to) of
// text (the one text of a document, "\n" between lines). Only a few
// characters around the range are looked at.
//   text "кот Кот\nкот", [0, 11), "кот"                   => 0, 4, 8
//   the same with lineStart                              => 0, 8
QList<TextMatch> matchesBetween(QStringView text, qsizetype from, qsizetype to,
                                const SearchQuery &query);

} // namespace MatchHighlight
