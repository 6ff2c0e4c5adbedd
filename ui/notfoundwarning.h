#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>

#include <functional>
#include <optional>

// The warning that a search found nothing: caption "Warning", the warning
// icon, one "OK" (Enter, Esc and the close box dismiss it), centred on the
// screen.
namespace NotFoundWarning {

// Shows the warning modally, with Messages::textNotFound(findText), and
// returns when it is dismissed.
void show(const QString &findText);

// Tests replace the box with a recorder that receives the text as shown.
using Recorder = std::function<void(const QString &shownText)>;
void setRecorder(Recorder recorder);

// Keeps a window's outer (framed) rectangle centred on an area while the
// window manager settles it. The frame, the final size and the window
// manager's answers to earlier moves arrive in any order, and some reports in
// between are stale (a frame of 1x1 pixels around a client of 205x84, or no
// frame on a window already framed, which Qt keeps until the window is
// configured again). So the window is centred again on every plausible report
// that is off the spot; a stale one makes it move once, which brings a
// configure and with it the real frame; an answer to
// one of its own earlier moves is never taken for the user's. Once the window
// stood centred and active, a move to a place it never asked for is the
// user's dragging, and from then on it stays where the user put it. The
// number of moves is bounded, so a window manager that refuses the spot
// cannot make it loop.
class ScreenCentring
{
public:
    // One report of the window: its client and outer rectangles in screen
    // pixels, and whether it is the active window. Returns where to move the
    // outer rectangle's top-left corner, or nothing.
    std::optional<QPoint> placeFor(const QRect &area, const QRect &client, const QRect &outer,
                                   bool active);

private:
    std::optional<QPoint> request(QPoint spot, QSize outerSize);

    QList<QPoint> m_requested; // every top-left this window asked for
    QSize m_centredSize;       // the outer size of the last request
    bool m_settled = false;    // seen centred with that size
    bool m_userPlaced = false;
    bool m_askedForFreshFrame = false; // since the last frame seen
};

} // namespace NotFoundWarning
