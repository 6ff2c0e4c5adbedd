#pragma once

#include "document/textsearch.h"

#include <QObject>
#include <QTextCursor>

#include <memory>
#include <optional>

class FindDialog;
class QTextDocument;
class TextView;

// The view's search: owns the view's one find dialog (created on first use,
// kept for the run) and runs each find-next over the text the view shows at
// that moment, from the view's selection.
//
// While a file is still being read, a find-next answers for the whole file: a
// forward search that finds nothing yet waits for the rest (and a whole word
// at the end of what is in, for the character after it) and selects the match
// as soon as it is in; only a search that still finds nothing once the whole
// file is in reports it. The search looks from where the selection was when
// it was asked, also when the growing text carried the caret along (a caret
// at 0 in a view that shows nothing yet goes on with the first text in). A
// change of the selection by the user or of the document meanwhile drops the
// waiting search.
class ViewSearch : public QObject
{
    Q_OBJECT

public:
    // A child of view; the dialog goes with it.
    explicit ViewSearch(TextView *view);

    // Opens the find dialog, seeded with text when it is not empty, or brings
    // it to the front when it is open.
    FindDialog *showFindDialog(const QString &text);

    // One search step with the dialog's text and options. On a match the view
    // selects it (and so copies it), shows the caret at its end, and the
    // dialog moves off it; without one nothing changes and textNotFound is
    // raised. The keyboard focus stays where it was. Returns whether a match
    // was selected (false too while the answer waits for more of the file).
    bool findNextMatch();

    // A find-next waits for more of the file.
    bool isWaiting() const;

signals:
    void textNotFound(const QString &findText);

private:
    struct Request
    {
        QString text;
        FindOptions options;
        const QTextDocument *document = nullptr;
        qsizetype start = 0;
        qsizetype end = 0;
        bool endFollowsText = false; // the selection ended where the text did
        // The view's selection as it was asked from, carried through the
        // document's growth as the view's own is: while the two agree, the
        // user has not moved it.
        QTextCursor asked;
    };

    bool search(const Request &request);
    void waitThrough(const Request &request, qsizetype through);
    void resume(Request request);
    void moveFindDialogOffMatch(const TextMatch &match);

    TextView *m_view;
    FindDialog *m_dialog = nullptr;
    // The search that waits, and what it waits with (see
    // TextView::whenTextThrough()): dropped, it waits no more.
    std::optional<Request> m_waiting;
    std::unique_ptr<QObject> m_wait;
};
