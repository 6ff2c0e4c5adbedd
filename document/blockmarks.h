#pragma once

#include <QTextFormat>

// Marks on the paragraphs of a built document that are not paragraphs of the
// text the user reads. The text of a range (what copy, search and rtfdump
// give) leaves out the break that such a paragraph stands for.
namespace BlockMarks {

// A paragraph of no height between two parts of one long table: Qt keeps a
// paragraph between two tables. Its own break is not in the text.
inline constexpr int tableSeam = QTextFormat::UserProperty + 0x5254;

// A paragraph that continues the previous one on screen only: a line too long
// to lay out as one paragraph is shown in pieces. The break before it is not
// in the text.
inline constexpr int lineContinuation = QTextFormat::UserProperty + 0x4C43;

} // namespace BlockMarks
