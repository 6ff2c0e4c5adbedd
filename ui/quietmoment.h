#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <deque>
#include <functional>

// Runs tasks once the user has left the keyboard and the mouse alone for a
// while. A box that the event loop raises on its own (the end of a reading
// that went on after the pick) would otherwise come up under a key or a click
// meant for the chooser or the view, and take it: it waits until no mouse
// button is down, no popup or modal window is open, and quietMs have passed
// since the last key or mouse event of the application (a key held down
// repeats).
class QuietMoment : public QObject
{
public:
    static constexpr int quietMs = 800;

    explicit QuietMoment(QObject *parent = nullptr);
    ~QuietMoment() override;

    // Runs task at the next quiet moment, after the tasks given before it.
    void whenQuiet(std::function<void()> task);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void runWhenQuiet();

    std::deque<std::function<void()>> m_tasks;
    QTimer m_check;
    QElapsedTimer m_sinceInput;
    bool m_buttonsHeld = false;
    bool m_running = false;
};
