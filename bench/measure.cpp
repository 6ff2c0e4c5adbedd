#include "bench/measure.h"

#include "common/cp1251.h"
#include "document/documentloader.h"
#include "ui/aboutwindow.h"
#include "ui/adddictionarydialog.h"
#include "ui/mainwindow.h"
#include "ui/textview.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QPlainTextDocumentLayout>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <memory>

namespace BenchMeasure {

namespace {

// Peak resident memory of this process so far, in MB (Linux; 0 elsewhere).
double peakMegabytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return 0;
}

// Watches the event loop: the longest gap between two ticks of a 5 ms timer is
// the longest time the window could not react.
class StallWatch : public QObject
{
public:
    StallWatch()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(5);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            m_longest = std::max(m_longest, now - m_last);
            m_last = now;
        });
        m_clock.start();
        m_last = m_clock.nsecsElapsed();
        m_timer.start();
    }
    void reset()
    {
        m_longest = 0;
        m_last = m_clock.nsecsElapsed();
    }
    double longestMs() const
    {
        return std::max(m_longest, m_clock.nsecsElapsed() - m_last) / 1e6;
    }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longest = 0;
};

// Notes the first paint of any widget in window after arm(); the time is
// taken when the painted frame has been handed to the window system (the next
// turn of the event loop).
class PaintWatch : public QObject
{
public:
    PaintWatch(QWidget *window, const QElapsedTimer &clock) : m_window(window), m_clock(clock)
    {
        qApp->installEventFilter(this);
    }
    void arm()
    {
        m_armed = true;
        m_paintedAt = -1;
    }
    double paintedAtMs() const { return m_paintedAt; }

protected:
    bool eventFilter(QObject *object, QEvent *event) override
    {
        if (m_armed && event->type() == QEvent::Paint && object->isWidgetType()
            && static_cast<QWidget *>(object)->window() == m_window) {
            m_armed = false;
            QTimer::singleShot(0, this, [this] { m_paintedAt = m_clock.nsecsElapsed() / 1e6; });
        }
        return false;
    }

private:
    QWidget *m_window;
    const QElapsedTimer &m_clock;
    bool m_armed = false;
    double m_paintedAt = -1;
};

bool waitUntil(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    }
    return true;
}

void settle(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
}

void sendKey(QWidget *widget, int key, Qt::KeyboardModifiers modifiers = {})
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers);
    QApplication::sendEvent(widget, &release);
}

// The time of one step and of the repaint it asks for.
double timed(const std::function<void()> &step)
{
    QElapsedTimer timer;
    timer.start();
    step();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    return timer.nsecsElapsed() / 1e6;
}

QString plainTextOf(const QString &file)
{
    QFile input(file);
    if (!input.open(QIODevice::ReadOnly))
        return {};
    QString text = Cp1251::decode(input.readAll());
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(u'\r', u'\n');
    return text;
}

void print(const QList<std::pair<const char *, double>> &figures)
{
    std::printf("RESULT");
    for (const auto &[name, value] : figures)
        std::printf(" %s=%.1f", name, value);
    std::printf("\n");
    std::fflush(stdout);
}

} // namespace

int measureFile(Shower shower, const QString &file, bool jumpEarly)
{
    const bool rich = file.endsWith(QLatin1String(".rtf"));
    QWidget window;
    window.resize(800, 600);
    TextView *view = nullptr;
    QPlainTextEdit *plainEdit = nullptr;
    QTextEdit *textEdit = nullptr;
    QAbstractScrollArea *area = nullptr;
    switch (shower) {
    case Shower::Program:
        view = new TextView(&window);
        QObject::connect(view, &TextView::selectionChanged, view, &TextView::copySelection);
        break;
    case Shower::TextEdit:
        area = textEdit = new QTextEdit(&window);
        QObject::connect(textEdit, &QTextEdit::selectionChanged, textEdit, &QTextEdit::copy);
        break;
    case Shower::PlainTextEdit:
        area = plainEdit = new QPlainTextEdit(&window);
        QObject::connect(plainEdit, &QPlainTextEdit::selectionChanged, plainEdit,
                         &QPlainTextEdit::copy);
        break;
    }
    QWidget *shown = view ? static_cast<QWidget *>(view) : area;
    shown->resize(window.size());
    if (area) {
        area->setProperty("readOnly", true);
        area->setProperty("textInteractionFlags",
                          QVariant::fromValue(Qt::TextSelectableByMouse
                                              | Qt::TextSelectableByKeyboard));
    }
    window.show();
    settle(300);

    QElapsedTimer clock;
    clock.start();
    PaintWatch paints(&window, clock);
    double lastChange = 0;
    const auto changed = [&] { lastChange = clock.nsecsElapsed() / 1e6; };
    for (QScrollBar *bar : window.findChildren<QScrollBar *>())
        QObject::connect(bar, &QScrollBar::rangeChanged, &window, changed);
    StallWatch stalls;

    const double pick = clock.nsecsElapsed() / 1e6;
    paints.arm();
    std::unique_ptr<QTextDocument> built; // what a bare widget shows for RTF
    if (view) {
        view->load(QFile::encodeName(file));
    } else if (!rich) {
        if (textEdit)
            textEdit->setPlainText(plainTextOf(file));
        else
            plainEdit->setPlainText(plainTextOf(file));
    } else {
        auto loaded = DocumentLoader::load(QFile::encodeName(file));
        QTextDocument *document = loaded.document.get();
        // The bare widget keeps the document for its life; so does this scope.
        static std::shared_ptr<QTextDocument> keep;
        keep = loaded.document;
        if (textEdit) {
            textEdit->setDocument(document);
        } else {
            document->setDocumentLayout(new QPlainTextDocumentLayout(document));
            plainEdit->setDocument(document);
        }
    }
    changed();
    QWidget *keys = view ? view->focusProxy() : area;
    if (!waitUntil([&] { return paints.paintedAtMs() >= 0; }, 120'000))
        return 2;
    const double firstPaint = paints.paintedAtMs() - pick;

    if (jumpEarly) {
        const double jump = timed([&] { sendKey(keys, Qt::Key_End, Qt::ControlModifier); });
        print({{"firstPaint", firstPaint}, {"jumpEnd", jump}});
        return 0;
    }

    const auto loading = [&] { return view && view->property("loading").toBool(); };
    const bool quiet = waitUntil(
        [&] { return !loading() && clock.nsecsElapsed() / 1e6 - lastChange > 1000; }, 180'000);
    if (!quiet)
        return 3;
    const double loaded = std::max(lastChange - pick, firstPaint);
    const double loadStall = stalls.longestMs();
    const double peak = peakMegabytes();

    keys = view ? view->focusProxy() : area;
    QScrollBar *bar = nullptr;
    for (QAbstractScrollArea *candidate : window.findChildren<QAbstractScrollArea *>()) {
        if (candidate->isVisible())
            bar = candidate->verticalScrollBar();
    }
    double navStall = 0;
    for (const auto &step : QList<std::function<void()>>{
             [&] { sendKey(keys, Qt::Key_Home, Qt::ControlModifier); },
             [&] { sendKey(keys, Qt::Key_PageDown); },
             [&] { sendKey(keys, Qt::Key_PageDown); },
             [&] { sendKey(keys, Qt::Key_End, Qt::ControlModifier); },
             [&] { bar->setValue(bar->maximum() / 2); },
             [&] { bar->setValue(bar->maximum()); },
             [&] { sendKey(keys, Qt::Key_Home, Qt::ControlModifier); },
         })
        navStall = std::max(navStall, timed(step));
    const double selectAll = timed([&] { sendKey(keys, Qt::Key_A, Qt::ControlModifier); });
    qsizetype copied = 0;
    const double clipboardText = timed([&] { copied = QGuiApplication::clipboard()->text().size(); });
    double shiftUp = 0;
    for (int i = 0; i < 3; ++i)
        shiftUp = std::max(shiftUp, timed([&] { sendKey(keys, Qt::Key_Up, Qt::ShiftModifier); }));

    print({{"firstPaint", firstPaint},
           {"loaded", loaded},
           {"loadStall", loadStall},
           {"peakMB", peak},
           {"navStall", navStall},
           {"selectAll", selectAll},
           {"clipboardText", clipboardText},
           {"copiedMchars", copied / 1e6},
           {"shiftUp", shiftUp}});
    return 0;
}

int measureStartup(const QString &dir)
{
    if (!QDir::setCurrent(dir))
        return 2;
    QElapsedTimer clock;
    clock.start();
    MainWindow mainWindow;
    PaintWatch paints(&mainWindow, clock);
    paints.arm();
    AboutWindow aboutWindow(&mainWindow);
    AddDictionaryDialog addDictionaryDialog(&mainWindow);
    mainWindow.setAboutWindow(&aboutWindow);
    mainWindow.setAddDictionaryDialog(&addDictionaryDialog);
    mainWindow.show();
    const double windowShown = clock.nsecsElapsed() / 1e6;
    if (!waitUntil([&] { return paints.paintedAtMs() >= 0; }, 60'000))
        return 3;
    const double firstPaint = paints.paintedAtMs();
    waitUntil([&] { return !mainWindow.view()->property("loading").toBool(); }, 60'000);
    const double loaded = clock.nsecsElapsed() / 1e6;
    print({{"windowShown", windowShown}, {"firstPaint", firstPaint}, {"loaded", loaded},
           {"peakMB", peakMegabytes()}});
    return 0;
}

} // namespace BenchMeasure
