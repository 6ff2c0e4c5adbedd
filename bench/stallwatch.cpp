/*
 * Ticks record their lateness against the previous tick, and the getters add the wait still
 * running, so a stall shows before tick() can record it.
 */
#include "bench/stallwatch.h"

#include <algorithm>

namespace {
constexpr qint64 intervalNs = qint64(StallWatch::intervalMs) * 1'000'000;
constexpr qint64 lateNs = 50'000'000;
}

StallWatch::StallWatch()
{
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(intervalMs);
    connect(&m_timer, &QTimer::timeout, this, &StallWatch::tick);
    m_clock.start();
    m_lastTick = m_clock.nsecsElapsed();
    m_timer.start();
}

void StallWatch::tick()
{
    const qint64 now = m_clock.nsecsElapsed();
    // A tick 70 ms after the last is 60 ms late; an early one goes negative and leaves m_longest
    // alone.
    const qint64 lateness = now - m_lastTick - intervalNs;
    m_longest = std::max(m_longest, lateness);
    if (lateness > lateNs)
        m_lastLateTick = now;
    m_lastTick = now;
}

void StallWatch::reset()
{
    m_longest = 0;
    // Without this, waiting done before the reset would count in the new span.
    m_lastTick = m_clock.nsecsElapsed();
}

double StallWatch::longestMs() const
{
    const qint64 pending = m_clock.nsecsElapsed() - m_lastTick - intervalNs;
    return std::max<qint64>({m_longest, pending, 0}) / 1e6;
}

double StallWatch::freeForMs() const
{
    const qint64 now = m_clock.nsecsElapsed();
    if (now - m_lastTick - intervalNs > lateNs)
        return 0;
    return (now - m_lastLateTick) / 1e6;
}
