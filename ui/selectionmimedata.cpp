#include "ui/selectionmimedata.h"

#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>

namespace {
const QString textFormat = QStringLiteral("text/plain");
const QString htmlFormat = QStringLiteral("text/html");

QTextCursor rangeOf(QTextDocument *document, qsizetype start, qsizetype length)
{
    QTextCursor cursor(document);
    const qsizetype last = document->characterCount() - 1;
    cursor.setPosition(int(qBound<qsizetype>(0, start, last)));
    cursor.setPosition(int(qBound<qsizetype>(0, start + length, last)), QTextCursor::KeepAnchor);
    return cursor;
}
} // namespace

SelectionMimeData::SelectionMimeData(std::shared_ptr<QTextDocument> document, qsizetype start,
                                     qsizetype length)
    : m_document(std::move(document)), m_start(start), m_length(length)
{
}

SelectionMimeData::~SelectionMimeData() = default;

QStringList SelectionMimeData::formats() const
{
    return {textFormat, htmlFormat};
}

bool SelectionMimeData::hasFormat(const QString &mimeType) const
{
    return mimeType == textFormat || mimeType == htmlFormat;
}

QString SelectionMimeData::plainText(const QTextDocument &document, qsizetype start,
                                     qsizetype length)
{
    QString text = rangeOf(const_cast<QTextDocument *>(&document), start, length).selectedText();
    for (QChar &c : text) {
        if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator)
            c = u'\n';
    }
    return text;
}

QVariant SelectionMimeData::retrieveData(const QString &mimeType, QMetaType type) const
{
    if (mimeType == textFormat)
        return builtText();
    if (mimeType == htmlFormat)
        return builtHtml();
    return QMimeData::retrieveData(mimeType, type);
}

QString SelectionMimeData::builtText() const
{
    if (!m_textBuilt) {
        m_text = plainText(*m_document, m_start, m_length);
        m_textBuilt = true;
    }
    return m_text;
}

QString SelectionMimeData::builtHtml() const
{
    if (!m_htmlBuilt) {
        m_html = QTextDocumentFragment(rangeOf(m_document.get(), m_start, m_length)).toHtml();
        m_htmlBuilt = true;
    }
    return m_html;
}
