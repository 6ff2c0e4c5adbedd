#pragma once

#include "document/textsearch.h"

#include <QDialog>
#include <QPoint>

#include <optional>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

// Where the find dialog goes; screen pixels, pure functions.
namespace FindDialogPlacement {

// Keeps the dialog from hiding a match. matchStart is the top-left corner of
// the match's first character, afterMatch that of the character just after
// it. When either point (the second taken 20 pixels lower) lies inside the
// dialog's rectangle, the dialog moves up so that its bottom edge is 20 pixels
// above the match when there is room (matchStart.y > height + 20), else down to
// 40 pixels below the match's top when it then still starts within the primary
// screen's height; otherwise, and when neither point is covered, it stays
// (nullopt). The horizontal position never changes.
std::optional<QPoint> offMatch(const QRect &dialog, QPoint matchStart, QPoint afterMatch,
                               int primaryScreenHeight);

} // namespace FindDialogPlacement

// The view's find dialog: modeless, created once and kept for the run. It
// holds the search text (at most 255 characters), the options (direction,
// whole word, match case) and the place where it was last closed. Find Next
// (the default button, or Enter) takes the field and the controls and asks for
// one search step; Cancel, Esc and the close box keep the text and options and
// remember the window's top-left corner for the next opening.
class FindDialog : public QDialog
{
    Q_OBJECT

public:
    static constexpr qsizetype maxTextLength = 255;

    explicit FindDialog(QWidget *parent);

    // Seeds the search text with seed (cut to 255 characters) when seed is not
    // empty, then opens the window, or only brings it to the front when it is
    // open already; an open window's field keeps what it shows.
    void showWithText(const QString &seed);

    QString findText() const { return m_findText; }
    FindOptions options() const { return m_options; }
    // The top-left corner where the window reopens; none before the first close.
    std::optional<QPoint> rememberedPosition() const { return m_remembered; }

    // Moves the open window (not resized, raised or activated) and remembers the place.
    void moveTo(QPoint topLeft);

signals:
    // Find Next was pressed: findText() and options() hold the request.
    void findNextRequested();

public slots:
    void reject() override;

protected:
    bool event(QEvent *event) override;

private:
    void requestFindNext();
    void takeOptions();
    void showState();
    void place();

    // Opened centred before the window manager had framed the window: centre
    // it again by its outer size once the frame is known. Declared before the
    // child widgets: creating them sends events that event() already reads.
    bool m_centreWhenFramed = false;

    QLineEdit *m_field;
    QRadioButton *m_up;
    QRadioButton *m_down;
    QCheckBox *m_wholeWord;
    QCheckBox *m_matchCase;
    QPushButton *m_findNext;
    QPushButton *m_cancel;

    QString m_findText;
    FindOptions m_options;
    std::optional<QPoint> m_remembered;
};
