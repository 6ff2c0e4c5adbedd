#include "ui/viewsearch.h"

#include "ui/finddialog.h"
#include "ui/textview.h"

#include <QGuiApplication>
#include <QScreen>

ViewSearch::ViewSearch(TextView *view) : QObject(view), m_view(view)
{
    setObjectName("viewSearch");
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
    if (!m_dialog)
        return false;
    const auto match = TextSearch::findNext(*m_view->document(), m_dialog->findText(),
                                            m_view->selectionStart(), m_view->selectionLength(),
                                            m_dialog->options());
    if (!match) {
        emit textNotFound(m_dialog->findText());
        return false;
    }
    m_view->select(match->start, match->length);
    moveFindDialogOffMatch(*match);
    return true;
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
