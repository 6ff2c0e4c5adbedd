#include "ui/viewsearch.h"

#include "ui/finddialog.h"
#include "ui/textview.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTextDocument>

ViewSearch::ViewSearch(TextView *view) : QObject(view), m_view(view)
{
    setObjectName("viewSearch");
}

bool ViewSearch::isWaiting() const
{
    // A load of another file dropped the wait.
    return m_waiting && m_waiting->document == m_view->document();
}

FindDialog *ViewSearch::showFindDialog(const QString &text)
{
    if (!m_dialog) {
        m_dialog = new FindDialog(m_view);
        connect(m_dialog, &FindDialog::findNextRequested, this, &ViewSearch::findNextMatch);
    }
    m_dialog->showWithText(text);
    return m_dialog;
}

bool ViewSearch::findNextMatch()
{
    m_waiting.reset();
    m_wait.reset();
    if (!m_dialog)
        return false;
    const QTextDocument *document = m_view->document();
    const qsizetype start = m_view->selectionStart();
    const qsizetype end = start + m_view->selectionLength();
    // Only read through: the cursor follows the document's changes.
    QTextCursor asked(const_cast<QTextDocument *>(document));
    asked.setPosition(int(start));
    asked.setPosition(int(end), QTextCursor::KeepAnchor);
    return search({m_dialog->findText(), m_dialog->options(), document, start, end,
                   end == document->characterCount() - 1, asked});
}

bool ViewSearch::search(const Request &request)
{
    const QTextDocument &document = *request.document;
    const auto match = TextSearch::findNext(document, request.text, request.start,
                                            request.end - request.start, request.options);
    if (match && !request.options.wholeWord) {
        m_view->select(match->start, match->length);
        moveFindDialogOffMatch(*match);
        return true;
    }
    if (match) {
        // A whole word at the end of what is in may go on in the rest.
        if (m_view->hasTextThrough(match->end())) {
            m_view->select(match->start, match->length);
            moveFindDialogOffMatch(*match);
            return true;
        }
        waitThrough(request, match->end());
        return false;
    }
    if (m_view->isLoading() && request.options.forward) {
        // The rest of the file may hold it: the search looks again once
        // more is in.
        waitThrough(request, document.characterCount() - 1);
        return false;
    }
    emit textNotFound(request.text);
    return false;
}

void ViewSearch::waitThrough(const Request &request, qsizetype through)
{
    m_waiting = request;
    m_wait = std::make_unique<QObject>();
    m_view->whenTextThrough(through, m_wait.get(), [this] {
        Request waited = *m_waiting;
        m_waiting.reset();
        m_wait.reset();
        resume(std::move(waited));
    });
}

// More of the file is in, or all of it: a waiting search looks again, unless
// the user has moved on. The text that comes in carries the view's caret
// wherever it stands where the text grows (a caret at 0 while the view shows
// nothing, a caret at the end of what is in): the search still looks from
// where it was asked, whether the caret went with the text or stands there
// again. A selection that ended where the text did follows the text as it
// grows, and the search with it.
void ViewSearch::resume(Request request)
{
    const qsizetype start = m_view->selectionStart();
    const qsizetype end = start + m_view->selectionLength();
    const bool carried = start == request.asked.selectionStart() && end == request.asked.selectionEnd();
    const bool kept = start == request.start && end == request.end; // a caret the text left alone
    if (m_view->document() != request.document || !(carried || kept))
        return;
    if (request.endFollowsText && request.start != request.end)
        request.end = end;
    search(request);
}

void ViewSearch::moveFindDialogOffMatch(const TextMatch &match)
{
    const QScreen *primary = QGuiApplication::primaryScreen();
    if (!m_dialog->isVisible() || !primary)
        return;
    const auto place = FindDialogPlacement::offMatch(
        m_dialog->frameGeometry(), m_view->characterRect(match.start).topLeft(),
        m_view->characterRect(match.end()).topLeft(), primary->geometry().height());
    if (place)
        m_dialog->moveTo(*place);
}
