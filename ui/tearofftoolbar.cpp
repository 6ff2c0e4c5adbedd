#include "ui/tearofftoolbar.h"

#include <QGuiApplication>
#include <QLayout>
#include <QMouseEvent>
#include <QRubberBand>
#include <QVBoxLayout>
#include <QWindow>

TearOffToolBar::TearOffToolBar(const QString &title, QWidget *parent) : QToolBar(title, parent)
{
    setMovable(false);
    setFloatable(false);
}

TearOffToolBar::~TearOffToolBar() = default;

bool TearOffToolBar::isFreeSpot(const QPoint &pos) const
{
    // Empty space and separators are free; buttons and the chooser are not.
    const QWidget *child = childAt(pos);
    return child == nullptr || child->inherits("QToolBarSeparator");
}

void TearOffToolBar::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || isFloating() || !isFreeSpot(event->position().toPoint())) {
        QToolBar::mousePressEvent(event);
        return;
    }
    m_pressOffset = event->position().toPoint();
    if (!m_outline)
        m_outline = std::make_unique<QRubberBand>(QRubberBand::Rectangle);
    m_outline->setGeometry(QRect(mapToGlobal(QPoint(0, 0)), size()));
    m_outline->show();
    event->accept();
}

void TearOffToolBar::mouseMoveEvent(QMouseEvent *event)
{
    if (m_outline && m_outline->isVisible()) {
        m_outline->move(event->globalPosition().toPoint() - m_pressOffset);
        event->accept();
        return;
    }
    QToolBar::mouseMoveEvent(event);
}

void TearOffToolBar::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_outline && m_outline->isVisible() && event->button() == Qt::LeftButton) {
        const QPoint topLeft = m_outline->geometry().topLeft();
        m_outline->hide();
        tearOff(topLeft);
        event->accept();
        return;
    }
    QToolBar::mouseReleaseEvent(event);
}

// Tells an X11 window manager that the window is a torn-off toolbar, which it
// neither minimises nor maximises: the Motif hints that Qt sets for the close
// box alone are not enough for all of them (openbox gives a utility window
// both buttons whatever the hints say). Qt's X11 plugin takes the type from
// this property when it creates the native window, so the window is created,
// marked and made again at its showing; other platforms ignore the property.
void TearOffToolBar::markAsToolbarWindow(QWidget *window)
{
    if (QGuiApplication::platformName() != u"xcb")
        return;
    window->winId();
    if (QWindow *handle = window->windowHandle()) {
        constexpr int toolbarType = 0x8; // the X11 plugin's Toolbar window type
        handle->setProperty("_q_xcb_wm_window_type", toolbarType);
        handle->destroy();
    }
}

void TearOffToolBar::tearOff(const QPoint &globalTopLeft)
{
    if (isFloating())
        return;
    // The tool window belongs to the toolbar's window, so it ends with it, and
    // stays above other windows as a palette does. A window takes no font from
    // its parent unless asked to: without that the chooser would turn from the
    // window's design font to the default face once floating.
    m_floatWindow = new QWidget;
    m_floatWindow->setAttribute(Qt::WA_WindowPropagation);
    m_floatWindow->setParent(window(), Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint
                                           | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    m_floatWindow->setWindowTitle(windowTitle());
    // A sizeable frame that opens at the toolbar's own size; narrower, the
    // toolbar offers the buttons that no longer fit behind its extension
    // button, and taller, it stays along the top.
    auto *layout = new QVBoxLayout(m_floatWindow);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(this);
    layout->addStretch();
    show();
    m_floatWindow->resize(m_floatWindow->sizeHint());
    m_floatWindow->move(globalTopLeft);
    markAsToolbarWindow(m_floatWindow);
    m_floatWindow->show();
}
