#pragma once

#include "linelist.h"

#include <QWidget>

class QAction;
class QComboBox;
class QFrame;
class QSessionManager;
class QToolButton;
class TearOffToolBar;
class TextView;
class TForm2;
class TDB;
class FontDialog;

// The main window Form1: the bevel, the toolbar with the section chooser, the
// read-only view filling the rest, and three hidden line lists (l2 section
// names, l3 section files, l5 the lines of font.dat). It wires gestures to the
// core and shows results; parsing, decoding and lookup live elsewhere.
class TForm1 : public QWidget
{
    Q_OBJECT

public:
    explicit TForm1(QWidget *parent = nullptr);
    ~TForm1() override;

    // The windows the toolbar buttons show; created after this one.
    void setAboutWindow(TForm2 *form2) { m_form2 = form2; }
    void setAddDictionaryDialog(TDB *db) { m_db = db; }

    TextView *memo1 = nullptr;
    QComboBox *c1 = nullptr;
    TearOffToolBar *ToolBar2 = nullptr;
    QFrame *Bevel1 = nullptr;
    QToolButton *ToolButton2 = nullptr; // search
    QToolButton *about1 = nullptr;
    QToolButton *ToolButton1 = nullptr; // help
    QToolButton *ToolButton3 = nullptr; // exit
    QToolButton *st1 = nullptr;         // stay on top
    QToolButton *ToolButton4 = nullptr; // font
    QToolButton *ToolButton5 = nullptr; // add a dictionary
    QAction *EditCopy1 = nullptr;

    LineList l2; // section names
    LineList l3; // section files
    LineList l5; // font.dat

    // The closing query: writes font.dat from the view's font. False when that
    // failed (already shown in the error box): the window then stays open.
    bool FormCloseQuery();

public slots:
    void c1Change();
    void ToolButton1Click();
    void ToolButton3Click();
    void ToolButton4Click();
    void ToolButton5Click();
    void about1Click();
    void st1Click();
    void memo1SelectionChange();

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void buildToolBar();
    QToolButton *addButton(const QString &hint, const QString &icon);
    void FormCreate();
    void commitData(QSessionManager &manager);
    int logicalDpi() const;
    void keepMinimumOuterWidth();

    TForm2 *m_form2 = nullptr;
    TDB *m_db = nullptr;
    FontDialog *m_fontDialog = nullptr;
    int m_failedCloses = 0; // closes refused in a row because font.dat could not be written
    bool m_placed = false;
};
