#pragma once

// A document with a table in parts, as the RTF reader builds a long table, for
// the tests of what reads a document's text.

#include "document/blockmarks.h"

#include <QList>
#include <QStringList>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

#include <memory>

// "before", a table in parts (joined as the RTF reader joins them), "after".
// Each part is rows of cells separated by "|": "-" is an empty cell beside a
// cell going on below (BlockMarks::cellFiller), "+text" a cell going on from
// the one above (its paragraph marked BlockMarks::lineContinuation).
inline std::unique_ptr<QTextDocument> tableInParts(const QList<QStringList> &parts)
{
    auto document = std::make_unique<QTextDocument>();
    QTextCursor cursor(document.get());
    cursor.insertText(u"before"_qs);
    for (qsizetype p = 0; p < parts.size(); ++p) {
        if (p > 0) {
            QTextBlockFormat seam;
            seam.setProperty(BlockMarks::tableSeam, true);
            cursor.setBlockFormat(seam);
        }
        const QStringList &rows = parts.at(p);
        const int columns = int(rows.at(0).count(u'|')) + 1;
        QTextTable *table = cursor.insertTable(int(rows.size()), columns);
        for (int r = 0; r < rows.size(); ++r) {
            const QStringList cells = rows.at(r).split(u'|');
            for (int c = 0; c < columns; ++c) {
                QTextCursor in = table->cellAt(r, c).firstCursorPosition();
                QString text = cells.at(c);
                QTextBlockFormat format;
                if (text == u"-"_qs) {
                    format.setProperty(BlockMarks::cellFiller, true);
                    text.clear();
                } else if (text.startsWith(u'+')) {
                    format.setProperty(BlockMarks::lineContinuation, true);
                    text.remove(0, 1);
                }
                in.setBlockFormat(format);
                in.insertText(text);
            }
        }
        cursor.setPosition(table->lastPosition() + 1);
    }
    cursor.insertText(u"after"_qs);
    return document;
}

