// Runs one risky step on one file and prints what came of it, so that the
// hostile-file test can watch it from outside: a crash, a hang or a runaway use
// of memory then fails one row instead of the whole test.
//
//   hostileprobe document PATH      the view's load
//   hostileprobe show PATH          the view's load, then the whole document laid out at a window's width
//   hostileprobe shrink PATH        the view's load; the file is cut to 0 bytes after the first piece
//   hostileprobe vanish PATH        the view's load; the file is deleted after the first piece
//   hostileprobe lines PATH         the line list's load
//   hostileprobe choose DIR TEXT    the catalogue of DIR loaded, the chooser's lookup of the
//                                   text held in the file TEXT, each match loaded into a document
//   hostileprobe font DIR           font.dat of DIR restored, applied and stored again
//   hostileprobe catalogue DIR      the catalogue of DIR read as at start, one pair added, "OK"
//   hostileprobe view PATH          the file shown in the view of a window, read to its end; then
//                                   the window made wider and narrower, the font changed, and
//                                   Ctrl+End, Ctrl+Home, Page Down and Ctrl+A pressed
//
// The last line is always "peak-kb N cpu-ms T": the process's peak resident
// memory and the processor time it used.

#include "catalogue/catalogue.h"
#include "catalogue/sectionlookup.h"
#include "common/cp1251.h"
#include "common/failure.h"
#include "common/linelist.h"
#include "common/regularfile.h"
#include "document/blockmarks.h"
#include "document/documentloader.h"
#include "settings/fontsettings.h"
#include "ui/textview.h"

#include <QDir>
#include <QFile>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QTextBlock>
#include <QTextDocument>
#include <QVBoxLayout>

#include <cstdio>
#include <functional>
#ifdef Q_OS_WIN
#include <windows.h>
#include <psapi.h>
#else
#include <sys/resource.h>
#endif

namespace {

QByteArray pathArgument(const QString &argument)
{
    return Cp1251::encodeLossy(argument);
}

// The characters of the text: the document's, less its closing paragraph mark
// and the breaks of a long line shown in pieces, which are not in the text.
qsizetype textLength(const QTextDocument &document)
{
    qsizetype length = document.characterCount() - 1;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (block.blockFormat().boolProperty(BlockMarks::lineContinuation))
            --length;
    }
    return length;
}

QString describe(const QTextDocument &document, bool rich, bool truncated)
{
    return QStringLiteral("mode=%1 chars=%2 blocks=%3 truncated=%4")
        .arg(rich ? "rich" : "plain")
        .arg(textLength(document))
        .arg(document.blockCount())
        .arg(int(truncated));
}

QString describe(const LoadedDocument &loaded)
{
    return QStringLiteral("loaded ")
        + describe(*loaded.document, loaded.mode == ReadingMode::RichText, loaded.truncated);
}

// Shows the file as the main window does and goes through the gestures that
// lay it out again; each must end, so a layout that costs the square of a
// line's length shows as a row out of time.
QString showInView(const QString &name)
{
    QWidget window;
    window.resize(640, 480);
    auto *view = new TextView(&window);
    (new QVBoxLayout(&window))->addWidget(view);
    window.show();
    bool cut = false;
    QObject::connect(view, &TextView::loadCut, [&] { cut = true; });
    view->load(pathArgument(name));
    while (view->isLoading())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    const auto settle = [&] {
        QCoreApplication::processEvents();
        window.repaint();
    };
    settle();
    for (const int width : {900, 500, 700}) {
        window.resize(width, 480);
        settle();
    }
    QFont font = view->viewFont();
    font.setPointSize(font.pointSize() + 3);
    view->setViewFont(font);
    settle();
    QWidget *editor = view->focusProxy();
    for (const QKeyCombination key : {Qt::ControlModifier | Qt::Key_End, Qt::ControlModifier | Qt::Key_Home,
                                      QKeyCombination(Qt::Key_PageDown), Qt::ControlModifier | Qt::Key_A}) {
        QKeyEvent press(QEvent::KeyPress, key.key(), key.keyboardModifiers());
        QApplication::sendEvent(editor, &press);
        settle();
    }
    return QStringLiteral("shown ") + describe(*view->document(), view->isRich(), cut)
        + QStringLiteral(" selected=%1").arg(view->selectionLength());
}

// A file that changes under the reader after its first piece.
class ChangingFile : public QIODevice
{
public:
    ChangingFile(QFile &file, std::function<void()> change) : m_file(file), m_change(std::move(change))
    {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }

protected:
    qint64 readData(char *data, qint64 size) override
    {
        const qint64 n = m_file.read(data, size);
        if (m_change) {
            m_change();
            m_change = nullptr;
        }
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QFile &m_file;
    std::function<void()> m_change;
};

QString loadChanging(const QString &name, bool remove)
{
    QFile file;
    if (!openRegularFile(file, name))
        return QStringLiteral("failure: not opened");
    ChangingFile changing(file, [&] {
        if (remove)
            QFile::remove(name);
        else
            QFile::resize(name, 0);
    });
    return describe(DocumentLoader::load(changing, readingModeFor(name)));
}

QString chooseIn(const QString &dir, const QString &textFile)
{
    QFile text(textFile);
    if (!text.open(QIODevice::ReadOnly))
        return QStringLiteral("failure: no text file");
    const QString wanted = Cp1251::decode(text.readAll());
    if (!QDir::setCurrent(dir))
        return QStringLiteral("failure: no folder");
    LineList names;
    LineList files;
    names.load("names.txt");
    files.load("files.txt");
    int loads = 0;
    QString last;
    chooseSection(names, files, wanted, [&](const QByteArray &path) {
        ++loads;
        last = describe(DocumentLoader::load(path));
    });
    return QStringLiteral("chose names=%1 loads=%2 %3").arg(names.count()).arg(loads).arg(last);
}

QString restoreFont(const QString &dir)
{
    if (!QDir::setCurrent(dir))
        return QStringLiteral("failure: no folder");
    FontFile fontFile;
    QFont shown(QStringLiteral("Lucida Console"));
    QString failures;
    try {
        fontFile.load();
        shown = fontFile.withName(shown);
        shown = fontFile.withSize(shown, 96);
    } catch (const Failure &f) {
        failures += QStringLiteral(" restore: ") + f.message();
    }
    // The font must still measure text.
    const int width = QFontMetrics(shown).horizontalAdvance(QStringLiteral("Тальвир"));
    QString storedSize = QStringLiteral("none");
    try {
        fontFile.store(shown, 96);
        LineList stored;
        stored.load("font.dat");
        storedSize = QString::fromLatin1(stored.item(1));
    } catch (const Failure &f) {
        failures += QStringLiteral(" store: ") + f.message();
    }
    return QStringLiteral("font name-length=%1 pixels=%2 measured=%3 stored-size=%4%5")
        .arg(shown.family().size())
        .arg(shown.pixelSize())
        .arg(width > 0 ? "yes" : "no")
        .arg(storedSize, failures);
}

QString addToCatalogue(const QString &dir)
{
    if (!QDir::setCurrent(dir))
        return QStringLiteral("failure: no folder");
    Catalogue catalogue = Catalogue::readAtStart();
    QString failures;
    try {
        catalogue.throwNamesFailure();
        catalogue.throwFilesFailure();
    } catch (const Failure &f) {
        failures += QStringLiteral(" start: ") + f.message();
    }
    catalogue.append("N", "n.txt");
    try {
        catalogue.save();
    } catch (const Failure &f) {
        failures += QStringLiteral(" ok: ") + f.message();
    }
    return QStringLiteral("catalogue names=%1 files=%2%3")
        .arg(catalogue.names().count())
        .arg(catalogue.files().count())
        .arg(failures);
}

QString run(const QStringList &arguments)
{
    const QString command = arguments.value(1);
    const QString target = arguments.value(2);
    if (command == u"document")
        return describe(DocumentLoader::load(pathArgument(target)));
    if (command == u"show") {
        const LoadedDocument loaded = DocumentLoader::load(pathArgument(target));
        loaded.document->setTextWidth(800);
        const QSizeF size = loaded.document->size(); // lays out every paragraph and table
        return describe(loaded) + (size.height() > 0 ? QString() : QStringLiteral(" not laid out"));
    }
    if (command == u"shrink" || command == u"vanish")
        return loadChanging(target, command == u"vanish");
    if (command == u"lines") {
        LineList list;
        list.load(pathArgument(target));
        qsizetype longest = 0;
        for (const QByteArray &item : list.items())
            longest = std::max(longest, item.size());
        return QStringLiteral("lines count=%1 longest=%2").arg(list.count()).arg(longest);
    }
    if (command == u"choose")
        return chooseIn(target, arguments.value(3));
    if (command == u"font")
        return restoreFont(target);
    if (command == u"catalogue")
        return addToCatalogue(target);
    if (command == u"view")
        return showInView(target);
    return QStringLiteral("usage: hostileprobe document|show|shrink|vanish|lines|choose|font|catalogue|view ...");
}

// "peak-kb N cpu-ms T": the peak resident memory (Windows: the peak working
// set) and the processor time used, user and system.
QByteArray usageLine()
{
#ifdef Q_OS_WIN
    PROCESS_MEMORY_COUNTERS memory{};
    memory.cb = sizeof memory;
    GetProcessMemoryInfo(GetCurrentProcess(), &memory, sizeof memory);
    FILETIME created, exited, kernel, user;
    GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
    const auto ticks = [](const FILETIME &time) { // 100 ns each
        return (quint64(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    };
    const qint64 peakKb = qint64(memory.PeakWorkingSetSize / 1024);
    const qint64 cpuMs = qint64((ticks(kernel) + ticks(user)) / 10'000);
#else
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const qint64 peakKb = usage.ru_maxrss;
    const qint64 cpuMs = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000
        + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000;
#endif
    return "peak-kb " + QByteArray::number(peakKb) + " cpu-ms " + QByteArray::number(cpuMs);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QString result;
    try {
        result = run(app.arguments());
    } catch (const Failure &f) {
        result = QStringLiteral("failure: ") + f.message();
    }
    std::printf("%s\n%s\n", result.toUtf8().constData(), usageLine().constData());
    return 0;
}
