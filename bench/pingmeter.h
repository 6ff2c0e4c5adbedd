#pragma once

#include <QAbstractNativeEventFilter>
#include <QList>
#include <QProcess>
#include <QString>

#include <functional>
#include <utility>

class QWidget;

// Turns the event loop until done() holds or timeoutMs have passed; false on
// the timeout. The benchmark's one way to wait for a window, a paint or a child.
bool waitUntil(const std::function<bool()> &done, int timeoutMs);

// The same stall measured from outside the process: a helper (stallmeter.py,
// given in TALVIR_BENCH_STALLMETER) sends the window a window-manager ping
// every 10 ms and times each answer; spans named here with begin()/end() each
// get their worst answer time. Without the variable every call does nothing.
class PingMeter : public QAbstractNativeEventFilter
{
public:
    // Starts the helper on window's X window and waits (10 s at most) until
    // its first ping arrives.
    explicit PingMeter(QWidget *window);
    ~PingMeter() override;

    bool active() const { return m_fifo >= 0; }
    void begin(const QString &span);
    void end(const QString &span);
    // Stops the helper; each span's worst answer time in milliseconds.
    QList<std::pair<QString, double>> finish();

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

private:
    void send(const QByteArray &line);

    QProcess m_helper;
    QString m_fifoPath;
    int m_fifo = -1;
    bool m_pinged = false;
};
