#pragma once

#include "search/sectionsearch.h"

#include <QTimer>
#include <QWidget>

#include <functional>

class QAbstractButton;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListView;
class QRadioButton;
class SearchHitList;

// The window "Поиск по словарям": a search through every section at once, as
// the user types. It is modeless and thin: the search runs in SectionSearch,
// the rows and their words come from SearchHitList and SearchSummary, and a
// chosen hit goes to the main window through hitChosen().
//
// Each change of the query or of an option starts a new search after a short
// pause that gathers keystrokes; the one before stops at once. Up and Down in
// the query field move through the list; Enter there or in the list, and a
// double click, show the chosen hit (the first one when none is chosen); F3
// and Shift+F3 show the next and the previous hit, across sections. Esc
// closes the window.
class CrossSearchWindow : public QWidget
{
    Q_OBJECT

public:
    // The pause between a keystroke and the search it starts.
    static constexpr int typingPause = 120;

    explicit CrossSearchWindow(QWidget *parent = nullptr);
    ~CrossSearchWindow() override;

    // The sections searched "Во всех разделах", in catalogue order.
    void setSections(const QList<SearchSection> &sections);
    // Tells which of those the view shows now (-1: none), for "В этом разделе";
    // asked at every search.
    void setShownSection(std::function<int()> shownSection);
    // The view shows another text: a search of the shown section starts again.
    void shownSectionChanged();

    // Opens the window, or brings it to the front, with the focus in the
    // query field and its text selected.
    void showAndFocus();

    // Kept above other windows, as the main window is while it stays on top.
    void setStayOnTop(bool onTop);

    // What the options and the field ask for now.
    SearchQuery query() const;
    // A search is under way (a pause before one counts).
    bool isSearching() const { return m_searching || m_pause.isActive(); }
    const SearchHitList *hits() const { return m_hits; }
    QString summary() const;

signals:
    // Show the hit: section (a position in setSections()' list), and the
    // match's start and length in that section's one text.
    void hitChosen(int section, qsizetype position, qsizetype length);
    // The query to mark in the view: the window's while it is shown, one with
    // no text once it is closed.
    void highlightChanged(const SearchQuery &query);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void queryEdited();
    void startSearch();
    void takeHits(const QList<SearchHit> &hits);
    void takeFailure(int section, const QString &message);
    void searchFinished(qsizetype hitCount, int sectionsWithHits);
    void chooseRow(int row);
    void showChosen();
    void showChosenOrFirst();
    void step(int direction);
    void updateSummary();
    void placeBesideParent();

    QLineEdit *m_queryField = nullptr;
    QCheckBox *m_matchCase = nullptr;
    QCheckBox *m_wholeWord = nullptr;
    QCheckBox *m_lineStart = nullptr;
    QRadioButton *m_allSections = nullptr;
    QRadioButton *m_shownSectionOnly = nullptr;
    QListView *m_list = nullptr;
    QLabel *m_summary = nullptr;
    SearchHitList *m_hits = nullptr;
    SectionSearch *m_search = nullptr;

    QList<SearchSection> m_sections;
    std::function<int()> m_shownSection;
    // The sections of the search under way, as positions in m_sections.
    QList<int> m_searched;
    QTimer m_pause;
    bool m_searching = false;
    // The last search found every hit (finished() came).
    bool m_complete = false;
    // Enter came before the first hit: show it once it is found.
    bool m_showFirstWhenFound = false;
    bool m_placed = false;
};
