#pragma once

#include "document/plaintextencoding.h"
#include "document/readingmode.h"
#include "search/sectionsearch.h"

#include <QColor>
#include <QFont>
#include <QWidget>

#include <functional>
#include <memory>

class QIODevice;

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
    Q_PROPERTY(bool loading READ isLoading NOTIFY loadingChanged)

public:
    explicit TextView(QWidget *parent = nullptr);
    ~TextView() override;

    // Replaces the whole content with the file at path (Windows-1251 bytes, used
    // as given); the selection is empty at 0 and the start is in view.
    // The file is read a piece at a time: load() returns once the first screen
    // is in, and the rest follows from the event loop in slices of a few
    // milliseconds, while the user can already scroll, select and search what
    // is there. A new load stops one still under way.
    // Throws Failure ("Cannot open file %s", "Failed to Load Stream") when the
    // file cannot be opened or read from its first pieces; the view then keeps
    // its content, selection and scroll position. A reading that fails later
    // puts the view back as it was before the load and reports loadFailed().
    // Plain text is read in encoding: a dictionary's from its content (UTF-8,
    // UTF-16 or Windows-1251), the program's own files as Windows-1251.
    void load(const QByteArray &path, PlainTextEncoding encoding = PlainTextEncoding::FromContent);
    // The same, the view named shownName for a screen reader while it shows
    // the file ("Справка", a section's name); load(path) names it by the file.
    void load(const QByteArray &path, const QString &shownName,
              PlainTextEncoding encoding = PlainTextEncoding::FromContent);
    // The same on an open device (the file load uses it; tests give devices
    // that fail). name stands for the file in messages.
    void load(std::unique_ptr<QIODevice> device, ReadingMode mode, const QString &name,
              PlainTextEncoding encoding = PlainTextEncoding::FromContent);

    // A load's file is still being read.
    bool isLoading() const;

    // What the view shows, in the words a screen reader says: the name its
    // load gave, or the file's name; empty before the first load. A load that
    // fails late brings back the name of what it brings back.
    QString shownName() const;

    // The default character format: plain text follows it, also after a later
    // change; rich text keeps the formatting its file sets.
    // The font chosen for the view (the font dialog's, font.dat's); setting
    // it ends a zoom.
    QFont viewFont() const;
    void setViewFont(const QFont &font);

    // Zoom for the run only: the chosen font shown larger or smaller by steps
    // (ViewZoom). Ctrl+wheel, Ctrl+= (Ctrl++), Ctrl+- and Ctrl+0 do the same
    // in the view.
    void zoomBy(int steps);
    void resetZoom();
    int zoomSteps() const;
    // The font the view shows: the chosen one, zoomed.
    QFont shownFont() const;
    // The text colour of plain text; an invalid colour means the automatic
    // (window-text) colour.
    QColor viewColor() const;
    void setViewColor(const QColor &color);

    // The shown document, never null (empty at start). Read-only by contract.
    const QTextDocument *document() const;
    bool isRich() const;

    // Selection in characters from the start of the text; length never negative.
    qsizetype selectionStart() const;
    qsizetype selectionLength() const;
    // The selected text (DocumentText): line breaks as "\n", table cells
    // separated by tabs.
    QString selectedText() const;
    // Selects [start, start + length) and scrolls the caret (at the end) into view.
    void select(qsizetype start, qsizetype length);
    // The caret's rectangle before the character at position, in screen pixels.
    QRect characterRect(qsizetype position) const;

    // The shown text holds every character before position through, and a
    // word ending there can no longer go on (the character at through is in,
    // or the whole file is); always while no load is under way.
    bool hasTextThrough(qsizetype through) const;
    // Calls ready once hasTextThrough(through): at once, before returning,
    // when it already is, else from the event loop as soon as the load has
    // read that far. A load of another file drops the wait (ready is never
    // called then), and so does the end of context.
    void whenTextThrough(qsizetype through, QObject *context, std::function<void()> ready);
    // Selects [start, start + length) and scrolls it into view as soon as it
    // is in (see whenTextThrough()): a range off screen comes to the middle of
    // the view, one on screen leaves the view still. A later showRange() or
    // load drops one still waiting.
    void showRange(qsizetype start, qsizetype length);

    // Puts the selection on the clipboard as a snapshot: the plain text and the
    // rich form (HTML) are built only when another program asks for them, so
    // this costs the same for a word and for the whole text. An empty selection
    // leaves the clipboard as it was, so a click that only moves the caret
    // does not throw away what was copied. A selection that reaches the end of
    // a file still being read gives the text to the end of the file.
    void copySelection() const;

    // Marks every match of query (the search window's) in the shown text with
    // a soft background under the selection, which stays the selection; only
    // what is on screen is marked, again as the view scrolls or the text
    // grows. A query with no text marks nothing.
    void setHighlight(const SearchQuery &query);
    // The marked matches on screen now: start and length in positions.
    QList<std::pair<qsizetype, qsizetype>> highlightedRanges() const;

signals:
    // Every change of the selection or of the caret, whatever caused it.
    void selectionChanged();
    // More of the file that a load is reading is in.
    void grown();
    // A load's reading began or ended.
    void loadingChanged(bool loading);
    // The reading of a load failed after load() had returned: the view shows
    // again what it showed before that load. message is the failure's text.
    void loadFailed(const QString &message);
    // A load's file held more than the view's capacity: the view shows its
    // beginning. message says so in the user's words.
    void loadCut(const QString &message);

protected:
    // Ctrl+wheel over the text zooms.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Ctrl+wheel's delta not yet a whole step.
    int m_wheelZoom = 0;
    // Implementation is the viewer's own; see textview.cpp.
    struct Private;
    std::unique_ptr<Private> d;
};
