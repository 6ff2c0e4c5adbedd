#pragma once

#include <QPoint>
#include <QToolBar>

#include <memory>

class QRubberBand;

// A toolbar that can be torn off its window: a left press on a free part of it
// (no button, no chooser) starts moving it at once, an outline follows the
// mouse, and the release floats it in a small tool window captioned with the
// toolbar's title. The window it left takes no docking, so it stays floating;
// closing the tool window hides it, and the toolbar with it, for the run.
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

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    bool isFreeSpot(const QPoint &pos) const;
    static void markAsToolbarWindow(QWidget *window);

    // A window of its own, drawn over any other: no parent owns it.
    std::unique_ptr<QRubberBand> m_outline;
    QPoint m_pressOffset; // from the toolbar's top-left to the press point
    QWidget *m_floatWindow = nullptr;
};
