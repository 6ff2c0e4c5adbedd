#pragma once

// Reading RTF into a document and finding things in it, for the reader's tests.

#include "document/rtf/rtfreader.h"

#include <QFile>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

#include <memory>

inline QByteArray fixture(const QString &name)
{
    QFile file(QStringLiteral(TALVIR_FIXTURES "/rtf/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    return file.readAll();
}

// Reads data in pieces of pieceSize bytes; accepted tells whether it was RTF.
inline std::unique_ptr<QTextDocument> read(QByteArrayView data, qsizetype pieceSize = 64 * 1024,
                                    bool *accepted = nullptr)
{
    auto document = std::make_unique<QTextDocument>();
    document->setUndoRedoEnabled(false);
    RtfReader reader(document.get());
    bool ok = true;
    for (qsizetype i = 0; ok && i < data.size(); i += pieceSize)
        ok = reader.addData(data.sliced(i, std::min(pieceSize, data.size() - i)));
    ok = reader.finish() && ok;
    if (accepted)
        *accepted = ok;
    return document;
}

inline QString plainText(const QTextDocument &document)
{
    QString text = document.toPlainText();
    text.replace(QChar::ParagraphSeparator, u'\n');
    text.replace(QChar::LineSeparator, u'\n');
    return text;
}

// The text of "{\rtf1\ansi BODY}". The raw text keeps the no-break space,
// which toPlainText() turns into a space.
inline QString rawTextOf(const QByteArray &body)
{
    QString text = read("{\\rtf1\\ansi " + body + "}")->toRawText();
    text.replace(QChar::ParagraphSeparator, u'\n');
    text.replace(QChar::LineSeparator, u'\n');
    return text;
}

// The format of the first character of word.
inline QTextCharFormat formatOf(const QTextDocument &document, const QString &word)
{
    QTextCursor found = document.find(word, 0, QTextDocument::FindCaseSensitively | QTextDocument::FindWholeWords);
    if (found.isNull())
        qFatal("'%s' not in the document", qPrintable(word));
    found.setPosition(found.selectionStart() + 1);
    return found.charFormat();
}

inline QTextCursor cursorAt(const QTextDocument &document, const QString &word)
{
    QTextCursor found = document.find(word, 0, QTextDocument::FindCaseSensitively);
    if (found.isNull())
        qFatal("'%s' not in the document", qPrintable(word));
    return found;
}

// The format of the table cell holding word.
inline QTextTableCellFormat cellFormatOf(const QTextDocument &document, const QString &word)
{
    const QTextCursor found = cursorAt(document, word);
    QTextTable *table = found.currentTable();
    if (!table)
        qFatal("'%s' not in a table", qPrintable(word));
    return table->cellAt(found.position()).format().toTableCellFormat();
}

// The place of the table cell holding word: row, column, rows and columns spanned.
inline QList<int> cellPlaceOf(const QTextDocument &document, const QString &word)
{
    const QTextCursor found = cursorAt(document, word);
    QTextTable *table = found.currentTable();
    if (!table)
        qFatal("'%s' not in a table", qPrintable(word));
    const QTextTableCell cell = table->cellAt(found.position());
    return {cell.row(), cell.column(), cell.rowSpan(), cell.columnSpan()};
}

inline QList<qreal> columnWidths(const QTextTable &table)
{
    QList<qreal> widths;
    for (const QTextLength &length : table.format().columnWidthConstraints()) {
        if (length.type() != QTextLength::FixedLength)
            qFatal("a column width that is not fixed");
        widths.append(length.rawValue());
    }
    return widths;
}

