#pragma once

#include <QPoint>
#include <QPointer>
#include <QToolBar>

#include <memory>

class QRubberBand;
class QStyle;

// A toolbar that can be torn off its window: a left press on a free part of it
// (no button, no chooser) starts moving it at once, an outline follows the
// mouse, and the release floats it in a small tool window captioned with the
// toolbar's title. The window it left takes no docking, so it stays floating;
// closing the tool window hides it, and the toolbar with it, for the run.
//
// Its controls take the keyboard: every button (one added later too) and the
// extension button that offers the ones a narrow toolbar cannot show take the
// focus by Tab, Space or Enter presses the one that has it, and Tab and
// Shift+Tab step through the shown controls in the toolbar's order, from the
// last back to the first and the other way round.
class TearOffToolBar : public QToolBar
{
    Q_OBJECT

public:
    explicit TearOffToolBar(const QString &title, QWidget *parent = nullptr);
    ~TearOffToolBar() override;

    bool isFloating() const { return m_floatWindow != nullptr; }
    // The tool window once torn off, else null.
    QWidget *floatWindow() const { return m_floatWindow; }

    // Floats the toolbar with its top-left corner at the given screen point.
    void tearOff(const QPoint &globalTopLeft);

    // The controls that the keyboard reaches now, in the toolbar's order:
    // the shown buttons and widgets, then the extension button when shown.
    QList<QWidget *> keyboardControls() const;

    // Shows the button of action, the last one, only while the toolbar in its
    // window has room for it with a free end of freeEnd pixels to spare behind
    // it, so that a narrow window keeps its other buttons where they are and
    // its free end to tear the toolbar off by; floating, it is always shown.
    void showOnlyWithRoom(QAction *action, int freeEnd);

signals:
    // The toolbar now floats in floatWindow().
    void tornOff();

protected:
    void actionEvent(QActionEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeRoomAction();
    bool isFreeSpot(const QPoint &pos) const;
    static void markAsToolbarWindow(QWidget *window);
    void takeKeyboard(QWidget *control);

    // A window of its own, drawn over any other: no parent owns it.
    std::unique_ptr<QRubberBand> m_outline;
    QPoint m_pressOffset; // from the toolbar's top-left to the press point
    QWidget *m_floatWindow = nullptr;
    // Draws the focus frame of the buttons.
    QStyle *m_buttonStyle = nullptr;
    // The button shown only where there is room (showOnlyWithRoom()).
    // Guarded: the action may end before the toolbar, or with it.
    QPointer<QAction> m_roomAction;
    int m_freeEnd = 0;
};
