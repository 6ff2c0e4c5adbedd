#pragma once

#include <QTextCursor>

#include <memory>

class LayoutPacer;
class QTextDocument;

// Holds a rich document's layout back while the document is read. A view's
// rich-text layout lays out every piece as it comes: for a dictionary of
// tables that is many times the reading. While it is held back, the document
// is only read, and what is read meanwhile becomes one change (every change to
// a document of tables costs Qt a pass over all of it); let go, the shown
// document is laid out again from the event loop by the pacer. The plain-text
// layout lays out only what is shown and is never held.
class LayoutHold
{
public:
    explicit LayoutHold(LayoutPacer &pacer) : m_pacer(pacer) {}
    ~LayoutHold();
    LayoutHold(const LayoutHold &) = delete;
    LayoutHold &operator=(const LayoutHold &) = delete;

    // Holds the layout of document back (null: of none), letting go the one
    // held before. shown is the document a view shows, the one the pacer lays
    // out: a document no longer shown is laid out by nobody once let go.
    void hold(const std::shared_ptr<QTextDocument> &document, const QTextDocument *shown);
    void letGo(const QTextDocument *shown) { hold(nullptr, shown); }
    const std::shared_ptr<QTextDocument> &held() const { return m_held; }

    // Someone wants the whole text: the hold lasts until the rest is read,
    // not only through one read of it.
    void keep(bool kept) { m_kept = kept; }
    bool isKept() const { return m_kept; }

private:
    LayoutPacer &m_pacer;
    std::shared_ptr<QTextDocument> m_held;
    QTextCursor m_batch;
    bool m_kept = false;
};
