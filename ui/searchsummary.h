#pragma once

#include <QString>

// The words of the search window's summary label and of its list's last row,
// with the Russian plural forms right for every number:
//   hits:     1 совпадение, 2-4 совпадения, 5-20 совпадений, 21 совпадение, 111 совпадений
//   sections: в 1 разделе, в 21 разделе, в 2 (5, 11) разделах
namespace SearchSummary {

// "342 совпадения в 7 разделах"; "Не найдено" when there is none.
QString found(qsizetype hits, qsizetype sections);
// The chosen hit, counted from 1, among all of them: "12 из 342".
QString chosen(qsizetype number, qsizetype total);
// While a search runs and has found nothing yet.
QString searching();
// The list's last row when it holds only the first of the hits.
QString listCut(qsizetype listed, qsizetype total);

} // namespace SearchSummary
