#pragma once

#include <QMimeData>

#include <memory>

class QTextDocument;

// What the view puts on the clipboard and the X11 selection for a selection:
// a snapshot (the shown document, kept alive here, and the selected range)
// from which the plain text and the formatted form (text/html) are built once,
// only when some program asks for them. Building either for a large selection
// takes tens to hundreds of milliseconds, and the view copies on every change
// of the selection, every step of a mouse drag and every Shift+arrow.
//
// A document only ever grows at its end (while it is being read), so the
// snapshot still gives the selected text after the view has loaded another
// file or the selection has moved on.
class SelectionMimeData : public QMimeData
{
    Q_OBJECT

public:
    SelectionMimeData(std::shared_ptr<QTextDocument> document, qsizetype start, qsizetype length);
    ~SelectionMimeData() override;

    QStringList formats() const override;
    bool hasFormat(const QString &mimeType) const override;

    // The plain text of [start, start + length) of document, with both kinds
    // of line break that a text document holds as "\n".
    static QString plainText(const QTextDocument &document, qsizetype start, qsizetype length);

protected:
    QVariant retrieveData(const QString &mimeType, QMetaType type) const override;

private:
    QString builtText() const;
    QString builtHtml() const;

    std::shared_ptr<QTextDocument> m_document;
    qsizetype m_start;
    qsizetype m_length;
    mutable QString m_text; // built on the first request
    mutable QString m_html;
    mutable bool m_textBuilt = false;
    mutable bool m_htmlBuilt = false;
};
