#include "ui/tearofftoolbar.h"

#include <QActionEvent>
#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QProxyStyle>
#include <QRubberBand>
#include <QStyleFactory>
#include <QStyleOptionToolButton>
#include <QToolButton>

namespace {

// The application's style, with a frame in the highlight colour around a tool
// button that has the keyboard's focus: Fusion only tints a flat button then,
// which is hard to see at a glance.
class FocusFrameStyle : public QProxyStyle
{
public:
    using QProxyStyle::QProxyStyle;

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option,
                            QPainter *painter, const QWidget *widget) const override
    {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        if (control != CC_ToolButton || !(option->state & State_HasFocus)
            || !(option->state & State_KeyboardFocusChange))
            return;
        painter->save();
        painter->setPen(QPen(option->palette.color(QPalette::Highlight), 1));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
        painter->restore();
    }
};

} // namespace
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>

TearOffToolBar::TearOffToolBar(const QString &title, QWidget *parent) : QToolBar(title, parent)
{
    setMovable(false);
    setFloatable(false);
    // A style of the application's kind of its own, which the proxy owns.
    m_buttonStyle = new FocusFrameStyle(QStyleFactory::create(QApplication::style()->name()));
    m_buttonStyle->setParent(this);
    // The extension button is made with the toolbar; Qt gives it no name.
    if (auto *extension = findChild<QToolButton *>(QStringLiteral("qt_toolbar_ext_button"))) {
        extension->setAccessibleName(QStringLiteral("Остальные кнопки"));
        extension->setToolTip(QStringLiteral("Остальные кнопки"));
        takeKeyboard(extension);
    }
}

TearOffToolBar::~TearOffToolBar() = default;

void TearOffToolBar::takeKeyboard(QWidget *control)
{
    // Qt's toolbar keeps its buttons out of the focus order.
    if (qobject_cast<QToolButton *>(control)) {
        control->setFocusPolicy(Qt::TabFocus);
        control->setStyle(m_buttonStyle);
        control->installEventFilter(this);
    }
}

void TearOffToolBar::actionEvent(QActionEvent *event)
{
    QToolBar::actionEvent(event);
    if (event->type() == QEvent::ActionAdded)
        if (QWidget *control = widgetForAction(event->action()))
            takeKeyboard(control);
}

QList<QWidget *> TearOffToolBar::keyboardControls() const
{
    QList<QWidget *> controls;
    const auto reachable = [](QWidget *control) {
        return control && control->isVisible() && control->isEnabled()
            && (control->focusPolicy() & Qt::TabFocus);
    };
    const QList<QAction *> all = actions();
    for (QAction *action : all) {
        QWidget *control = widgetForAction(action);
        if (reachable(control))
            controls.append(control);
    }
    auto *extension = findChild<QToolButton *>(QStringLiteral("qt_toolbar_ext_button"));
    if (reachable(extension))
        controls.append(extension);
    return controls;
}

bool TearOffToolBar::focusNextPrevChild(bool next)
{
    const QList<QWidget *> controls = keyboardControls();
    QWidget *focus = QApplication::focusWidget();
    qsizetype at = -1;
    for (qsizetype i = 0; i < controls.size(); ++i)
        if (controls[i] == focus || controls[i]->isAncestorOf(focus))
            at = i;
    if (controls.isEmpty() || at < 0)
        return QToolBar::focusNextPrevChild(next);
    const qsizetype count = controls.size();
    QWidget *target = controls[(at + (next ? 1 : count - 1)) % count];
    target->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

bool TearOffToolBar::eventFilter(QObject *watched, QEvent *event)
{
    // Space presses a focused button already; Enter does the same.
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        auto *button = qobject_cast<QToolButton *>(watched);
        const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
        if (button && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            && modifiers == Qt::NoModifier && !key->isAutoRepeat()) {
            button->click();
            return true;
        }
    }
    return QToolBar::eventFilter(watched, event);
}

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
    placeRoomAction();
    show();
    m_floatWindow->resize(m_floatWindow->sizeHint());
    m_floatWindow->move(globalTopLeft);
    markAsToolbarWindow(m_floatWindow);
    m_floatWindow->show();
    emit tornOff();
}

void TearOffToolBar::showOnlyWithRoom(QAction *action, int freeEnd)
{
    m_roomAction = action;
    m_freeEnd = freeEnd;
    placeRoomAction();
}

void TearOffToolBar::resizeEvent(QResizeEvent *event)
{
    QToolBar::resizeEvent(event);
    placeRoomAction();
}

void TearOffToolBar::placeRoomAction()
{
    if (!m_roomAction)
        return;
    if (isFloating()) {
        m_roomAction->setVisible(true);
        return;
    }
    // The buttons and the chooser have fixed widths and no spacing between them.
    const QMargins margins = layout()->contentsMargins();
    int needed = margins.left() + margins.right() + m_freeEnd;
    for (QAction *action : actions()) {
        if (QWidget *widget = widgetForAction(action))
            needed += std::max(widget->minimumWidth(), widget->sizeHint().width());
        if (action == m_roomAction)
            break;
    }
    const bool room = width() >= needed;
    if (m_roomAction->isVisible() != room)
        m_roomAction->setVisible(room);
}
