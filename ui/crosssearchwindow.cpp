/*
 * Searches the dictionaries' sections while the user types, and lists the hits. A change of text,
 * option or scope goes to queryEdited(), which stops the running search, empties the list and
 * starts a pause; startSearch() follows, and its results come back through takeHits(),
 * takeFailure() and searchFinished(). A hit names its section by its place in the search, and
 * m_searched turns that into an index in m_sections, so the two must stay in step while hits are
 * listed. Enter, a double click and F3 all end in showChosen(), which emits hitChosen() for the
 * owner to act on.
 */
#include "ui/crosssearchwindow.h"

#include "ui/searchhitdelegate.h"
#include "ui/searchhitlist.h"
#include "ui/searchsummary.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QRadioButton>
#include <QScreen>
#include <QShortcut>
#include <QVBoxLayout>

#include <algorithm>

CrossSearchWindow::CrossSearchWindow(QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_queryField(new QLineEdit(this))
    , m_matchCase(new QCheckBox(QStringLiteral("С учётом &регистра"), this))
    , m_wholeWord(new QCheckBox(QStringLiteral("&Слово целиком"), this))
    , m_lineStart(new QCheckBox(QStringLiteral("Только в &начале строки"), this))
    , m_allSections(new QRadioButton(QStringLiteral("Во &всех разделах"), this))
    , m_shownSectionOnly(new QRadioButton(QStringLiteral("В &этом разделе"), this))
    , m_list(new QListView(this))
    , m_summary(new QLabel(this))
    , m_hits(new SearchHitList(this))
    , m_search(new SectionSearch(this))
{
    setObjectName("crossSearchWindow");
    setWindowTitle(QStringLiteral("Поиск по словарям"));
    // The system's dialog font, as the find dialog has.
    setFont(QApplication::font("QDialog"));
    resize(480, 360);

    m_queryField->setObjectName("queryField");
    m_queryField->setAccessibleName(QStringLiteral("Поиск по словарям"));
    m_queryField->setClearButtonEnabled(true);
    m_matchCase->setObjectName("matchCaseBox");
    m_wholeWord->setObjectName("wholeWordBox");
    m_lineStart->setObjectName("lineStartBox");
    m_allSections->setObjectName("allSectionsButton");
    m_shownSectionOnly->setObjectName("shownSectionButton");
    // Checked before the toggled signals are connected, so building the window does not run
    // queryEdited().
    m_allSections->setChecked(true);
    auto *scope = new QButtonGroup(this);
    scope->addButton(m_allSections);
    scope->addButton(m_shownSectionOnly);

    m_list->setObjectName("hitList");
    m_list->setModel(m_hits);
    m_list->setItemDelegate(new SearchHitDelegate(m_list));
    // The view measures one row and takes the rest to be as high, so the delegate must give all
    // rows the same height.
    m_list->setUniformItemSizes(true);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setTextElideMode(Qt::ElideRight);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setAccessibleName(QStringLiteral("Совпадения"));
    m_summary->setObjectName("summaryLabel");
    m_summary->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto *options = new QHBoxLayout;
    options->addWidget(m_matchCase);
    options->addWidget(m_wholeWord);
    options->addWidget(m_lineStart);
    options->addStretch();
    auto *scopes = new QHBoxLayout;
    scopes->addWidget(m_allSections);
    scopes->addWidget(m_shownSectionOnly);
    scopes->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_queryField);
    layout->addLayout(options);
    layout->addLayout(scopes);
    layout->addWidget(m_list, 1);
    layout->addWidget(m_summary);

    m_pause.setSingleShot(true);
    m_pause.setInterval(typingPause);
    connect(&m_pause, &QTimer::timeout, this, &CrossSearchWindow::startSearch);
    connect(m_queryField, &QLineEdit::textChanged, this, &CrossSearchWindow::queryEdited);
    // Switching the scope toggles both radio buttons, so queryEdited() runs twice; the second run
    // just starts the pause again, and one search follows.
    for (QAbstractButton *option : std::initializer_list<QAbstractButton *>{
             m_matchCase, m_wholeWord, m_lineStart, m_allSections, m_shownSectionOnly})
        connect(option, &QAbstractButton::toggled, this, &CrossSearchWindow::queryEdited);

    connect(m_search, &SectionSearch::hitsFound, this, &CrossSearchWindow::takeHits);
    connect(m_search, &SectionSearch::sectionFailed, this, &CrossSearchWindow::takeFailure);
    connect(m_search, &SectionSearch::finished, this, &CrossSearchWindow::searchFinished);

    // Enter in the list (and a double click) shows the hit on the row.
    connect(m_list, &QAbstractItemView::activated, this, [this](const QModelIndex &index) {
        chooseRow(index.row());
        showChosen();
    });
    // The selection model comes with setModel(), so this connection must be made after it, and
    // another setModel() would lose it.
    connect(m_list->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &CrossSearchWindow::updateSummary);
    // The field keeps the focus while eventFilter() hands its arrow and Enter keys to the list.
    m_queryField->installEventFilter(this);

    auto *next = new QShortcut(QKeySequence(Qt::Key_F3), this);
    connect(next, &QShortcut::activated, this, [this] { step(1); });
    auto *previous = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F3), this);
    connect(previous, &QShortcut::activated, this, [this] { step(-1); });

    setFocusProxy(m_queryField);
    updateSummary();
}

CrossSearchWindow::~CrossSearchWindow() = default;

// Only stores the list: the next startSearch() reads it, and no search is started here.
void CrossSearchWindow::setSections(const QList<SearchSection> &sections)
{
    m_sections = sections;
}

// The function is called at the start of a search in the shown section, so it must stay callable
// as long as this window lives. With none set, such a search covers no section.
void CrossSearchWindow::setShownSection(std::function<int()> shownSection)
{
    m_shownSection = std::move(shownSection);
}

// Hits depend on the shown section only in that scope, and an empty field has none to renew;
// otherwise the list stays as it is.
void CrossSearchWindow::shownSectionChanged()
{
    if (m_shownSectionOnly->isChecked() && !m_queryField->text().isEmpty())
        queryEdited();
}

void CrossSearchWindow::showAndFocus()
{
    // Placed at the first showing only, so that a window the user has moved stays where it was
    // put.
    if (!m_placed) {
        m_placed = true;
        placeBesideParent();
    }
    show();
    raise();
    activateWindow();
    m_queryField->setFocus(Qt::ShortcutFocusReason);
    m_queryField->selectAll();
}

void CrossSearchWindow::placeBesideParent()
{
    // Beside the main window: to its right, to its left or below it, where
    // it hides the least of it (nothing, where the screen has the room).
    const QWidget *main = parentWidget() ? parentWidget()->window() : nullptr;
    const QScreen *screen = main ? main->screen() : nullptr;
    if (!main || !screen)
        return;
    const QRect free = screen->availableGeometry();
    const QRect beside = main->frameGeometry();
    // The frame is not known before the first showing: about a title bar's.
    const QSize outer = size() + QSize(8, 32);
    // Since right() is left + width - 1, one is added: on a screen from 0 to 1919, a window 488
    // wide starts at 1432 at most. The max() serves a window larger than the screen, which then
    // starts at the screen's edge; std::clamp needs its upper bound not below its lower.
    const auto onScreen = [&](QPoint place) {
        return QPoint(std::clamp(place.x(), free.left(), std::max(free.left(), free.right() + 1 - outer.width())),
                      std::clamp(place.y(), free.top(), std::max(free.top(), free.bottom() + 1 - outer.height())));
    };
    const QPoint places[] = {
        onScreen({beside.right() + 1, beside.top()}),
        onScreen({beside.left() - outer.width(), beside.top()}),
        onScreen({beside.left(), beside.bottom() + 1}),
    };
    // The measure is the area of the main window that would be covered; rectangles that do not
    // meet give 0.
    const auto hidden = [&](QPoint place) {
        const QRect covered = QRect(place, outer).intersected(beside);
        return qint64(covered.width()) * covered.height();
    };
    // On a tie min_element() takes the earlier place, so right is preferred to left, and left to
    // below.
    move(*std::min_element(std::begin(places), std::end(places),
                           [&](QPoint a, QPoint b) { return hidden(a) < hidden(b); }));
}

void CrossSearchWindow::setStayOnTop(bool onTop)
{
    if (bool(windowFlags() & Qt::WindowStaysOnTopHint) == onTop)
        return;
    // Changing the flag re-creates the native window, which hides it.
    const bool shown = isVisible();
    // Read before the flag changes, so the window can come back at the same place. Hiding and
    // showing also pass through hideEvent() and showEvent(), which clear the highlight and send it
    // again.
    const QRect place = geometry();
    setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
    if (shown) {
        setGeometry(place);
        show();
    }
}

SearchQuery CrossSearchWindow::query() const
{
    SearchQuery query;
    query.text = m_queryField->text();
    query.caseSensitive = m_matchCase->isChecked();
    query.wholeWord = m_wholeWord->isChecked();
    query.lineStart = m_lineStart->isChecked();
    return query;
}

void CrossSearchWindow::queryEdited()
{
    // The search before stops at once; the next starts once the typing pauses.
    m_search->stop();
    m_searching = false;
    m_complete = false;
    // An Enter still waiting for its first hit belonged to the old query and is dropped with it.
    m_showFirstWhenFound = false;
    m_hits->clear();
    // While the window is hidden nothing is highlighted; showEvent() sends the query when it
    // appears.
    if (isVisible())
        emit highlightChanged(query());
    if (m_queryField->text().isEmpty()) {
        m_pause.stop();
    } else {
        // Starting a running timer begins it anew, so the pause is counted from the last change.
        m_pause.start();
    }
    updateSummary();
}

// Called by the pause's timeout, or by showChosenOrFirst() when Enter cuts the pause short. With
// only section 3 in scope, m_searched is {3}: its hits come back as section 0, and showChosen()
// turns that into 3 again.
void CrossSearchWindow::startSearch()
{
    m_searched.clear();
    QList<SearchSection> sections;
    if (m_shownSectionOnly->isChecked()) {
        // With no function or an index out of range, m_searched stays empty and the search ends
        // below with nothing found.
        const int shown = m_shownSection ? m_shownSection() : -1;
        if (shown >= 0 && shown < m_sections.size())
            m_searched.append(shown);
    } else {
        for (int i = 0; i < m_sections.size(); ++i)
            m_searched.append(i);
    }
    QStringList names;
    // Sections and names are filled in one pass, in the order of m_searched, so one index fits all
    // three.
    for (int section : std::as_const(m_searched)) {
        sections.append(m_sections.at(section));
        names.append(m_sections.at(section).name);
    }
    m_hits->clear();
    m_hits->setSectionNames(names);
    if (sections.isEmpty()) {
        // There is nothing to wait for, so the summary must report a finished search instead of
        // one under way.
        m_complete = true;
        updateSummary();
        return;
    }
    // Set before start(), so that a finished() emitted from within it would not be overwritten.
    m_searching = true;
    m_search->setHitLimit(m_hits->listLimit());
    m_search->start(sections, query());
    updateSummary();
}

void CrossSearchWindow::takeHits(const QList<SearchHit> &hits)
{
    // Only the batch that fills an empty list scrolls to the top; later ones leave the user's
    // place alone.
    const bool firstRows = m_hits->rowCount() == 0;
    m_hits->addHits(hits);
    if (firstRows && m_hits->rowCount() > 0)
        m_list->scrollToTop();
    if (m_showFirstWhenFound && m_hits->hitRowFrom(-1, 1) >= 0) {
        // Cleared at the first hit, so that later batches do not take the choice away from the
        // user.
        m_showFirstWhenFound = false;
        chooseRow(m_hits->hitRowFrom(-1, 1));
        showChosen();
    }
    updateSummary();
}

// A failure only adds to the list; the search counts as running until searchFinished().
void CrossSearchWindow::takeFailure(int section, const QString &message)
{
    m_hits->addFailure(section, message);
}

void CrossSearchWindow::searchFinished(qsizetype hitCount, int sectionsWithHits)
{
    m_hits->finish(hitCount, sectionsWithHits);
    m_searching = false;
    // If no hit came, the waiting Enter lapses here and cannot make a later search jump to its
    // first hit.
    m_showFirstWhenFound = false;
    m_complete = true;
    updateSummary();
}

// A negative row means that hitRowFrom() found no hit, and the choice stays. Otherwise the change
// of current row also renews the summary, through currentChanged.
void CrossSearchWindow::chooseRow(int row)
{
    if (row < 0)
        return;
    const QModelIndex index = m_hits->index(row);
    m_list->setCurrentIndex(index);
    m_list->scrollTo(index);
}

void CrossSearchWindow::showChosen()
{
    const SearchHit *hit = m_hits->hitAt(m_list->currentIndex().row());
    // Rows without a hit are passed over, and the section is checked because it indexes
    // m_searched.
    if (!hit || hit->section < 0 || hit->section >= m_searched.size())
        return;
    emit hitChosen(m_searched.at(hit->section), hit->position, hit->length);
}

// Tries the chosen hit, then the first one listed, then waits for the first to be found.
void CrossSearchWindow::showChosenOrFirst()
{
    if (m_hits->hitAt(m_list->currentIndex().row())) {
        showChosen();
        return;
    }
    const int first = m_hits->hitRowFrom(-1, 1);
    if (first >= 0) {
        chooseRow(first);
        showChosen();
        return;
    }
    // Typed and Enter at once: the search starts now, and its first hit is
    // shown as soon as it is found.
    if (isSearching()) {
        m_showFirstWhenFound = true;
        if (m_pause.isActive()) {
            // The timer is stopped before the search is started by hand, or its timeout would
            // start the same search again.
            m_pause.stop();
            startSearch();
        }
    }
}

// F3 passes 1 and Shift+F3 passes -1. Where hitRowFrom() gives no row, nothing is chosen or shown.
void CrossSearchWindow::step(int direction)
{
    const int row = m_hits->hitRowFrom(m_list->currentIndex().row(), direction);
    if (row < 0)
        return;
    chooseRow(row);
    showChosen();
}

QString CrossSearchWindow::summary() const
{
    return m_summary->text();
}

// The order of the cases matters: a chosen hit shows its number even while the search runs. With
// none chosen, no hits yet reads as searching, which covers the typing pause too; hits so far get
// an ellipsis, and the final count goes without it.
void CrossSearchWindow::updateSummary()
{
    const qsizetype number = m_hits->hitNumber(m_list->currentIndex().row());
    QString text;
    if (m_queryField->text().isEmpty())
        text.clear();
    else if (number > 0)
        text = SearchSummary::chosen(number, m_hits->hitCount());
    else if (m_hits->hitCount() == 0 && !m_complete)
        text = SearchSummary::searching();
    else if (!m_complete)
        text = SearchSummary::found(m_hits->hitCount(), m_hits->sectionsWithHits()) + u'…';
    else
        text = SearchSummary::found(m_hits->hitCount(), m_hits->sectionsWithHits());
    m_summary->setText(text);
}

bool CrossSearchWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_queryField && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        switch (key->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            // The keypad's arrows carry KeypadModifier and are let through; with Shift, Ctrl or
            // Alt the key stays with the field, for instance to select text.
            if (key->modifiers() & ~Qt::KeypadModifier)
                break;
            // The list moves its own current row, though the focus stays in the field. With rows
            // but none chosen, all four keys choose the first hit.
            if (m_list->currentIndex().isValid() || m_hits->rowCount() == 0) {
                QApplication::sendEvent(m_list, event);
            } else {
                // From none chosen, Down comes to the first hit.
                chooseRow(m_hits->hitRowFrom(-1, 1));
            }
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            showChosenOrFirst();
            return true;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Keys that the focused child leaves unused arrive here, so Esc closes the window from the field
// as well; Esc with a modifier is passed on.
void CrossSearchWindow::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && !event->modifiers()) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void CrossSearchWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    emit highlightChanged(query());
}

// An empty query tells the receiver to drop the highlight; the field's text and the hits stay for
// the next showing.
void CrossSearchWindow::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    emit highlightChanged({});
}
