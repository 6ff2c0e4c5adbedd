#pragma once

#include <QColor>
#include <QDialog>
#include <QFont>

class QComboBox;
class QFontDialog;
class QListView;
class QPushButton;

// The main window's font dialog. It keeps a font of its own, which starts as
// "MS Sans Serif", height -11 (pixel size 11), no style, automatic colour, and is
// never taken from the view: each opening shows that font, and only the dialog's
// own buttons change it. Apply takes the face, height, style and colour chosen
// so far and leaves the dialog open; OK takes them and closes with acceptance;
// Cancel and the close box keep whatever Apply gave.
//
// The chooser is Qt's own font dialog embedded without its buttons (the effects,
// strike-out and underline, are its own), with a colour list and the buttons
// "OK", "Отмена" and "Применить" below it. A family picked or typed in it
// comes with its regular style until the user picks another; each opening
// shows the face the dialog's font is really drawn with.
class FontDialog : public QDialog
{
    Q_OBJECT

public:
    // ppi converts between the chooser's points and the font's pixel height;
    // 0 takes the screen's logical pixels per inch.
    explicit FontDialog(QWidget *parent = nullptr, int ppi = 0);

    // Name, pixel size and style (bold, italic, underline, strike-out).
    QFont dialogFont() const { return m_font; }
    // An invalid colour stands for the automatic (window-text) colour.
    QColor dialogColor() const { return m_color; }

    // Opens the dialog modally from its own font, centred horizontally on the
    // parent's screen a third of the way down. True when closed with OK.
    bool run();

private:
    void showOwnFont();
    void takeChoice();
    void selectRegularStyle();
    void selectNearestStyle(int weight, bool italic);
    void placeOnScreen();

    int m_ppi;
    QFont m_font;
    QColor m_color;
    QFontDialog *m_chooser;
    QListView *m_familyList = nullptr;
    QListView *m_styleList = nullptr;
    bool m_showingOwnFont = false;
    QComboBox *m_colors;
    QPushButton *m_ok;
    QPushButton *m_cancel;
    QPushButton *m_apply;
};
