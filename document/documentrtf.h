#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QRgb>
#include <QStringList>
#include <QTextBlock>

class QTextCharFormat;
class QTextDocument;
class QTextTable;

// The RTF of a range of a document, for the clipboard: what word processors
// (on Windows above all) paste with its look. Built a piece at a time, like
// DocumentHtml, so that whoever builds it can let the event loop turn.
//
// Its text is the one text of the range (DocumentText): paragraphs, line
// breaks and tabs; a table is an RTF table, each row with all its cells (those
// outside the range empty), a cell over several rows merged, a cell that goes
// on in the row below (or the next part of a long table) one cell. Each run says its
// font, size, bold, italic, underline, strike-out, colour, background and
// raise; a paragraph its alignment and indents; a link is a HYPERLINK field.
// Characters are Windows-1251 (\'hh) where the code page has them, \uN
// otherwise:
//   "Слово" in bold => {\rtf1\ansi\ansicpg1251\deff0\uc1{\fonttbl{\f0\fnil\fcharset204 Arial;}}
//                      {\colortbl;}\pard{\f0\fs24\b \'d1\'eb\'ee\'e2\'ee}}
class DocumentRtf
{
public:
    // [start, start + length) of document, which must not change meanwhile.
    DocumentRtf(const QTextDocument &document, qsizetype start, qsizetype length);

    // Writes paragraphs for about budgetMs (one at least); true once the RTF
    // is whole.
    bool buildFor(qint64 budgetMs);
    // The RTF once buildFor() returned true.
    const QByteArray &rtf() const { return m_rtf; }

private:
    void writeBlock(const QTextBlock &block, qsizetype position);
    void enterContext(QTextTable *table, int row, int column);
    void startRow(QTextTable *table, int row);
    void closeCell();
    void finishRow();
    void startParagraph(const QTextBlock &block);
    void writeRun(const QTextCharFormat &format, QStringView text);
    void writeText(QStringView text);
    int fontIndex(const QString &family);
    int colourIndex(QRgb colour);
    void finish();

    const QTextDocument &m_document;
    qsizetype m_start;
    qsizetype m_end;
    QTextBlock m_block;
    qsizetype m_blockPosition = 0;
    bool m_done = false;

    QByteArray m_body;
    QStringList m_fonts;
    QHash<QString, int> m_fontIndexes;
    QList<QRgb> m_colours;
    QHash<QRgb, int> m_colourIndexes;

    // Where the writing stands: in a paragraph of the text or in a cell of a
    // row of a top-level table.
    bool m_paragraphOpen = false;
    bool m_breakPending = false;
    QTextTable *m_table = nullptr;
    int m_row = -1;
    QList<int> m_rowCells; // the columns where the row's cells begin
    qsizetype m_cellIndex = 0;
    bool m_cellOpen = false;
    int m_cellColumn = -1;
    // The table inside a cell that the last paragraph was in, and its cell.
    QTextTable *m_innerTable = nullptr;
    int m_innerRow = -1;
    int m_innerColumn = -1;

    QByteArray m_rtf;
};
