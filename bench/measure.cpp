#include "bench/measure.h"

#include "bench/dictionaries.h"
#include "bench/pingmeter.h"
#include "bench/stallwatch.h"
#include "catalogue/catalogue.h"
#include "common/cp1251.h"
#include "document/blockmarks.h"
#include "document/documentloader.h"
#include "ui/aboutwindow.h"
#include "ui/adddictionarydialog.h"
#include "ui/finddialog.h"
#include "ui/mainwindow.h"
#include "ui/textview.h"
#include "ui/viewsearch.h"
#include "ui/viewzoom.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QMap>
#include <QPlainTextDocumentLayout>
#include <QPlainTextEdit>
#include <QProcess>
#include <QScopeGuard>
#include <QPushButton>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>
#include <functional>
#include <memory>

namespace BenchMeasure {

namespace {

// A figure of /proc/self/status in MB (Linux; 0 elsewhere).
double statusMegabytes(const QByteArray &field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    // A line such as "VmRSS:   204800 kB" loses the field name and the blanks, its first word is
    // 204800, and dividing by 1024 gives 200 MB.
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(field.size()).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return 0;
}

// The kernel keeps this as a high-water mark, so a figure read after a gesture still includes the
// peak of the load before it.
double peakMegabytes() { return statusMegabytes("VmHWM:"); }
double residentMegabytes() { return statusMegabytes("VmRSS:"); }

// Notes the first paint of a widget that watched() accepts, after arm(); the
// time is taken when the painted frame has been handed to the window system
// (the next turn of the event loop).
class PaintWatch : public QObject
{
public:
    PaintWatch(std::function<bool(QWidget *)> watched, const QElapsedTimer &clock)
        : m_watched(std::move(watched)), m_clock(clock)
    {
        // A filter on the application sees the events of widgets that do not exist yet, such as an
        // editor created during a load.
        qApp->installEventFilter(this);
    }
    void arm()
    {
        m_armed = true;
        // -1 stands for "not painted yet"; callers wait until the value is 0 or more.
        m_paintedAt = -1;
    }
    double paintedAtMs() const { return m_paintedAt; }

protected:
    bool eventFilter(QObject *object, QEvent *event) override
    {
        // The filter runs before the widget has handled the event, so nothing is drawn at this
        // point. isWidgetType() has to come before the cast, since the filter also sees objects
        // that are not widgets.
        if (m_armed && event->type() == QEvent::Paint && object->isWidgetType()
            && m_watched(static_cast<QWidget *>(object))) {
            // Disarmed at the first match, so later paints cannot overwrite the time.
            m_armed = false;
            QTimer::singleShot(0, this, [this] { m_paintedAt = m_clock.nsecsElapsed() / 1e6; });
        }
        return false;
    }

private:
    std::function<bool(QWidget *)> m_watched;
    // Held by reference: the clock must outlive the watch, so callers declare it, or the Bench
    // that owns it, first.
    const QElapsedTimer &m_clock;
    bool m_armed = false;
    double m_paintedAt = -1;
};

double nowMs(const QElapsedTimer &clock) { return clock.nsecsElapsed() / 1e6; }

// The document is laid out to its end. Qt's rich-text layout works from the
// start on: the first screen at once, the rest in background steps (in the
// view, in the layout pacer's slices), so the last block that shows gets its
// lines last, and a width or font change takes every block's lines away until
// the layout comes round to it again. Qt's plain-text layout lays a block out
// only when it is shown: its document counts as laid out as it stands.
bool laidOutToTheEnd(const QTextDocument *document)
{
    if (!document->documentLayout()->inherits("QTextDocumentLayout"))
        return true;
    QTextBlock block = document->lastBlock();
    while (block.isValid() && !block.isVisible()) // a hidden block is never laid out
        block = block.previous();
    return !block.isValid() || block.layout()->lineCount() > 0;
}

// Handles events while it waits, so that paints and stall ticks go on; a plain sleep would itself
// look like a stall. One long event can stretch the wait beyond ms.
void pumpFor(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
}

// sendEvent() delivers at once and to this widget whether or not it has the keyboard focus, so the
// key's handlers have run when this returns.
void sendKey(QWidget *widget, int key, Qt::KeyboardModifiers modifiers = {})
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers);
    QApplication::sendEvent(widget, &release);
}

QString plainTextOf(const QString &file)
{
    QFile input(file);
    if (!input.open(QIODevice::ReadOnly))
        return {};
    QString text = Cp1251::decode(input.readAll());
    // The pairs go first: "a\r\nb\rc" becomes "a\nb\nc", while replacing the single \r first would
    // turn each CR LF into two line ends.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(u'\r', u'\n');
    return text;
}

void print(const QList<std::pair<const char *, double>> &figures)
{
    std::printf("RESULT");
    for (const auto &[name, value] : figures)
        std::printf(" %s=%.2f", name, value);
    std::printf("\n");
    // Standard output is buffered in blocks when it goes to a pipe; flushing keeps the figures
    // printed so far if the process is killed later.
    std::fflush(stdout);
}

// Reads the clipboard's text as another program pastes it (xclip, through the
// X server, while this process keeps its event loop running to serve it), or
// in this process where there is no xclip or no X. Returns the number of
// characters; -1 when the read failed or timed out.
qsizetype pasteElsewhere(double *milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    const QString xclip = QStandardPaths::findExecutable(QStringLiteral("xclip"));
    if (xclip.isEmpty() || QGuiApplication::platformName() != QLatin1String("xcb")) {
        const qsizetype length = QGuiApplication::clipboard()->text().size();
        *milliseconds = timer.nsecsElapsed() / 1e6;
        return length;
    }
    QProcess reader;
    reader.start(xclip, {"-o", "-selection", "clipboard", "-t", "UTF8_STRING"});
    // waitForFinished() would not do here: it blocks the event loop that has to hand over the
    // clipboard, and xclip would wait for data that cannot come.
    const bool ended = waitUntil([&] { return reader.state() == QProcess::NotRunning; }, 120'000);
    *milliseconds = timer.nsecsElapsed() / 1e6;
    if (!ended) {
        reader.kill();
        // Collects the killed child before reader is destroyed.
        reader.waitForFinished();
        return -1;
    }
    if (reader.exitStatus() != QProcess::NormalExit || reader.exitCode() != 0)
        return -1;
    // Decoded first, so that the count is in QString characters, as in the branch without xclip,
    // and not in UTF-8 bytes.
    return QString::fromUtf8(reader.readAllStandardOutput()).size();
}

// One window of 800x600 showing a file through the program's view or a bare
// Qt widget, with the clocks the measurements read.
class Bench
{
public:
    explicit Bench(Shower shower) : m_shower(shower)
    {
        m_window.resize(800, 600);
        auto *layout = new QVBoxLayout(&m_window);
        layout->setContentsMargins(0, 0, 0, 0);
        switch (shower) {
        case Shower::Program:
            m_view = new TextView(&m_window);
            QObject::connect(m_view, &TextView::selectionChanged, m_view,
                             &TextView::copySelection);
            layout->addWidget(m_view);
            break;
        case Shower::TextEdit:
            m_area = m_textEdit = new QTextEdit(&m_window);
            QObject::connect(m_textEdit, &QTextEdit::selectionChanged, m_textEdit,
                             &QTextEdit::copy);
            break;
        case Shower::PlainTextEdit:
            m_area = m_plainEdit = new QPlainTextEdit(&m_window);
            QObject::connect(m_plainEdit, &QPlainTextEdit::selectionChanged, m_plainEdit,
                             &QPlainTextEdit::copy);
            break;
        }
        if (m_area) {
            layout->addWidget(m_area);
            m_area->setProperty("readOnly", true);
            m_area->setProperty("textInteractionFlags",
                                QVariant::fromValue(Qt::TextSelectableByMouse
                                                    | Qt::TextSelectableByKeyboard));
        }
        m_window.show();
        pumpFor(300);
        m_ping = std::make_unique<PingMeter>(&m_window);
        m_clock.start();
        watchScrollRanges();
        // Notes when the content came in whole and laid out, as the stall
        // watch notes its ticks: a long layout step ends in between.
        m_completeCheck.setTimerType(Qt::PreciseTimer);
        m_completeCheck.setInterval(StallWatch::intervalMs);
        QObject::connect(&m_completeCheck, &QTimer::timeout, &m_window, [this] { isComplete(); });
        m_completeCheck.start();
    }

    QTextEdit *textEdit() const { return m_textEdit; }
    QPlainTextEdit *plainEdit() const { return m_plainEdit; }
    TextView *view() const { return m_view; }
    QWidget *window() { return &m_window; }
    StallWatch &stalls() { return m_stalls; }
    const QElapsedTimer &clock() const { return m_clock; }
    double lastChangeMs() const { return m_lastChange; }
    QWidget *keys() const { return m_view ? m_view->focusProxy() : m_area; }
    bool loading() const { return m_view && m_view->isLoading(); }
    const QTextDocument *shownDocument() const
    {
        return m_view        ? m_view->document()
               : m_textEdit ? m_textEdit->document()
                            : m_plainEdit->document();
    }

    // The whole file is in and laid out to its end; notes since when.
    bool isComplete()
    {
        if (loading() || !laidOutToTheEnd(shownDocument())) {
            m_completeAt = -1;
            return false;
        }
        if (m_completeAt < 0)
            m_completeAt = nowMs(m_clock);
        return true;
    }
    // When the content last became complete (-1: it is not).
    double completeAtMs() const { return m_completeAt; }

    // Shows file; returns when load() (or setPlainText/setDocument) returns.
    void pick(const QString &file)
    {
        const bool rich = file.endsWith(QLatin1String(".rtf"));
        // Noted here as well as after the load: settle() then counts its quiet time from this pick
        // even if no scroll range ever changes.
        noteChange();
        if (m_view) {
            m_view->load(QFile::encodeName(file));
        } else if (!rich) {
            if (m_textEdit)
                m_textEdit->setPlainText(plainTextOf(file));
            else
                m_plainEdit->setPlainText(plainTextOf(file));
        } else {
            // setDocument() takes no ownership, so the shared pointer in the member keeps the
            // document alive while the widget shows it.
            m_document = DocumentLoader::load(QFile::encodeName(file)).document;
            QTextDocument *document = m_document.get();
            if (m_textEdit) {
                m_textEdit->setDocument(document);
            } else {
                // QPlainTextEdit accepts only a document with this layout, so it is set before the
                // document is attached. The document owns the layout.
                document->setDocumentLayout(new QPlainTextDocumentLayout(document));
                m_plainEdit->setDocument(document);
            }
        }
        // A bare widget's setter can block for seconds. Without a fresh time here, settle(1000)
        // after a 4 s setPlainText() could take those 4 s for quiet.
        noteChange();
        // The load may have created an editor with scroll bars that were not there before.
        watchScrollRanges();
    }

    // Runs the event loop until the whole file is in and laid out to its end
    // (isComplete()) and for quietMs neither a scroll range changed nor a tick
    // came late. Late ticks alone stop counting after 10 s without a range
    // change: on a busy machine other processes make some; a layout still at
    // work is seen by isComplete() whatever the ticks. False after timeoutMs.
    bool settle(int quietMs, int timeoutMs)
    {
        return waitUntil(
            [&] {
                const double sinceChange = nowMs(m_clock) - m_lastChange;
                return isComplete() && sinceChange > quietMs
                       && (m_stalls.freeForMs() > quietMs || sinceChange > 10'000);
            },
            timeoutMs);
    }

    // Lays out at once whatever of the shown document is still to be laid out
    // (the rich layout's documentSize() finishes its layout); returns how long
    // that took: about nothing after settle(), which waits for the layout's end.
    double layOutTheRest()
    {
        QElapsedTimer timer;
        timer.start();
        shownDocument()->documentLayout()->documentSize();
        return timer.nsecsElapsed() / 1e6;
    }

    // Does step from the event loop and lets the window settle; returns the
    // longest stall from the step until then (-1: it never settled). span names
    // it for the stall meter outside, when there is one.
    double gesture(const std::function<void()> &step, const QString &span = {},
                   int timeoutMs = 120'000)
    {
        bool done = false;
        if (!span.isEmpty())
            m_ping->begin(span);
        // Ends the span on each way out, the timeouts included, so the helper never has one left
        // open.
        const auto endSpan = qScopeGuard([&] {
            if (!span.isEmpty())
                m_ping->end(span);
        });
        m_stalls.reset();
        // Posted instead of called, so that the step runs as an event between two stall ticks and
        // the time it blocks shows up as a late tick.
        QTimer::singleShot(0, &m_window, [&] {
            step();
            done = true;
        });
        // settle() starts only once the step has run; before that the window may be quiet simply
        // because nothing has happened. Each wait has its own timeoutMs, so the call can take up
        // to about twice that.
        if (!waitUntil([&] { return done; }, timeoutMs) || !settle(500, timeoutMs))
            return -1;
        return m_stalls.longestMs();
    }

    void noteChange() { m_lastChange = nowMs(m_clock); }
    PingMeter &ping() { return *m_ping; }

    // Prints each span's worst ping answer as the figure spanPing; spans
    // "name.part" count as one span name.
    void printPings()
    {
        QMap<QByteArray, double> worstOf;
        // finish() stops the helper, so this comes after the last gesture. With "scroll.middle" at
        // 12 ms and "scroll.end" at 30 ms the one figure is scrollPing=30.00; without a helper the
        // list is empty and nothing is printed.
        for (const auto &[span, worst] : m_ping->finish()) {
            const QByteArray name = span.section(u'.', 0, 0).toLatin1() + "Ping";
            worstOf[name] = std::max(worstOf.value(name), worst);
        }
        for (auto it = worstOf.begin(); it != worstOf.end(); ++it)
            std::printf("RESULT %s=%.2f\n", it.key().constData(), it.value());
        std::fflush(stdout);
    }

private:
    // A scroll range changes while content arrives or is laid out.
    void watchScrollRanges()
    {
        for (QScrollBar *bar : m_window.findChildren<QScrollBar *>()) {
            // This runs again after each pick; a bar connected twice would report each change
            // twice.
            if (m_watchedBars.contains(bar))
                continue;
            m_watchedBars.append(bar);
            QObject::connect(bar, &QScrollBar::rangeChanged, &m_window, [this] { noteChange(); });
        }
    }

    Shower m_shower;
    QWidget m_window;
    TextView *m_view = nullptr;
    QPlainTextEdit *m_plainEdit = nullptr;
    QTextEdit *m_textEdit = nullptr;
    QAbstractScrollArea *m_area = nullptr;
    std::shared_ptr<QTextDocument> m_document; // what a bare widget shows for RTF
    QList<QScrollBar *> m_watchedBars;
    QElapsedTimer m_clock;
    StallWatch m_stalls;
    double m_lastChange = 0;
    QTimer m_completeCheck;
    double m_completeAt = -1;
    // Created late because it needs a shown window, and declared last so that it is destroyed
    // before the window it pings.
    std::unique_ptr<PingMeter> m_ping;
};

bool wanted(const QStringList &gestures, const char *gesture)
{
    return gestures.isEmpty() || gestures.contains(QLatin1String(gesture));
}

QString lastWord() { return Cp1251::decode(BenchDictionaries::lastWord); }

} // namespace

int measureGestures(Shower shower, const QString &file, const QStringList &gestures)
{
    Bench bench(shower);
    PaintWatch paints([&](QWidget *widget) { return widget->window() == bench.window(); },
                      bench.clock());
    const double pick = nowMs(bench.clock());
    paints.arm();
    bench.ping().begin("load");
    bench.stalls().reset();
    bench.pick(file);
    if (!waitUntil([&] { return paints.paintedAtMs() >= 0; }, 300'000))
        return 2;
    const double firstPaint = paints.paintedAtMs() - pick;
    // Printed at once: a bare widget's layout may outlast the measurement.
    print({{"firstPaint", firstPaint}});
    if (!bench.settle(1000, 300'000))
        return 3;
    bench.ping().end("load");
    // Fully loaded: the file in whole, laid out to its end, and the scroll
    // range at its last change.
    double loaded = std::max({bench.lastChangeMs(), bench.completeAtMs()}) - pick;
    if (const double rest = bench.layOutTheRest(); rest > 5) {
        std::fprintf(stderr, "  the layout had %.0f ms of work left when the load seemed done\n",
                     rest);
        loaded = nowMs(bench.clock()) - pick;
    }
    print({{"loaded", std::max(loaded, firstPaint)},
           {"loadStall", bench.stalls().longestMs()},
           {"peakMB", peakMegabytes()}});

    QWidget *keys = bench.keys();
    if (wanted(gestures, "width")) {
        const double widen = bench.gesture([&] { bench.window()->resize(1100, 600); }, "width1");
        const double narrow = bench.gesture([&] { bench.window()->resize(640, 600); }, "width2");
        print({{"width1Stall", widen},
               {"width2Stall", narrow},
               {"rssAfterWidthMB", residentMegabytes()},
               {"peakAfterWidthMB", peakMegabytes()}});
    }
    if (wanted(gestures, "font")) {
        const QFont font(QStringLiteral("DejaVu Serif"), 15);
        print({{"fontStall", bench.gesture([&] {
                    if (bench.view())
                        bench.view()->setViewFont(font);
                    else
                        keys->setFont(font);
                }, "font")}});
    }
    if (wanted(gestures, "zoom")) {
        // What the program's Ctrl+= calls (a key sent straight to a widget
        // passes no shortcut); a bare widget has only its own zoomIn().
        print({{"zoomStall", bench.gesture([&] {
                    if (bench.view())
                        bench.view()->zoomBy(1);
                    else if (auto *rich = qobject_cast<QTextEdit *>(keys))
                        rich->zoomIn(2);
                    else if (auto *plain = qobject_cast<QPlainTextEdit *>(keys))
                        plain->zoomIn(2);
                }, "zoom")}});
    }
    if (wanted(gestures, "end"))
        print({{"endStall", bench.gesture([&] { sendKey(keys, Qt::Key_End, Qt::ControlModifier); }, "end")}});
    if (wanted(gestures, "home"))
        print({{"homeStall",
                bench.gesture([&] { sendKey(keys, Qt::Key_Home, Qt::ControlModifier); },
                              "home")}});
    if (wanted(gestures, "pagedown")) {
        bench.gesture([&] { sendKey(keys, Qt::Key_Home, Qt::ControlModifier); });
        print({{"pageDownStall", bench.gesture([&] { sendKey(keys, Qt::Key_PageDown); }, "pageDown")}});
    }
    if (wanted(gestures, "scroll")) {
        // The visible editor's bar: the view keeps one editor per layout.
        QScrollBar *bar = nullptr;
        for (QAbstractScrollArea *area : bench.window()->findChildren<QAbstractScrollArea *>()) {
            if (area->isVisible())
                bar = area->verticalScrollBar();
        }
        if (bar) {
            const double middle =
                bench.gesture([&] { bar->setValue(bar->maximum() / 2); }, "scroll.middle");
            const double end = bench.gesture([&] { bar->setValue(bar->maximum()); }, "scroll.end");
            print({{"scrollStall", std::max(middle, end)}});
        }
    }
    if (wanted(gestures, "marks") && bench.view()) {
        // The search window's marks of a word found on every line, over
        // what is on screen, then the scroll bar dragged with them on.
        TextView *view = bench.view();
        QScrollBar *bar = nullptr;
        for (QAbstractScrollArea *area : bench.window()->findChildren<QAbstractScrollArea *>()) {
            if (area->isVisible())
                bar = area->verticalScrollBar();
        }
        bench.gesture([&] { sendKey(keys, Qt::Key_Home, Qt::ControlModifier); });
        double stall = bench.gesture([&] { view->setHighlight(SearchQuery{QStringLiteral("word")}); },
                                     "marks");
        double pageStall = 0;
        if (bar) {
            stall = std::max(stall, bench.gesture([&] { bar->setValue(bar->maximum() / 2); },
                                                  "marks.middle"));
            // A page on from there, as a wheel or Page Down moves.
            pageStall = bench.gesture([&] { bar->triggerAction(QAbstractSlider::SliderPageStepAdd); },
                                      "marks.page");
            stall = std::max(stall, bench.gesture([&] { bar->setValue(bar->maximum()); }, "marks.end"));
        }
        print({{"marksStall", stall},
               {"marksPageStall", pageStall},
               {"marksShown", double(view->highlightedRanges().size())}});
        view->setHighlight({});
    }
    if (wanted(gestures, "select-all") || wanted(gestures, "paste")
        || wanted(gestures, "shift-up")) {
        bench.gesture([&] { sendKey(keys, Qt::Key_Home, Qt::ControlModifier); });
        print({{"selectAllStall",
                bench.gesture([&] { sendKey(keys, Qt::Key_A, Qt::ControlModifier); },
                              "selectAll")}});
    }
    if (wanted(gestures, "paste")) {
        double pasteMs = 0;
        qsizetype pasted = 0;
        const double stall = bench.gesture([&] { pasted = pasteElsewhere(&pasteMs); }, "paste");
        print({{"pasteStall", stall}, {"pasteMs", pasteMs}, {"pastedMchars", pasted / 1e6}});
    }
    if (wanted(gestures, "shift-up"))
        print({{"shiftUpStall",
                bench.gesture([&] { sendKey(keys, Qt::Key_Up, Qt::ShiftModifier); }, "shiftUp")}});
    if (wanted(gestures, "word-right") || wanted(gestures, "double-click")) {
        auto *plain = qobject_cast<QPlainTextEdit *>(keys);
        auto *rich = qobject_cast<QTextEdit *>(keys);
        QTextDocument *document = plain ? plain->document() : rich->document();
        // Just before the end of the first piece of a line shown in pieces;
        // where there is none (a bare widget), the same place of the text.
        int at = 4093;
        for (QTextBlock block = document->begin(); block.next().isValid(); block = block.next()) {
            if (block.next().blockFormat().boolProperty(BlockMarks::lineContinuation)) {
                at = block.position() + block.length() - 4;
                break;
            }
        }
        QTextCursor place(document);
        place.setPosition(std::min(at, document->characterCount() - 1));
        const auto goThere = [&] {
            if (plain) {
                plain->setTextCursor(place);
                plain->ensureCursorVisible();
            } else {
                rich->setTextCursor(place);
                rich->ensureCursorVisible();
            }
        };
        if (wanted(gestures, "word-right")) {
            bench.gesture(goThere);
            print({{"wordRightStall",
                    bench.gesture([&] { sendKey(keys, Qt::Key_Right, Qt::ControlModifier); },
                                  "wordRight")}});
        }
        if (wanted(gestures, "double-click")) {
            bench.gesture(goThere);
            QWidget *viewport = plain ? plain->viewport() : rich->viewport();
            const QRect caret = plain ? plain->cursorRect(place) : rich->cursorRect(place);
            const QPoint inside = caret.center() + QPoint(2, 0);
            print({{"doubleClickStall", bench.gesture([&] {
                        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                                                  QEvent::MouseButtonDblClick,
                                                  QEvent::MouseButtonRelease}) {
                            const Qt::MouseButtons held = type == QEvent::MouseButtonRelease
                                ? Qt::NoButton : Qt::LeftButton;
                            QMouseEvent event(type, inside, viewport->mapToGlobal(inside),
                                              Qt::LeftButton, held, Qt::NoModifier);
                            QApplication::sendEvent(viewport, &event);
                        }
                    }, "doubleClick")}});
        }
    }
    if (wanted(gestures, "zoom-narrow") && bench.view() && bench.view()->isRich()) {
        // The narrowest window: the file picked again while the view shows
        // a plain text 24 steps zoomed in, then 24 more steps asked for, one
        // at a time, and Ctrl+End. The zoom of rich text stops where its
        // height would pass the budget.
        TextView *view = bench.view();
        QTemporaryDir folder;
        const QString plainFile = folder.filePath(QStringLiteral("zoomed.txt"));
        QFile plainText(plainFile);
        if (!plainText.open(QIODevice::WriteOnly) || plainText.write("zoomed\r\n") != 8)
            return 5;
        plainText.close();
        const auto laidOutPx = [&] {
            const QTextDocument *document = view->document();
            return document->documentLayout()->blockBoundingRect(document->lastBlock()).bottom();
        };
        bench.gesture([&] { bench.window()->resize(400, 600); });
        bench.gesture([&] {
            bench.pick(plainFile);
            view->zoomBy(ViewZoom::maxSteps);
        });
        const double pickStall = bench.gesture([&] { bench.pick(file); }, "zoomNarrow.pick", 300'000);
        const double pickedSteps = view->zoomSteps();
        const double pickedPx = laidOutPx();
        double keysStall = 0;
        for (int step = 0; step < ViewZoom::maxSteps; ++step)
            keysStall = std::max(keysStall, bench.gesture([&] { view->zoomBy(1); }, "zoomNarrow.keys", 300'000));
        const double keysPx = laidOutPx();
        const double keysSteps = view->zoomSteps();
        const double endStall = bench.gesture(
            [&] { sendKey(bench.keys(), Qt::Key_End, Qt::ControlModifier); }, "zoomNarrow.end", 300'000);
        const bool atEnd = view->selectionStart() == view->document()->characterCount() - 1;
        // Zoomed in as far as it goes at a wide window, then narrowed back:
        // the text grows taller again, and the zoom goes down to fit.
        bench.gesture([&] { bench.window()->resize(1100, 600); }, QString(), 300'000);
        for (int step = 0; step < ViewZoom::maxSteps; ++step)
            bench.gesture([&] { view->zoomBy(1); }, QString(), 300'000);
        const double wideSteps = view->zoomSteps();
        const double narrowStall =
            bench.gesture([&] { bench.window()->resize(400, 600); }, "zoomNarrow.narrow", 300'000);
        print({{"zoomNarrowPickStall", pickStall},
               {"zoomNarrowPickSteps", pickedSteps},
               {"zoomNarrowPickPx", pickedPx},
               {"zoomNarrowKeysStall", keysStall},
               {"zoomNarrowSteps", keysSteps},
               {"zoomNarrowPx", keysPx},
               {"zoomNarrowEndStall", endStall},
               {"zoomNarrowAtEnd", atEnd ? 1.0 : 0.0},
               {"zoomWideSteps", wideSteps},
               {"zoomNarrowedStall", narrowStall},
               {"zoomNarrowedSteps", double(view->zoomSteps())},
               {"zoomNarrowedPx", laidOutPx()}});
    }
    bench.printPings();
    return 0;
}

int measureEarly(Shower shower, const QString &file, const QString &gesture)
{
    Bench bench(shower);
    // The find dialog is open before the pick, as for a user who looks one
    // word up in section after section.
    const QString word = lastWord();
    std::unique_ptr<ViewSearch> search;
    QPushButton *findNext = nullptr;
    if (gesture == QLatin1String("find-early") && bench.view()) {
        search = std::make_unique<ViewSearch>(bench.view());
        const FindDialog *dialog = search->showFindDialog(word);
        for (QPushButton *button : dialog->findChildren<QPushButton *>()) {
            if (button->isDefault())
                findNext = button;
        }
        if (!findNext)
            return 4;
        waitUntil([&] { return dialog->isVisible(); }, 10'000);
        pumpFor(200);
    }
    bench.pick(file);
    QWidget *keys = bench.keys();
    StallWatch &stalls = bench.stalls();
    if (gesture == QLatin1String("end-early")) {
        stalls.reset();
        bench.ping().begin("endEarly");
        QTimer::singleShot(0, bench.window(), [&] { sendKey(keys, Qt::Key_End, Qt::ControlModifier); });
        pumpFor(300);
        bench.ping().end("endEarly");
        print({{"endEarlyStall", stalls.longestMs()}});
        bench.printPings();
        return 0;
    }
    if (gesture == QLatin1String("find-early")) {
        int found = -1; // -1: no answer yet
        if (search) {
            QObject::connect(search.get(), &ViewSearch::textNotFound, bench.window(),
                             [&] { found = 0; });
            QObject::connect(bench.view(), &TextView::selectionChanged, bench.window(), [&] {
                if (bench.view()->selectedText().compare(word, Qt::CaseInsensitive) == 0)
                    found = 1;
            });
        }
        QElapsedTimer timer;
        stalls.reset();
        bench.ping().begin("find");
        QTimer::singleShot(0, bench.window(), [&] {
            timer.start();
            if (findNext)
                findNext->click();
            else if (bench.textEdit())
                found = bench.textEdit()->find(word) ? 1 : 0;
            else
                found = bench.plainEdit()->find(word) ? 1 : 0;
        });
        const bool answered = waitUntil([&] { return found >= 0; }, 120'000);
        const double findMs = timer.nsecsElapsed() / 1e6;
        pumpFor(300);
        bench.ping().end("find");
        print({{"findFound", answered ? found : 0},
               {"findMs", findMs},
               {"findStall", stalls.longestMs()}});
        bench.printPings();
        return 0;
    }
    if (gesture == QLatin1String("select-early")) {
        double pasteMs = 0;
        qsizetype pasted = 0;
        stalls.reset();
        bench.ping().begin("select");
        bool done = false;
        QTimer::singleShot(0, bench.window(), [&] {
            sendKey(keys, Qt::Key_A, Qt::ControlModifier);
            done = true;
        });
        waitUntil([&] { return done; }, 120'000);
        pasted = pasteElsewhere(&pasteMs);
        bench.ping().end("select");
        const double stall = stalls.longestMs();
        print({{"selectStall", stall},
               {"earlyPasteMs", pasteMs},
               {"earlyPastedMchars", pasted / 1e6}});
        if (!bench.settle(1000, 300'000))
            return 3;
        bench.gesture([&] { sendKey(keys, Qt::Key_Home, Qt::ControlModifier); });
        bench.gesture([&] { sendKey(keys, Qt::Key_A, Qt::ControlModifier); });
        double wholeMs = 0;
        print({{"wholeMchars", pasteElsewhere(&wholeMs) / 1e6}});
        bench.printPings();
        return 0;
    }
    return 5;
}

int measureStartup(const QString &dir)
{
    if (!QDir::setCurrent(dir))
        return 2;
    QElapsedTimer clock;
    clock.start();
    // As main() does: the catalogue read once, for the main window and the
    // dialog.
    const Catalogue catalogue = Catalogue::readAtStart();
    MainWindow mainWindow(catalogue);
    QWidget *view = mainWindow.view();
    PaintWatch paints(
        [&](QWidget *widget) { return widget == view || view->isAncestorOf(widget); }, clock);
    paints.arm();
    AboutWindow aboutWindow(&mainWindow);
    AddDictionaryDialog addDictionaryDialog(catalogue, &mainWindow);
    mainWindow.setAboutWindow(&aboutWindow);
    mainWindow.setAddDictionaryDialog(&addDictionaryDialog);
    mainWindow.show();
    const double windowShown = nowMs(clock);
    if (!waitUntil([&] { return paints.paintedAtMs() >= 0; }, 60'000))
        return 3;
    const double viewPaint = paints.paintedAtMs();
    waitUntil([&] {
        return !mainWindow.view()->isLoading() && laidOutToTheEnd(mainWindow.view()->document());
    }, 60'000);
    const double loaded = nowMs(clock);
    print({{"windowShown", windowShown}, {"viewPaint", viewPaint}, {"loaded", loaded},
           {"peakMB", peakMegabytes()}});
    return 0;
}

} // namespace BenchMeasure
