// The benchmark: generated dictionaries shown by the program's view and, side
// by side, by a bare QTextEdit and QPlainTextEdit, each measurement in a child
// process of its own. Prints one Markdown table (times in ms, memory in MB).
//   talvir_bench [--repeat N] [--quick] [--only TEXT] [--program]
// --repeat N takes the median of N runs (default 1); --quick leaves out the
// 16 MB files; --only runs the cases whose label holds TEXT; --program leaves
// out the bare widgets. Not a test: no
// figure fails anything. scripts/bench runs it under Xvfb.

#include "bench/dictionaries.h"
#include "bench/measure.h"
#include "catalogue/catalogue.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

using BenchMeasure::Shower;

namespace {

using Figures = QMap<QString, double>;

const char *showerArgument(Shower shower)
{
    switch (shower) {
    case Shower::Program: return "program";
    case Shower::TextEdit: return "textedit";
    case Shower::PlainTextEdit: return "plaintextedit";
    }
    return "";
}

struct Case
{
    QString label;
    QString file;
    QList<Shower> showers;
    bool jumpEarly = false; // also measure Ctrl+End right after the first paint
};

// Runs one measurement in a child process; empty figures when it failed.
Figures runChild(const QStringList &arguments)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), arguments);
    if (!child.waitForFinished(300'000)) {
        child.kill();
        child.waitForFinished();
        std::fprintf(stderr, "  timed out: %s\n", qPrintable(arguments.join(u' ')));
        return {};
    }
    Figures figures;
    for (const QByteArray &line : child.readAllStandardOutput().split('\n')) {
        if (!line.startsWith("RESULT"))
            continue;
        for (const QByteArray &pair : line.mid(6).trimmed().split(' ')) {
            const qsizetype eq = pair.indexOf('=');
            if (eq > 0)
                figures.insert(QString::fromLatin1(pair.left(eq)), pair.mid(eq + 1).toDouble());
        }
    }
    if (figures.isEmpty())
        std::fprintf(stderr, "  failed (exit %d): %s\n", child.exitCode(),
                     qPrintable(arguments.join(u' ')));
    return figures;
}

// The median of each figure over repeat runs.
Figures medianOf(const QStringList &arguments, int repeat)
{
    QMap<QString, QList<double>> runs;
    for (int i = 0; i < repeat; ++i) {
        const Figures figures = runChild(arguments);
        for (auto it = figures.begin(); it != figures.end(); ++it)
            runs[it.key()].append(it.value());
    }
    Figures medians;
    for (auto it = runs.begin(); it != runs.end(); ++it) {
        QList<double> values = it.value();
        std::sort(values.begin(), values.end());
        medians.insert(it.key(), values.at(values.size() / 2));
    }
    return medians;
}

QString cell(const Figures &figures, const QString &name)
{
    if (!figures.contains(name))
        return QStringLiteral("–");
    const double value = figures.value(name);
    return QString::number(value, 'f', value < 10 ? 1 : 0);
}

void printRow(const QString &file, const QString &measure, const QString &program,
              const QString &textEdit, const QString &plainTextEdit, const QString &ratio)
{
    std::printf("| %s | %s | %s | %s | %s | %s |\n", qPrintable(file), qPrintable(measure),
                qPrintable(program), qPrintable(textEdit), qPrintable(plainTextEdit),
                qPrintable(ratio));
    std::fflush(stdout);
}

void printCase(const QString &label, const QMap<Shower, Figures> &results)
{
    static const QList<std::pair<QString, QString>> measures = {
        {"firstPaint", "pick → first paint, ms"},
        {"loaded", "pick → fully loaded and laid out, ms"},
        {"loadStall", "longest stall while loading, ms"},
        {"peakMB", "peak memory, MB"},
        {"jumpEnd", "Ctrl+End right after the first paint, ms"},
        {"navStall", "longest step: Ctrl+Home/End, Page Down, scroll bar, ms"},
        {"selectAll", "Ctrl+A with auto-copy, ms"},
        {"clipboardText", "clipboard text read back after Ctrl+A, ms"},
        {"shiftUp", "Shift+Up with all selected, ms"},
    };
    for (const auto &[name, measure] : measures) {
        const Figures program = results.value(Shower::Program);
        if (!program.contains(name))
            continue;
        const Figures textEdit = results.value(Shower::TextEdit);
        QString ratio = QStringLiteral("–");
        if (textEdit.value(name) > 0)
            ratio = QString::number(program.value(name) / textEdit.value(name), 'f', 2) + u'×';
        printRow(label, measure, cell(program, name), cell(textEdit, name),
                 cell(results.value(Shower::PlainTextEdit), name), ratio);
    }
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

double elapsedMs(const std::function<void()> &run)
{
    QElapsedTimer timer;
    timer.start();
    run();
    return timer.nsecsElapsed() / 1e6;
}

// Loads and saves a catalogue of 100,000 sections in dir.
void measureCatalogue(const QString &dir)
{
    constexpr int count = 100'000;
    QDir().mkpath(dir);
    writeFile(dir + "/names.txt", BenchDictionaries::catalogueNames(count));
    writeFile(dir + "/files.txt", BenchDictionaries::catalogueFiles(count));
    const QString before = QDir::currentPath();
    QDir().mkpath(dir);
    QDir::setCurrent(dir);
    Catalogue catalogue;
    const double load = elapsedMs([&] {
        catalogue.loadNames();
        catalogue.loadFiles();
    });
    const double save = elapsedMs([&] { catalogue.save(); });
    QDir::setCurrent(before);
    printRow("catalogue, 100,000 sections", "load names.txt and files.txt, ms",
             QString::number(load, 'f', 1), "–", "–", "–");
    printRow("catalogue, 100,000 sections", "save both, ms", QString::number(save, 'f', 1), "–",
             "–", "–");
}

void copyFolder(const QString &from, const QString &to)
{
    QDir().mkpath(to);
    for (const QString &name : QDir(from).entryList(QDir::Files))
        QFile::copy(from + u'/' + name, to + u'/' + name);
}

void printStartup(const QString &label, const Figures &figures)
{
    printRow(label, "window shown, ms", cell(figures, "windowShown"), "–", "–", "–");
    printRow(label, "first paint, ms", cell(figures, "firstPaint"), "–", "–", "–");
    printRow(label, "start-up page fully loaded, ms", cell(figures, "loaded"), "–", "–", "–");
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() >= 4 && arguments.at(1) == "--measure") {
        const QString what = arguments.at(2);
        const Shower shower = what == "textedit"        ? Shower::TextEdit
                              : what == "plaintextedit" ? Shower::PlainTextEdit
                                                        : Shower::Program;
        return BenchMeasure::measureFile(shower, arguments.at(3), arguments.contains("--jump"));
    }
    if (arguments.size() >= 3 && arguments.at(1) == "--startup")
        return BenchMeasure::measureStartup(arguments.at(2));

    int repeat = 1;
    bool quick = false;
    bool programOnly = false;
    QString only;
    for (int i = 1; i < arguments.size(); ++i) {
        if (arguments.at(i) == "--repeat" && i + 1 < arguments.size())
            repeat = std::max(1, arguments.at(++i).toInt());
        else if (arguments.at(i) == "--quick")
            quick = true;
        else if (arguments.at(i) == "--only" && i + 1 < arguments.size())
            only = arguments.at(++i);
        else if (arguments.at(i) == "--program")
            programOnly = true;
    }

    QTemporaryDir dir;
    const QString at = dir.path() + u'/';
    using BenchDictionaries::LineEnd;
    const QList<Shower> all = {Shower::Program, Shower::TextEdit, Shower::PlainTextEdit};
    QList<Case> cases;
    struct Size
    {
        const char *name;
        qsizetype bytes;
    };
    QList<Size> sizes = {{"1 MB", 1'000'000}, {"4 MB", 4'000'000}};
    if (!quick)
        sizes.append({"16.7 MB", 16'700'000});
    std::fprintf(stderr, "generating dictionaries in %s\n", qPrintable(dir.path()));
    for (const Size &size : sizes) {
        const bool big = size.bytes > 10'000'000;
        const QString plain = at + QStringLiteral("plain-crlf-%1.txt").arg(size.bytes);
        writeFile(plain, BenchDictionaries::plain(size.bytes, LineEnd::CrLf));
        cases.append({QStringLiteral("plain CR LF, %1").arg(size.name), plain, all, big});
        if (big) {
            const QString lf = at + QStringLiteral("plain-lf-%1.txt").arg(size.bytes);
            writeFile(lf, BenchDictionaries::plain(size.bytes, LineEnd::Lf));
            cases.append({QStringLiteral("plain LF, %1").arg(size.name), lf, {Shower::Program}});
            const QString cr = at + QStringLiteral("plain-cr-%1.txt").arg(size.bytes);
            writeFile(cr, BenchDictionaries::plain(size.bytes, LineEnd::Cr));
            cases.append({QStringLiteral("plain CR, %1").arg(size.name), cr, {Shower::Program}});
        }
        const QString rtf = at + QStringLiteral("dictionary-%1.rtf").arg(size.bytes);
        writeFile(rtf, BenchDictionaries::rtf(size.bytes));
        cases.append({QStringLiteral("RTF dictionary, %1").arg(size.name), rtf, all, big});
    }
    const QString table = at + QStringLiteral("table-20000.rtf");
    writeFile(table, BenchDictionaries::rtfTable(20'000));
    cases.append({QStringLiteral("RTF, one table of 20,000 rows (%1 MB)")
                      .arg(QFile(table).size() / 1e6, 0, 'f', 1),
                  table, {Shower::Program, Shower::TextEdit}, false});

    std::printf("| file | measure | program | QTextEdit | QPlainTextEdit | program / QTextEdit |\n");
    std::printf("|---|---|---|---|---|---|\n");
    for (const Case &c : cases) {
        if (!only.isEmpty() && !c.label.contains(only))
            continue;
        QMap<Shower, Figures> results;
        for (Shower shower : c.showers) {
            if (programOnly && shower != Shower::Program)
                continue;
            std::fprintf(stderr, "%s: %s\n", qPrintable(c.label), showerArgument(shower));
            Figures figures = medianOf({"--measure", showerArgument(shower), c.file}, repeat);
            if (c.jumpEarly) {
                const Figures early =
                    medianOf({"--measure", showerArgument(shower), c.file, "--jump"}, repeat);
                if (early.contains("jumpEnd"))
                    figures.insert("jumpEnd", early.value("jumpEnd"));
            }
            results.insert(shower, figures);
        }
        printCase(c.label, results);
    }

    if (only.isEmpty() || QStringLiteral("catalogue").contains(only))
        measureCatalogue(at + "catalogue");
    if (only.isEmpty() || QStringLiteral("start-up").contains(only)) {
        const QString demo = at + "demo";
        copyFolder(QStringLiteral(TALVIR_DEMO_DIR), demo);
        std::fprintf(stderr, "start-up on the demo folder\n");
        printStartup("start-up on the demo folder", medianOf({"--startup", demo}, repeat));
        if (!quick) {
            const QString bigStart = at + "big-start";
            copyFolder(QStringLiteral(TALVIR_DEMO_DIR), bigStart);
            QFile::remove(bigStart + "/zelmos.txt");
            writeFile(bigStart + "/zelmos.txt",
                      BenchDictionaries::plain(16'700'000, LineEnd::CrLf));
            std::fprintf(stderr, "start-up with a 16.7 MB start-up page\n");
            printStartup("start-up, 16.7 MB zelmos.txt",
                         medianOf({"--startup", bigStart}, repeat));
        }
    }
    return 0;
}
