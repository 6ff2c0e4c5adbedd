#pragma once

#include "document/textsearch.h"

#include <QObject>

class FindDialog;
class TextView;

// The view's search: owns the view's one find dialog (created on first use,
// kept for the run) and runs each find-next over the text the view shows at
// that moment, from the view's selection.
class ViewSearch : public QObject
{
    Q_OBJECT

public:
    // A child of view; the dialog goes with it.
    explicit ViewSearch(TextView *view);

    // Opens the find dialog, seeded with text when it is not empty, or brings
    // it to the front when it is open.
    FindDialog *showFindDialog(const QString &text);
    // The dialog, or null before the first opening.
    FindDialog *findDialog() const { return m_dialog; }

    // One search step with the dialog's text and options. On a match the view
    // selects it (and so copies it), shows the caret at its end, and the
    // dialog moves off it; without one nothing changes and textNotFound is
    // raised. The keyboard focus stays where it was.
    bool findNextMatch();

signals:
    void textNotFound(const QString &findText);

private:
    void moveFindDialogOffMatch(const TextMatch &match);

    TextView *m_view;
    FindDialog *m_dialog = nullptr;
};
