#include "ui/selectionmimedata.h"

#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>

namespace {
const QString htmlFormat = QStringLiteral("text/html");
}

SelectionMimeData::SelectionMimeData(std::shared_ptr<QTextDocument> document, qsizetype start,
                                     qsizetype length, const QString &text)
    : m_document(std::move(document)), m_start(start), m_length(length)
{
    setText(text);
}

SelectionMimeData::~SelectionMimeData() = default;

QStringList SelectionMimeData::formats() const
{
    QStringList result = QMimeData::formats();
    if (m_document && !result.contains(htmlFormat))
        result.append(htmlFormat);
    return result;
}

bool SelectionMimeData::hasFormat(const QString &mimeType) const
{
    return formats().contains(mimeType);
}

QVariant SelectionMimeData::retrieveData(const QString &mimeType, QMetaType type) const
{
    if (mimeType == htmlFormat && m_document)
        return html();
    return QMimeData::retrieveData(mimeType, type);
}

QString SelectionMimeData::html() const
{
    if (!m_htmlBuilt) {
        QTextCursor cursor(m_document.get());
        const qsizetype last = m_document->characterCount() - 1;
        cursor.setPosition(int(qBound<qsizetype>(0, m_start, last)));
        cursor.setPosition(int(qBound<qsizetype>(0, m_start + m_length, last)),
                           QTextCursor::KeepAnchor);
        m_html = QTextDocumentFragment(cursor).toHtml();
        m_htmlBuilt = true;
    }
    return m_html;
}
