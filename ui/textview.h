#pragma once

#include "document/documentloader.h"

#include <QColor>
#include <QFont>
#include <QWidget>

#include <memory>

class QTextDocument;
class QStackedLayout;
class PlainEditor;
class RichEditor;

// The main window's read-only view. It owns the shown document and
// presents it through Qt's plain-text layout when the load read plain text and
// through the rich layout when it read RTF. Everything outside the view talks to
// this small API, never to an inner editor.
class TextView : public QWidget
{
    Q_OBJECT

public:
    explicit TextView(QWidget *parent = nullptr);
    ~TextView() override;

    // Replaces the whole content with the file at path (Windows-1251 bytes, used
    // as given); the selection is empty at 0 and the start is in view.
    // Throws Failure ("Cannot open file %s", "Failed to Load Stream"); on failure
    // the view keeps its content, selection and scroll position.
    void load(const QByteArray &path);
    // Shows a document that was loaded elsewhere (the view's load calls it).
    void show(LoadedDocument loaded);
    using QWidget::show;

    // The default character format: plain text follows it, also after a later
    // change; rich text keeps the formatting its file sets.
    QFont viewFont() const;
    void setViewFont(const QFont &font);
    // The text colour of plain text; an invalid colour means the automatic
    // (window-text) colour.
    QColor viewColor() const;
    void setViewColor(const QColor &color);

    // The shown document, never null (empty at start). Read-only by contract.
    const QTextDocument *document() const;
    // The same document, shared; it stays valid after the next load.
    std::shared_ptr<QTextDocument> sharedDocument() const;
    bool isRich() const;

    // Selection in characters from the start of the text; length never negative.
    qsizetype selectionStart() const;
    qsizetype selectionLength() const;
    // The selected characters, with line breaks as "\n".
    QString selectedText() const;
    // Selects [start, start + length) and scrolls the caret (at the end) into view.
    void select(qsizetype start, qsizetype length);
    // The caret's rectangle before the character at position, in screen pixels.
    QRect characterRect(qsizetype position) const;

    // Puts the selection on the clipboard: plain text at once, the rich form
    // (HTML) built only when another program asks for it. An empty selection
    // leaves the clipboard as it was, so a click that only moves the caret
    // does not throw away what was copied.
    void copySelection() const;

signals:
    // Every change of the selection or of the caret, whatever caused it.
    void selectionChanged();

private:
    // Implementation is the viewer's own; see textview.cpp.
    struct Private;
    std::unique_ptr<Private> d;
};
