/*
 * Runs a helper process that pings the window from outside and passes it the names of the spans to
 * time. Commands go to the helper as text lines through a named pipe, and its results come back as
 * JSON lines on its standard output. m_fifo is the switch: while it is -1, begin(), end() and
 * finish() do nothing. The event loop must turn while the helper runs, since that is where pings
 * are answered.
 */
#include "bench/pingmeter.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QWidget>

#include <cstdio>
#include <functional>

#include <csignal>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr quint8 xcbClientMessage = 33; // XCB_CLIENT_MESSAGE

} // namespace

bool waitUntil(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    // The condition is tested before the time, so a result that arrives in the last turn still
    // counts.
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    }
    return true;
}

PingMeter::PingMeter(QWidget *window)
{
    const QString script = qEnvironmentVariable("TALVIR_BENCH_STALLMETER");
    if (script.isEmpty())
        return;
    // The process id keeps parallel runs apart. A pipe left under the same name is removed first,
    // because mkfifo() fails on an existing path.
    m_fifoPath = QDir::tempPath() + QStringLiteral("/talvir-bench-ping-%1").arg(getpid());
    ::unlink(QFile::encodeName(m_fifoPath).constData());
    if (::mkfifo(QFile::encodeName(m_fifoPath).constData(), 0600) != 0)
        return;
    // Read and write: opening never blocks, whoever comes first.
    m_fifo = ::open(QFile::encodeName(m_fifoPath).constData(), O_RDWR);
    if (m_fifo < 0)
        return;
    // Installed before the helper starts, so that its first ping cannot be missed.
    QCoreApplication::instance()->installNativeEventFilter(this);
    m_helper.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // It goes with this process, also when a timeout kills it.
    m_helper.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    const QStringList arguments = {QString::number(window->winId()), "--serve", m_fifoPath};
    // Its own first line names the Python that has python3-xlib (Debian's).
    if (QFileInfo(script).isExecutable())
        m_helper.start(script, arguments);
    else
        m_helper.start(QStringLiteral("python3"), QStringList{script} + arguments);
    if (!waitUntil([&] { return m_pinged || m_helper.state() == QProcess::NotRunning; }, 10'000)
        || !m_pinged) {
        std::fprintf(stderr, "  the stall meter did not start\n");
        ::close(m_fifo);
        m_fifo = -1;
    }
}

PingMeter::~PingMeter()
{
    // Qt ignores this when the filter was never installed.
    QCoreApplication::instance()->removeNativeEventFilter(this);
    if (m_helper.state() != QProcess::NotRunning) {
        m_helper.kill();
        m_helper.waitForFinished();
    }
    if (m_fifo >= 0)
        ::close(m_fifo);
    if (!m_fifoPath.isEmpty())
        ::unlink(QFile::encodeName(m_fifoPath).constData());
}

bool PingMeter::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    // The top bit marks an event sent by another client: 161 & 0x7f is 33. Returning false below
    // leaves the message to Qt, which answers the ping.
    if (eventType == "xcb_generic_event_t"
        && (*static_cast<const quint8 *>(message) & 0x7f) == xcbClientMessage)
        m_pinged = true;
    return false;
}

void PingMeter::send(const QByteArray &line)
{
    if (m_fifo >= 0 && ::write(m_fifo, line.constData(), line.size()) != line.size())
        std::fprintf(stderr, "  the stall meter's pipe refused a line\n");
}

void PingMeter::begin(const QString &span) { send("begin " + span.toUtf8() + '\n'); }

void PingMeter::end(const QString &span) { send("end " + span.toUtf8() + '\n'); }

QList<std::pair<QString, double>> PingMeter::finish()
{
    QList<std::pair<QString, double>> worst;
    if (m_fifo < 0)
        return worst;
    send("quit\n");
    // Keep answering its pings while it winds down.
    waitUntil([&] { return m_helper.state() == QProcess::NotRunning; }, 30'000);
    for (const QByteArray &line : m_helper.readAllStandardOutput().split('\n')) {
        // A line that is not JSON, such as the empty one after the last line end, gives an empty
        // object and is skipped.
        const QJsonObject span = QJsonDocument::fromJson(line).object();
        if (span.contains("worst_ms"))
            worst.append({span.value("span").toString(), span.value("worst_ms").toDouble()});
    }
    return worst;
}
