#include "ui/notfoundwarning.h"

#include "common/messages.h"
#include "ui/errorbox.h"
#include "ui/windowplacement.h"

#include <QApplication>
#include <QMessageBox>
#include <QScreen>
#include <QWindow>

namespace NotFoundWarning {

namespace {
Recorder &recorder()
{
    static Recorder instance;
    return instance;
}

// A message box centred on the screen by its outer rectangle, not over the
// window that owns it; see ScreenCentring for the order of the reports.
class ScreenCentredBox : public QMessageBox
{
public:
    using QMessageBox::QMessageBox;

protected:
    void showEvent(QShowEvent *event) override
    {
        QMessageBox::showEvent(event); // sizes the box
        keepCentred();
    }

    bool event(QEvent *event) override
    {
        const bool result = QMessageBox::event(event);
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::WindowActivate:
            keepCentred();
            break;
        default:
            break;
        }
        return result;
    }

private:
    void keepCentred()
    {
        const QScreen *target = parentWidget() ? parentWidget()->screen() : screen();
        if (!target || !isVisible())
            return;
        const std::optional<QPoint> topLeft =
            m_centring.placeFor(target->geometry(), geometry(), frameGeometry(), isActiveWindow());
        if (!topLeft)
            return;
        move(*topLeft);
        // The frame's corner, also while the native window has no frame yet.
        if (QWindow *native = windowHandle())
            native->setFramePosition(*topLeft);
    }

    ScreenCentring m_centring;
};
} // namespace

void show(const QString &findText)
{
    const QString shown = Messages::textNotFound(findText);
    if (recorder()) {
        recorder()(shown);
        return;
    }
    ScreenCentredBox box(QMessageBox::Warning, QStringLiteral("Warning"), shown, QMessageBox::Ok,
                    QApplication::activeWindow());
    box.setDefaultButton(QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Ok);
    ErrorBox::exec(box);
}

void setRecorder(Recorder r)
{
    recorder() = std::move(r);
}

std::optional<QPoint> ScreenCentring::placeFor(const QRect &area, const QRect &client,
                                               const QRect &outer, bool active)
{
    if (m_userPlaced)
        return std::nullopt;
    // Qt measures the frame when the window is configured and keeps that
    // measure until the next configure, which may never come by itself: a
    // frame measured while the window manager rebuilt it (1x1 pixels around
    // nothing of the client), or none at all although the window manager has
    // framed and activated the window. A move brings a configure, and with it
    // the real frame; a request for the place the window already has is
    // answered with nothing, hence the spot one pixel lower, once. Where the
    // answer still shows no frame, there is none.
    const bool implausible = !outer.contains(client);
    if ((implausible || (active && outer == client)) && !m_askedForFreshFrame) {
        m_askedForFreshFrame = true;
        return request(WindowPlacement::centred(area, client.size()) + QPoint(0, 1), client.size());
    }
    if (implausible)
        return std::nullopt;
    if (outer != client)
        m_askedForFreshFrame = false;
    const QPoint spot = WindowPlacement::centred(area, outer.size());
    if (outer.topLeft() == spot) {
        m_settled = outer.size() == m_centredSize;
        return std::nullopt;
    }
    const bool answerToOwnMove = m_requested.contains(outer.topLeft());
    if (m_settled && active && !answerToOwnMove && outer.size() == m_centredSize) {
        m_userPlaced = true;
        return std::nullopt;
    }
    return request(spot, outer.size());
}

std::optional<QPoint> ScreenCentring::request(QPoint spot, QSize outerSize)
{
    // Enough for a frame, a final size and a few late answers; a window
    // manager that keeps the window elsewhere stops it there.
    constexpr qsizetype maximumMoves = 12;
    if (m_requested.size() >= maximumMoves)
        return std::nullopt;
    m_settled = false;
    m_requested.append(spot);
    m_centredSize = outerSize;
    return spot;
}

} // namespace NotFoundWarning
