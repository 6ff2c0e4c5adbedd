#include "ui/viewsearch.h"

#include "ui/finddialog.h"
#include "ui/textview.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTextDocument>

ViewSearch::ViewSearch(TextView *view) : QObject(view), m_view(view)
{
    setObjectName("viewSearch");
    connect(m_view, &TextView::grown, this, &ViewSearch::resume);
    connect(m_view, &TextView::loadingChanged, this, &ViewSearch::resume);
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
    if (!m_dialog)
        return false;
    const QTextDocument *document = m_view->document();
    const qsizetype start = m_view->selectionStart();
    const qsizetype end = start + m_view->selectionLength();
    return search({m_dialog->findText(), m_dialog->options(), document, start, end,
                   end == document->characterCount() - 1});
}

bool ViewSearch::search(const Request &request)
{
    const QTextDocument &document = *request.document;
    const auto match = TextSearch::findNext(document, request.text, request.start,
                                            request.end - request.start, request.options);
    const bool loading = m_view->isLoading();
    // A whole word at the end of what is in may go on in the rest.
    const bool settled = match
        && !(loading && request.options.wholeWord
             && match->end() == document.characterCount() - 1);
    if (settled) {
        m_view->select(match->start, match->length);
        moveFindDialogOffMatch(*match);
        return true;
    }
    if (loading && request.options.forward) {
        m_waiting = request;
        return false;
    }
    emit textNotFound(request.text);
    return false;
}

// More of the file is in, or all of it: a waiting search looks again, unless
// the user has moved on. A caret or selection that ended where the text did
// follows the text as it grows, and the search with it.
void ViewSearch::resume()
{
    if (!m_waiting)
        return;
    Request request = *m_waiting;
    m_waiting.reset();
    const qsizetype start = m_view->selectionStart();
    const qsizetype end = start + m_view->selectionLength();
    if (m_view->document() != request.document || start != request.start
        || (end != request.end && !request.endFollowsText))
        return;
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
