#pragma once

#include "catalogue/catalogue.h"
#include "search/sectionsearch.h"
#include "settings/fontsettings.h"

#include <QDateTime>
#include <QPointer>
#include <QTextDocument>
#include <QWidget>

class AboutWindow;
class AddDictionaryDialog;
class CrossSearchWindow;
class FontDialog;
class QAction;
class QComboBox;
class QFrame;
class QSessionManager;
class SectionChooser;
class TearOffToolBar;
class TextView;
class ViewSearch;

// The main window: the bevel, the toolbar with the section chooser, and the
// read-only view filling the rest. It wires gestures to the core and shows
// results; parsing, decoding and lookup live elsewhere.
class MainWindow : public QWidget
{
    Q_OBJECT

public:
    // Reads the catalogue itself (Catalogue::readAtStart()).
    explicit MainWindow(QWidget *parent = nullptr);
    // Takes the catalogue that start-up read once for every window.
    explicit MainWindow(const Catalogue &catalogue, QWidget *parent = nullptr);
    ~MainWindow() override;

    // The windows the toolbar buttons show; created after this one.
    void setAboutWindow(AboutWindow *window) { m_aboutWindow = window; }
    void setAddDictionaryDialog(AddDictionaryDialog *dialog) { m_addDictionaryDialog = dialog; }

    // What tests and the other windows drive directly; the toolbar's buttons
    // are found by their object names ("findButton", "aboutButton", ...).
    TextView *view() const { return m_view; }
    QComboBox *sectionChooser() const;
    TearOffToolBar *toolBar() const { return m_toolBar; }
    const Catalogue &catalogue() const { return m_catalogue; }

    // The closing query: writes font.dat from the view's font. False when that
    // failed (already shown in the error box): the window then stays open.
    bool saveFontSettings();

public slots:
    // Opens the view's find dialog, seeded with the view's selection.
    void showFindDialog();
    void showChosenSection();
    void showHelp();
    // Opens the search through every section, or brings it to the front.
    void showCrossSearch();
    void showAbout();
    void chooseFont();
    void addDictionary();
    void setStayOnTop(bool onTop);
    // Ctrl+Tab, Ctrl+Shift+Tab (and F6, Shift+F6): from the view to the
    // toolbar's chooser, from the toolbar back to the view. Tab stays the
    // view's own; on the toolbar it steps through the controls.
    void switchFocus();
    // Shows a hit of the search through every section: the section picked
    // as the chooser picks its name, the match selected and in view.
    void showSearchHit(int section, qsizetype position, qsizetype length);

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildToolBar();
    // Adds a picture-only button ("NAMEButton") made from an action ("NAMEAction")
    // that holds its hint, its picture (":/icons/PICTURE.svg") and what a press does.
    template <typename Slot>
    QAction *addToolBarAction(const QString &name, const QString &hint, const QString &picture, Slot slot);
    void buildFocusKeys();
    void focusToolBar();
    void focusView();
    void loadStartupFiles(const Catalogue &catalogue);
    void commitData(QSessionManager &manager);
    int logicalDpi() const;
    void keepMinimumOuterWidth();
    void centreOnDesktop(QSize outerSize);
    // The position among m_searchSections of the section on view, or -1.
    int shownSearchSection() const;

    QFrame *m_bevel = nullptr;
    TearOffToolBar *m_toolBar = nullptr;
    SectionChooser *m_sectionChooser = nullptr;
    TextView *m_view = nullptr;
    ViewSearch *m_search = nullptr;
    QAction *m_copyAction = nullptr;
    QAction *m_switchFocusAction = nullptr;

    Catalogue m_catalogue;
    FontFile m_fontFile;

    AboutWindow *m_aboutWindow = nullptr;
    AddDictionaryDialog *m_addDictionaryDialog = nullptr;
    FontDialog *m_fontDialog = nullptr;
    CrossSearchWindow *m_crossSearch = nullptr;
    QList<SearchSection> m_searchSections;
    // What the chooser's last lookup put on view (the document while it is
    // still the view's).
    struct Chosen
    {
        QString name;
        QByteArray path;
        QPointer<const QTextDocument> document;
        // The file as it was when the view read it.
        qint64 size = -1;
        QDateTime modified;
    } m_chosen;
    int m_failedCloses = 0; // closes refused in a row because font.dat could not be written
    bool m_centredOnFrame = false; // once the real frame was known
};
