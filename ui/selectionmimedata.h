#pragma once

#include <QMimeData>

#include <memory>

class QTextDocument;

// What the view puts on the clipboard for a selection: the plain text, set at
// once, and the formatted form (text/html), built only when some program asks
// for it. Building HTML for a large selection takes tens of milliseconds, and
// the view copies on every step of a mouse drag.
//
// The HTML comes from a snapshot: the document that was shown, kept alive here,
// and the selected range. A loaded document is never changed, so the snapshot
// still gives the right HTML after the view has loaded another file.
class SelectionMimeData : public QMimeData
{
    Q_OBJECT

public:
    // text is the plain form of [start, start + length) of document.
    SelectionMimeData(std::shared_ptr<QTextDocument> document, qsizetype start,
                      qsizetype length, const QString &text);
    ~SelectionMimeData() override;

    QStringList formats() const override;
    bool hasFormat(const QString &mimeType) const override;

protected:
    QVariant retrieveData(const QString &mimeType, QMetaType type) const override;

private:
    QString html() const;

    std::shared_ptr<QTextDocument> m_document;
    qsizetype m_start;
    qsizetype m_length;
    mutable QString m_html; // built on the first request
    mutable bool m_htmlBuilt = false;
};
