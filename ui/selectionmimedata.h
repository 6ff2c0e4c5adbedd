#pragma once

#include <QMimeData>
#include <QPointer>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

class QTextDocument;
class ViewContent;

// What the view puts on the clipboard and the X11 selection for a selection:
// a snapshot (the shown document, kept alive here, and the selected range)
// from which the plain text (DocumentText) and the formatted forms (text/html,
// and RTF: text/rtf and application/rtf, "Rich Text Format" on Windows) are
// built once each, only when some program asks for them. Building either for a
// large selection takes tens to hundreds of milliseconds, and the view copies
// on every change of the selection, every step of a mouse drag and every
// Shift+arrow.
//
// A document only ever grows at its end (while it is being read), so the
// snapshot still gives the selected text after the view has loaded another
// file or the selection has moved on. A selection that reaches the end of a
// document still being read reaches the end of its file: asked for its text
// before the reading has ended, the snapshot waits for the rest (the view's
// content, ViewContent::whenTextThrough()), the event loop turning meanwhile.
class SelectionMimeData : public QMimeData
{
    Q_OBJECT

public:
    // content is the view's content when document is its document; may be null.
    SelectionMimeData(std::shared_ptr<QTextDocument> document, qsizetype start, qsizetype length,
                      ViewContent *content = nullptr);
    ~SelectionMimeData() override;

    QStringList formats() const override;
    bool hasFormat(const QString &mimeType) const override;

    // The snapshot stands for this selection of document: the same range, or
    // the same start and on to the end of a file still being read.
    bool covers(const QTextDocument *document, qsizetype start, qsizetype length) const;

    // This snapshot is building its text or HTML right now (and may be
    // waiting for the rest of a file): the clipboard must not drop it meanwhile.
    bool isServing() const { return m_serving > 0; }
    // Calls then from the event loop once this snapshot is no longer serving
    // (soon, when it is not), unless context is gone by then.
    void whenServed(QObject *context, std::function<void()> then) const;

protected:
    QVariant retrieveData(const QString &mimeType, QMetaType type) const override;

private:
    void completeRange() const;
    void endServing() const;
    QString builtText() const;
    QString builtHtml() const;
    QByteArray builtRtf() const;
    template <class Builder>
    void buildInSlices(Builder &builder) const;

    std::shared_ptr<QTextDocument> m_document;
    qsizetype m_start;
    mutable qsizetype m_length;
    // Set while the range runs on to the end of a file still being read.
    mutable QPointer<ViewContent> m_loading;
    mutable QString m_text; // built on the first request
    mutable QString m_html;
    mutable QByteArray m_rtf;
    mutable bool m_textBuilt = false;
    mutable bool m_htmlBuilt = false;
    mutable bool m_rtfBuilt = false;
    // How many requests are being served (one may come while another waits),
    // and what is to run after the last.
    mutable int m_serving = 0;
    mutable std::vector<std::pair<QPointer<QObject>, std::function<void()>>> m_afterServing;
};
