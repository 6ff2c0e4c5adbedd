#pragma once

#include <QStringView>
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

// An empty table cell that stands beside a cell going on in the row below: a
// cell too long for one row of a table part continues there (its first
// paragraph marked lineContinuation), and the cells around it in the two rows
// are left empty. The breaks before and after such a cell are not in the text.
inline constexpr int cellFiller = QTextFormat::UserProperty + 0x4346;

// Where a full piece of a long line is cut, the rest going to the next piece:
// after the last space within reach characters of the end of shown (and after
// from, where the line began), else at the end.
inline qsizetype pieceCut(QStringView shown, qsizetype from, qsizetype reach)
{
    for (qsizetype j = shown.size() - 1; j > from && j >= shown.size() - reach; --j) {
        if (shown.at(j).isSpace())
            return j + 1;
    }
    return shown.size();
}

} // namespace BlockMarks
