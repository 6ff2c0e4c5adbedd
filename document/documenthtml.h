#pragma once

#include <QString>

class QTextDocument;

// The HTML of a range of a document, as Qt writes it for a copied selection
// (QTextDocumentFragment::toHtml()), built a piece at a time. Besides Qt's CSS,
// each styled run also says bold, italic, underline, strike-out and colour in
// the tags that spreadsheets and older word processors read (<b>, <i>, <u>,
// <s>, <font color>), which ignore the CSS. Qt builds it in
// one step, a second and more for a whole dictionary; here each piece is a
// run of whole top-level paragraphs and tables of about pieceCharacters, and
// the pieces' bodies are joined into one document, so that whoever builds it
// can let the event loop turn between pieces.
class DocumentHtml
{
public:
    static constexpr qsizetype pieceCharacters = 32 * 1024;

    // [start, start + length) of document, which must not change meanwhile.
    DocumentHtml(const QTextDocument &document, qsizetype start, qsizetype length);

    // Builds pieces for about budgetMs (one at least); true once the HTML is
    // whole.
    bool buildFor(qint64 budgetMs);
    // The HTML once buildFor() returned true.
    const QString &html() const { return m_html; }

private:
    qsizetype pieceEnd(qsizetype from) const;
    void addPiece(qsizetype from, qsizetype to);

    const QTextDocument &m_document;
    qsizetype m_start;
    qsizetype m_next;
    qsizetype m_end;
    bool m_started = false;
    QString m_html;
    QString m_closing;
};
