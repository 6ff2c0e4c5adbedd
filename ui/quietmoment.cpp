#include "ui/quietmoment.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

QuietMoment::QuietMoment(QObject *parent) : QObject(parent)
{
    m_sinceInput.start();
    m_check.setSingleShot(true);
    connect(&m_check, &QTimer::timeout, this, &QuietMoment::runWhenQuiet);
    qApp->installEventFilter(this);
}

QuietMoment::~QuietMoment()
{
    qApp->removeEventFilter(this);
}

void QuietMoment::whenQuiet(std::function<void()> task)
{
    m_tasks.push_back(std::move(task));
    if (!m_running)
        runWhenQuiet();
}

// Every key and mouse event of the application is input, wherever it goes
// (a key passes up from the focus widget through its parents: each counts
// again, which changes nothing).
bool QuietMoment::eventFilter(QObject *watched, QEvent *event)
{
    Q_UNUSED(watched);
    switch (event->type()) {
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        m_sinceInput.start();
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
        m_buttonsHeld = static_cast<QMouseEvent *>(event)->buttons() != Qt::NoButton;
        m_sinceInput.start();
        break;
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
        m_sinceInput.start();
        break;
    case QEvent::ApplicationStateChange:
        // A button released over another program never reaches this one.
        m_buttonsHeld = false;
        break;
    default:
        break;
    }
    return false;
}

// Runs the first task if the moment is quiet, else looks again when it may be.
void QuietMoment::runWhenQuiet()
{
    if (m_tasks.empty() || m_running)
        return;
    const qint64 quietFor = m_sinceInput.elapsed();
    const bool busy = m_buttonsHeld || QApplication::activePopupWidget()
        || QApplication::activeModalWidget();
    if (busy || quietFor < quietMs) {
        m_check.start(int(std::max<qint64>(quietMs - quietFor, 100)));
        return;
    }
    const std::function<void()> task = std::move(m_tasks.front());
    m_tasks.pop_front();
    m_running = true; // a task may run a modal box, and the event loop with it
    task();
    m_running = false;
    m_sinceInput.start(); // closing the box was input too
    if (!m_tasks.empty())
        m_check.start(quietMs);
}
