#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

// How long the event loop leaves the window unanswering, measured from inside:
// a timer due every 10 ms records how late each tick comes. A tick that comes
// L ms after it was due means the loop could not answer anything (a key, a
// repaint, a window manager's ping) for about L ms; the longest lateness over
// a span is the span's worst stall as a user feels it. An idle loop shows
// 0-1 ms. The quantisation is one interval: a stall of S ms shows as S-10 to S.
class StallWatch : public QObject
{
public:
    static constexpr int intervalMs = 10;

    StallWatch();

    // Starts a new span: forgets the lateness recorded so far.
    void reset();
    // The longest lateness since the last reset, in milliseconds, counting the
    // wait for a tick that has not come yet.
    double longestMs() const;
    // Milliseconds since the last tick that came over 50 ms late (since the
    // start when none did): how long the loop has been running freely.
    double freeForMs() const;

private:
    void tick();

    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_lastTick = 0;
    qint64 m_longest = 0;
    qint64 m_lastLateTick = 0;
};
