// The benchmark: generated dictionaries of every shape the view must hold,
// shown by the program's view and, side by side, by a bare QTextEdit and
// QPlainTextEdit, each measurement in a child process of its own. For every
// gesture it reports the longest stall: how long the window could not answer,
// as a user feels it. Prints one Markdown table (times in ms, memory in MB).
// Not a test: no figure fails anything. scripts/bench runs it under Xvfb;
// talvir_bench --help says how to pick one shape and gesture.

#include "bench/dictionaries.h"
#include "bench/measure.h"
#include "catalogue/catalogue.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>

using BenchMeasure::Shower;

namespace {

// Printed on stdout for --help and on stderr for an option main does not know. The defaults it
// quotes (1 run, 300 seconds, 11 start-up runs) are typed by hand here and set again in main, so a
// change there has to be repeated in this text.
const char usage[] =
    "Usage: talvir_bench [--only SHAPES] [--gesture GESTURES] [--quick] [--program]\n"
    "                    [--widgets] [--repeat N] [--timeout SECONDS]\n"
    "                    [--stallmeter PATH] [--list]\n"
    "\n"
    "Generates dictionaries of each shape, shows each in the program's view and in a\n"
    "bare QTextEdit and QPlainTextEdit (each in a child process of its own), does each\n"
    "gesture and prints one Markdown table. A stall is how late a 10 ms timer in the\n"
    "measured process came: how long its window could not answer.\n"
    "\n"
    "  --only SHAPES       shapes to run, comma-separated: a shape's name or part of its\n"
    "                      label (plain-crlf, one-line, rtf, table, ...; see --list)\n"
    "  --gesture GESTURES  gestures to run, comma-separated (see --list); the load is\n"
    "                      always measured\n"
    "  --quick             the program only, one run: one shape and gesture in a minute,\n"
    "                      e.g. --quick --only one-line --gesture width\n"
    "  --program           leave out the bare Qt widgets\n"
    "  --widgets           the bare Qt widgets only (their figures do not change with\n"
    "                      the program's code)\n"
    "  --repeat N          the median of N runs of each measurement (default 1; the\n"
    "                      start-up's at least 11)\n"
    "  --timeout SECONDS   give up on one measurement after this long (default 300)\n"
    "  --stallmeter PATH   also measure the stall of the load and of each later gesture\n"
    "                      from outside: PATH is stallmeter.py (../shared/tools/), which\n"
    "                      pings the window every 10 ms as a window manager does and\n"
    "                      times the answers (needs python3-xlib)\n"
    "  --list              print the shapes and gestures and exit\n";

using Figures = QMap<QString, double>;

// The word that stands for a shower on the child's command line. main turns it back into a Shower
// after "--measure", taking any word but "textedit" and "plaintextedit" as the program, so a new
// shower needs a case here, a test there and a column in printRow.
const char *showerArgument(Shower shower)
{
    switch (shower) {
    case Shower::Program: return "program";
    case Shower::TextEdit: return "textedit";
    case Shower::PlainTextEdit: return "plaintextedit";
    }
    // Reached only by a value that has no case above.
    return "";
}

// One thing done to a shown dictionary, as --gesture and --list know it.
struct Gesture
{
    // Used unchanged in three places: what the user types after --gesture, what --list prints, and
    // what the child process is told to do.
    const char *name;
    const char *what;
    bool early; // done at once after the pick, in a process of its own
};

// main picks the wanted gestures by walking this list, so they reach the child in this order,
// whatever order the user typed. A gesture marked early must also have a name ending in "-early":
// the parent sorts by the flag, but the child chooses between measureEarly and measureGestures by
// that ending.
const QList<Gesture> gestures = {
    {"load", "the pick: first paint, fully loaded, longest stall, peak memory", false},
    {"width", "widen the window (800 to 1100 px), then narrow it (to 640 px); memory after", false},
    {"font", "change the font (DejaVu Serif 15)", false},
    {"zoom", "zoom in one step (Ctrl+=; a bare widget's zoomIn)", false},
    {"zoom-narrow", "RTF at a window of 400 px: picked while the view is 24 steps zoomed in, "
                    "24 steps more asked for, Ctrl+End (the program only)", false},
    {"end", "Ctrl+End, once loaded", false},
    {"home", "Ctrl+Home, once loaded", false},
    {"pagedown", "Page Down from the top, once loaded", false},
    {"scroll", "drag the scroll bar to the middle, then to the end", false},
    {"marks", "the search window's marks of a word on every line, then the scroll bar "
              "dragged to the middle, a page on and to the end with them (the program only)", false},
    {"select-all", "Ctrl+A with the auto-copy, once loaded", false},
    {"paste", "another program (xclip) reads the clipboard after that Ctrl+A", false},
    {"shift-up", "Shift+Up with everything selected", false},
    {"word-right", "Ctrl+Right from just before the first hidden break of a long line (the "
                   "same place in a bare widget)", false},
    {"double-click", "a double click on the word there", false},
    {"find-early", "Find Next for the word on the last line, at once after the pick", true},
    {"select-early", "Ctrl+A and a paste elsewhere at once after the pick; the length pasted "
                     "against the whole text's",
     true},
    {"end-early", "Ctrl+End at once after the pick", true},
};

// One generated dictionary and who shows it. The fields are filled by position in shapes(), so a
// new field belongs at the end, with a default.
struct Shape
{
    // A filter must equal this name exactly, while part of the label is enough (see matchesAny).
    QString name;  // for --only
    QString label; // in the table
    QString fileName;
    // A function and not the bytes themselves: listing or filtering the shapes then builds no
    // text, and one dictionary at a time is made when its turn comes.
    std::function<QByteArray()> generate;
    // A shower left out here is not run for this shape, and its cells in the table show a dash.
    QList<Shower> showers;
    // A bare widget may take minutes where the program does not.
    int widgetTimeoutSeconds = 300;
};

// The shower sets are named once so that the shapes below share them; shapes of interest for the
// program alone give {Shower::Program} in place.
const QList<Shower> allShowers = {Shower::Program, Shower::TextEdit, Shower::PlainTextEdit};
// A bare QPlainTextEdit drops tables and pictures: no comparison there.
const QList<Shower> richShowers = {Shower::Program, Shower::TextEdit};

// Builds the list afresh on each call, which is cheap since the generators are only stored. Where
// the last field is omitted the widget limit stays at 300 seconds; "one-line" lowers it to 90.
QList<Shape> shapes()
{
    using namespace BenchDictionaries;
    // Being constexpr lets the lambdas below use it without capturing it. The labels state the
    // size as typed text, so a new value here needs new labels too.
    constexpr qsizetype size = 16'700'000;
    return {
        {"plain-crlf", "plain 16.7 MB, CR LF", "plain-crlf.txt",
         [] { return plain(size, LineEnd::CrLf); }, allShowers},
        {"plain-lf", "plain 16.7 MB, LF", "plain-lf.txt", [] { return plain(size, LineEnd::Lf); },
         {Shower::Program}},
        {"plain-cr", "plain 16.7 MB, CR", "plain-cr.txt", [] { return plain(size, LineEnd::Cr); },
         {Shower::Program}},
        {"short-lines", "1,000,000 short lines", "short-lines.txt",
         [] { return shortLines(1'000'000); }, allShowers},
        {"one-line", "one 16 MB line", "one-line.txt", [] { return oneLine(16'000'000); },
         allShowers, 90},
        {"one-run", "one 16 MB line without a space", "one-run.txt",
         [] { return oneRun(16'000'000); }, {Shower::Program}},
        {"rtf", "RTF dictionary 16.7 MB", "dictionary.rtf", [] { return rtf(size); }, allShowers},
        {"table", "RTF, 20,000 unbordered rows", "table-unbordered.rtf",
         [] { return rtfTable(20'000, false); }, richShowers},
        {"tables", "RTF, 2,000 ten-row tables with text between", "tables.rtf",
         [] { return rtfTables(2'000, 10, 17'700'000); }, richShowers},
        {"long-cells", "RTF, 20 rows of 8 cells of 8,000 letters without a space", "long-cells-8.rtf",
         [] { return rtfLongCells(20, 8, 8000); }, richShowers},
        {"long-cells-32", "RTF, 20 rows of 32 cells of 8,000 letters without a space", "long-cells-32.rtf",
         [] { return rtfLongCells(20, 32, 8000); }, richShowers},
        {"nested-long-cells", "RTF, the 20 rows of 8 long cells nested in a cell", "nested-long-cells.rtf",
         [] { return rtfNestedLongCells(20, 8, 8000); }, richShowers},
        {"line-breaks", "RTF, one paragraph of 600,000 lines ended by line breaks", "line-breaks.rtf",
         [] { return rtfLineBreaks(600'000); }, richShowers},
        {"pictures", "RTF, 2,000 small pictures", "pictures.rtf",
         [] { return rtfPictures(2'000); }, richShowers},
    };
}

// Runs one measurement in a child process; the figures it printed before it
// ended, failed or timed out.
Figures runChild(const QStringList &arguments, int timeoutSeconds)
{
    // The program starts itself again with other arguments. The child's stderr goes straight to
    // the terminal, and its stdout is kept for the figures, so whatever a child wants to tell the
    // user belongs on stderr.
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), arguments);
    bool timedOut = false;
    if (!child.waitForFinished(timeoutSeconds * 1000)) {
        // Killing only asks for the end; the second wait lets the process really go before its
        // output is read and before the next measurement starts beside it.
        child.kill();
        child.waitForFinished();
        timedOut = true;
        std::fprintf(stderr, "  timed out after %d s: %s\n", timeoutSeconds,
                     qPrintable(arguments.join(u' ')));
    } else if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
        std::fprintf(stderr, "  failed (exit %d): %s\n", child.exitCode(),
                     qPrintable(arguments.join(u' ')));
    }
    Figures figures;
    // Read after a failure or a timeout as well: the lines a child managed to print still count,
    // and only the later figures are missing.
    for (const QByteArray &line : child.readAllStandardOutput().split('\n')) {
        if (!line.startsWith("RESULT"))
            continue;
        // The 6 skips the word RESULT. A line "RESULT fontStall=12.5 zoomStall=7" gives fontStall
        // 12.5 and zoomStall 7. Other lines are passed over, so a child may print them freely.
        for (const QByteArray &pair : line.mid(6).trimmed().split(' ')) {
            const qsizetype eq = pair.indexOf('=');
            // Pieces with no "=" or with nothing before it are dropped; this covers the empty
            // pieces that doubled spaces leave.
            if (eq > 0)
                figures.insert(QString::fromLatin1(pair.left(eq)), pair.mid(eq + 1).toDouble());
        }
    }
    // Kept among the figures as a figure of its own, holding the limit in seconds. cell turns it
    // into "> 300 s" for what is missing, and main uses it to skip the later gestures of a bare
    // widget.
    if (timedOut)
        figures.insert(QStringLiteral("timedOut"), timeoutSeconds);
    return figures;
}

// The median of each figure over repeat runs.
Figures medianOf(const QStringList &arguments, int repeat, int timeoutSeconds)
{
    // Gathers the values by figure name, not by run. A figure that some runs did not reach has
    // fewer values, and its median is taken over those it has.
    QMap<QString, QList<double>> runs;
    for (int i = 0; i < repeat; ++i) {
        const Figures figures = runChild(arguments, timeoutSeconds);
        for (auto it = figures.begin(); it != figures.end(); ++it)
            runs[it.key()].append(it.value());
    }
    Figures medians;
    for (auto it = runs.begin(); it != runs.end(); ++it) {
        QList<double> values = it.value();
        std::sort(values.begin(), values.end());
        // With three runs of 12, 9 and 30 the sorted list is 9, 12, 30 and index 1 gives 12. With
        // an even number it is the upper of the two middle values: index 2 of 4. Each list holds
        // at least one value, since it is created by an append. Every figure is sorted by itself,
        // so one column may mix figures from different runs.
        medians.insert(it.key(), values.at(values.size() / 2));
    }
    return medians;
}

// One decimal below 10, none from there on: 7.3 stays "7.3" and 42.6 becomes "43".
QString number(double value) { return QString::number(value, 'f', value < 10 ? 1 : 0); }

// The text of one table cell. The order of the tests matters: a missing figure is settled first,
// then a negative one, and only then the names with a format of their own.
QString cell(const Figures &figures, const QString &name)
{
    // "pastedEarly" is a row and not a figure any child is expected to report: it is put together
    // from wholeMchars and earlyPastedMchars, so its presence is judged by wholeMchars.
    if (!figures.contains(name == QLatin1String("pastedEarly") ? QStringLiteral("wholeMchars")
                                                                : name)) {
        // A measurement that timed out leaves the figures it had not reached.
        if (figures.contains(QStringLiteral("timedOut")))
            return QStringLiteral("> %1 s").arg(figures.value(QStringLiteral("timedOut")));
        // No figure and no timeout, for instance a shower that was not run for this shape.
        return QStringLiteral("–");
    }
    const double value = figures.value(name);
    // A negative figure is a mark and not a time; printShape keeps it out of the ratio for the
    // same reason.
    if (value < 0)
        return QStringLiteral("did not settle");
    if (name == QLatin1String("findFound"))
        return value > 0 ? QStringLiteral("found") : QStringLiteral("NOT FOUND");
    if (name == QLatin1String("pastedEarly")) {
        const double whole = figures.value("wholeMchars");
        const double early = figures.value("earlyPastedMchars");
        const QString both = QString::number(early, 'f', 2) + QStringLiteral(" of ")
                             + QString::number(whole, 'f', 2);
        // The unit is a million characters, so 1e-6 is one character: the paste counts as whole
        // when the two lengths differ by less than that. For 16.7 of 16.7 the cell reads "whole,
        // 16.70 of 16.70", for 0.5 it reads "0.50 of 16.70".
        return std::abs(early - whole) < 1e-6 ? QStringLiteral("whole, ") + both : both;
    }
    // Two decimals, because number would show a text of 16.7 million characters as 17.
    if (name.endsWith(QLatin1String("Mchars")))
        return QString::number(value, 'f', 2);
    return number(value);
}

// Takes finished texts in the order of the header main prints. They go into the row as they are,
// so a "|" in a label or a measure would split its cell in two.
void printRow(const QString &file, const QString &measure, const QString &program,
              const QString &textEdit, const QString &plainTextEdit, const QString &ratio)
{
    std::printf("| %s | %s | %s | %s | %s | %s |\n", qPrintable(file), qPrintable(measure),
                qPrintable(program), qPrintable(textEdit), qPrintable(plainTextEdit),
                qPrintable(ratio));
    // Sends each row out at once, also into a pipe or a file, so that the finished part of a long
    // run can be read and is kept if the run is stopped.
    std::fflush(stdout);
}

// Prints the rows of one shape, in the order of the list below. A shower missing from results
// gives an empty set of figures, which cell shows as dashes.
void printShape(const QString &label, const QMap<Shower, Figures> &results)
{
    // The first text of each pair is the name the child prints in its RESULT line, and its ending
    // decides the treatment: "Stall" gets a ratio and may get a second row with the ping, "MB"
    // gets a ratio, "Mchars" gets two decimals in cell. A figure that is not listed here is not
    // shown.
    static const QList<std::pair<QString, QString>> measures = {
        {"firstPaint", "pick → first paint, ms"},
        {"loaded", "pick → fully loaded and laid out, ms"},
        {"loadStall", "longest stall while loading, ms"},
        {"peakMB", "peak memory when loaded, MB"},
        {"width1Stall", "first width change, longest stall, ms"},
        {"width2Stall", "second width change, longest stall, ms"},
        {"rssAfterWidthMB", "memory after the width changes, MB"},
        {"peakAfterWidthMB", "peak memory up to then, MB"},
        {"fontStall", "font change, longest stall, ms"},
        {"zoomStall", "zoom in (Ctrl+=), longest stall, ms"},
        {"zoomNarrowPickStall", "400 px, picked 24 steps zoomed in: longest stall to the end of the load, ms"},
        {"zoomNarrowPickSteps", "the steps it shows"},
        {"zoomNarrowPickPx", "its height then, px"},
        {"zoomNarrowKeysStall", "24 steps more asked for one at a time, longest stall, ms"},
        {"zoomNarrowSteps", "the steps it shows then"},
        {"zoomNarrowPx", "its height then, px"},
        {"zoomNarrowEndStall", "Ctrl+End then, longest stall, ms"},
        {"zoomNarrowAtEnd", "the caret at the end after it (1: yes)"},
        {"zoomWideSteps", "at 1,100 px, 24 steps more asked for: the steps it shows"},
        {"zoomNarrowedStall", "narrowed to 400 px then, longest stall, ms"},
        {"zoomNarrowedSteps", "the steps it shows then"},
        {"zoomNarrowedPx", "its height then, px"},
        {"endStall", "Ctrl+End, longest stall, ms"},
        {"homeStall", "Ctrl+Home, longest stall, ms"},
        {"pageDownStall", "Page Down, longest stall, ms"},
        {"scrollStall", "scroll bar dragged to the middle, then the end, longest stall, ms"},
        {"marksStall", "search window's marks on screen, then scrolled, longest stall, ms"},
        {"marksPageStall", "a page on with those marks, longest stall, ms"},
        {"marksShown", "marks on screen at the end"},
        {"selectAllStall", "Ctrl+A with auto-copy, longest stall, ms"},
        {"pasteStall", "another program pastes it, longest stall, ms"},
        {"pasteMs", "that paste takes, ms"},
        {"pastedMchars", "characters pasted, millions"},
        {"shiftUpStall", "Shift+Up with all selected, longest stall, ms"},
        {"wordRightStall", "Ctrl+Right at a hidden break, longest stall, ms"},
        {"doubleClickStall", "double click on the word there, longest stall, ms"},
        {"endEarlyStall", "Ctrl+End at once after the pick, longest stall, ms"},
        {"findFound", "find the last line's word at once after the pick"},
        {"findMs", "that find: until the word is selected, ms"},
        {"findStall", "that find: longest stall, ms"},
        {"selectStall", "Ctrl+A and paste at once after the pick, longest stall, ms"},
        {"earlyPasteMs", "that paste takes, ms"},
        {"pastedEarly", "that paste: characters (millions) of the whole text"},
    };
    for (const auto &[name, measure] : measures) {
        const Figures program = results.value(Shower::Program);
        const QString key = name == QLatin1String("pastedEarly") ? QStringLiteral("wholeMchars")
                                                                  : name;
        // A row appears only if at least one shower reported the figure, so gestures that were not
        // asked for leave no empty rows.
        if (std::none_of(results.begin(), results.end(),
                         [&](const Figures &figures) { return figures.contains(key); }))
            continue;
        const Figures textEdit = results.value(Shower::TextEdit);
        QString ratio = QStringLiteral("–");
        if (name.endsWith(QLatin1String("Stall")) || name.endsWith(QLatin1String("MB"))
            || name == QLatin1String("loaded") || name == QLatin1String("firstPaint")) {
            // A ratio needs a QTextEdit figure above zero, which rules out a missing one, a
            // division by zero and the negative mark, and a program figure that is present and not
            // negative. 50 ms against 200 ms gives "0.25×": below 1 the program is the quicker or
            // smaller.
            if (textEdit.value(name) > 0 && program.contains(name) && program.value(name) >= 0)
                ratio = QString::number(program.value(name) / textEdit.value(name), 'f', 2) + u'×';
        }
        printRow(label, measure, cell(program, name), cell(textEdit, name),
                 cell(results.value(Shower::PlainTextEdit), name), ratio);
        QString ping = name;
        // The outside measurement has the same name with another ending: fontStall is joined by
        // fontPing. For names without "Stall" nothing is replaced, and the comparison below then
        // keeps such a row from being printed twice.
        ping.replace(QLatin1String("Stall"), QLatin1String("Ping"));
        if (ping != name
            && std::any_of(results.begin(), results.end(),
                           [&](const Figures &figures) { return figures.contains(ping); }))
            printRow(label, QStringLiteral("the same, from outside (window-manager ping), ms"),
                     cell(program, ping), cell(textEdit, ping),
                     cell(results.value(Shower::PlainTextEdit), ping), QStringLiteral("–"));
    }
}

// False when the file cannot be opened or takes fewer bytes than given. An older file of that name
// is emptied first. The file is closed on return, before a child is started to read it.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// Wall-clock time of one call, with the fraction kept: 1,500,000 ns come back as 1.5.
double elapsedMs(const std::function<void()> &run)
{
    QElapsedTimer timer;
    timer.start();
    run();
    return timer.nsecsElapsed() / 1e6;
}

// Loads a catalogue of 100,000 sections in dir, looks a name up in it and
// saves it.
void measureCatalogue(const QString &dir)
{
    constexpr int count = 100'000;
    QDir().mkpath(dir);
    writeFile(dir + "/names.txt", BenchDictionaries::catalogueNames(count));
    writeFile(dir + "/files.txt", BenchDictionaries::catalogueFiles(count));
    const QString before = QDir::currentPath();
    // The catalogue object is given no folder, so the process itself steps into the one with the
    // generated names.txt and files.txt. Writing them stays outside the timed parts.
    QDir::setCurrent(dir);
    Catalogue catalogue;
    // Load, lookup and save work on the same object and must stay in this order: the lookup pays
    // for what the load put off, and the save writes what was loaded.
    const double load = elapsedMs([&] {
        catalogue.loadNames();
        catalogue.loadFiles();
    });
    // The first lookup makes the lines that loading left in one piece.
    const double lookup = elapsedMs([&] {
        // The callback does nothing, so the time holds the lookup alone and no page is shown.
        catalogue.choose(QStringLiteral("no such section"), [](const QByteArray &) {});
    });
    const double save = elapsedMs([&] { catalogue.save(); });
    // Steps back out, so that the rest of the run does not stand in a temporary folder that is
    // removed at the end.
    QDir::setCurrent(before);
    printRow("catalogue, 100,000 sections", "load names.txt and files.txt, ms", number(load), "–",
             "–", "–");
    printRow("catalogue, 100,000 sections", "first lookup of a name (the lines made), ms",
             number(lookup), "–", "–", "–");
    printRow("catalogue, 100,000 sections", "save both, ms", number(save), "–", "–", "–");
}

// Copies the files directly in the folder, not its subfolders. QFile::copy does not overwrite, so
// the target should be a new folder, as it is for both start-ups.
void copyFolder(const QString &from, const QString &to)
{
    QDir().mkpath(to);
    for (const QString &name : QDir(from).entryList(QDir::Files))
        QFile::copy(from + u'/' + name, to + u'/' + name);
}

// The start-up in a copy of the demo folder whose catalogue has count names
// (the demo's own sections first).
Figures startup(const QString &dir, int count, int repeat, int timeoutSeconds)
{
    // Works on a copy because the two catalogue files are rewritten below; the demo folder itself
    // stays as it is.
    copyFolder(QStringLiteral(TALVIR_DEMO_DIR), dir);
    QFile demoNames(dir + "/names.txt");
    QFile demoFiles(dir + "/files.txt");
    if (!demoNames.open(QIODevice::ReadOnly) || !demoFiles.open(QIODevice::ReadOnly))
        return {};
    QList<QByteArray> names = demoNames.readAll().split('\n');
    QList<QByteArray> files = demoFiles.readAll().split('\n');
    // Both files are fully read by now and are closed before writeFile opens the same paths again
    // and empties them.
    demoNames.close();
    demoFiles.close();
    // Joins the first lines of the demo's list, at most count of them, with the generated rest.
    // Trimming takes off a carriage return left by the split at the line feed, so that "\r\n" does
    // not double it.
    const auto firstLines = [&](const QList<QByteArray> &lines, const QByteArray &more) {
        QByteArray text;
        for (int i = 0; i < std::min<qsizetype>(count, lines.size()); ++i) {
            if (!lines.at(i).trimmed().isEmpty())
                text += lines.at(i).trimmed() + "\r\n";
        }
        return text + more;
    };
    // Zero when the demo alone has enough lines, as for a small count. It is worked out from the
    // names and used for both files, so that as many generated files as generated names are added.
    const int generated = std::max(0, count - int(names.size()));
    writeFile(dir + "/names.txt", firstLines(names, BenchDictionaries::catalogueNames(generated)));
    writeFile(dir + "/files.txt", firstLines(files, BenchDictionaries::catalogueFiles(generated)));
    // The measurement runs in child processes like the others; main answers "--startup" with
    // measureStartup on this folder.
    return medianOf({"--startup", dir}, repeat, timeoutSeconds);
}

// Puts the small and the large catalogue under each other, measure by measure, and then their
// difference: 40 ms and 55 ms give "later by" 15. The difference can be negative, and it is left
// out when either side lacks the figure.
void printStartups(const Figures &few, const Figures &many)
{
    static const QList<std::pair<QString, QString>> measures = {
        {"windowShown", "main window's show() returned, ms"},
        {"viewPaint", "first paint of the window with its view, ms"},
        {"loaded", "start-up page fully loaded, ms"},
    };
    for (const auto &[name, measure] : measures) {
        printRow("start-up, 2 names", measure, cell(few, name), "–", "–", "–");
        printRow("start-up, 100,000 names", measure, cell(many, name), "–", "–", "–");
        if (few.contains(name) && many.contains(name))
            printRow("start-up, 100,000 names", measure + QStringLiteral(": later by"),
                     number(many.value(name) - few.value(name)), "–", "–", "–");
    }
}

// No filters means everything. Otherwise one match is enough: the exact name, or a part of the
// label in any case. So "table" picks the shapes "table" and "tables", the second through its
// label, and "rtf" picks every shape with RTF in its label.
bool matchesAny(const QStringList &filters, const QString &name, const QString &label)
{
    if (filters.isEmpty())
        return true;
    for (const QString &filter : filters) {
        if (name == filter || label.contains(filter, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

// Splits at commas and strips the spaces around each item: "width, end" gives "width" and "end".
QStringList splitList(const QString &list)
{
    QStringList items = list.split(u',', Qt::SkipEmptyParts);
    for (QString &item : items)
        item = item.trimmed();
    return items;
}

// The last two lines of the shapes, startup and catalogue, are not in shapes(): main handles them
// by themselves after the loop, so they are typed here by hand.
void printList()
{
    std::printf("Shapes (--only):\n");
    for (const Shape &shape : shapes())
        std::printf("  %-12s %s\n", qPrintable(shape.name), qPrintable(shape.label));
    std::printf("  %-12s %s\n", "startup",
                "the program's start-up with 2 names and with 100,000 names, to the view's first "
                "paint");
    std::printf("  %-12s %s\n", "catalogue", "load and save a catalogue of 100,000 names");
    std::printf("Gestures (--gesture):\n");
    for (const Gesture &gesture : gestures)
        std::printf("  %-12s %s\n", gesture.name, gesture.what);
}

} // namespace

// One program in two roles: started by the user it generates the files, starts the children and
// prints the table; started by runChild with "--measure" or "--startup" it does one measurement
// and returns its status.
int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    // The child's arguments are the shower's word, the file and the gestures, in the order main
    // passes them further down. These two tests come before the options are read, because the
    // option loop does not know either word.
    if (arguments.size() >= 4 && arguments.at(1) == "--measure") {
        const QString what = arguments.at(2);
        const Shower shower = what == "textedit"        ? Shower::TextEdit
                              : what == "plaintextedit" ? Shower::PlainTextEdit
                                                        : Shower::Program;
        const QString gesture = arguments.size() >= 5 ? arguments.at(4) : QString();
        // An early gesture comes alone, as it needs a process in which nothing was done before it;
        // the others come as one comma-separated list and share a process.
        if (gesture.endsWith(QLatin1String("-early")))
            return BenchMeasure::measureEarly(shower, arguments.at(3), gesture);
        return BenchMeasure::measureGestures(shower, arguments.at(3), splitList(gesture));
    }
    if (arguments.size() >= 3 && arguments.at(1) == "--startup")
        return BenchMeasure::measureStartup(arguments.at(2));

    int repeat = 1;
    int timeoutSeconds = 300;
    bool programOnly = false;
    bool widgetsOnly = false;
    QStringList onlyShapes;
    QStringList onlyGestures;
    for (int i = 1; i < arguments.size(); ++i) {
        const QString argument = arguments.at(i);
        // An option that needs a value but stands last matches none of its branches and ends in
        // the usage text.
        const bool hasValue = i + 1 < arguments.size();
        if (argument == "--repeat" && hasValue) {
            // Text that is not a number reads as 0, and max lifts it to 1, so at least one run is
            // made. The timeout below is treated alike.
            repeat = std::max(1, arguments.at(++i).toInt());
        } else if (argument == "--timeout" && hasValue) {
            timeoutSeconds = std::max(1, arguments.at(++i).toInt());
        } else if (argument == "--quick" || argument == "--program") {
            programOnly = true;
        } else if (argument == "--widgets") {
            widgetsOnly = true;
        } else if (argument == "--only" && hasValue) {
            onlyShapes = splitList(arguments.at(++i));
        } else if (argument == "--gesture" && hasValue) {
            onlyGestures = splitList(arguments.at(++i));
        } else if (argument == "--stallmeter" && hasValue) {
            // The measuring children read it (see PingMeter).
            qputenv("TALVIR_BENCH_STALLMETER", QFileInfo(arguments.at(++i)).absoluteFilePath().toLocal8Bit());
        } else if (argument == "--list") {
            printList();
            return 0;
        } else {
            // The same text in two roles: asked for, it is the answer, with status 0; after an
            // unknown option it is an error, with status 1.
            const bool help = argument == "--help" || argument == "-h";
            std::fputs(usage, help ? stdout : stderr);
            return help ? 0 : 1;
        }
    }
    // Checked before anything is generated, so a mistyped gesture is reported at once and not
    // after minutes of measuring.
    for (const QString &name : onlyGestures) {
        if (std::none_of(gestures.begin(), gestures.end(),
                         [&](const Gesture &g) { return name == QLatin1String(g.name); })) {
            std::fprintf(stderr, "unknown gesture: %s (see --list)\n", qPrintable(name));
            return 1;
        }
    }
    const auto gestureWanted = [&](const Gesture &gesture) {
        return onlyGestures.isEmpty() || onlyGestures.contains(QLatin1String(gesture.name));
    };
    QStringList loadedGestures; // the ones done in the loading process
    QStringList earlyGestures;
    for (const Gesture &gesture : gestures) {
        if (gestureWanted(gesture))
            (gesture.early ? earlyGestures : loadedGestures).append(QLatin1String(gesture.name));
    }
    // With only early gestures asked for, the load is still worth a line.
    if (loadedGestures.isEmpty())
        loadedGestures.append(QStringLiteral("load"));

    // Removed with all its contents when main returns, so the generated files last as long as this
    // object.
    QTemporaryDir dir;
    const QString at = dir.path() + u'/';
    std::fprintf(stderr, "generating dictionaries in %s\n", qPrintable(dir.path()));

    // The header goes out once; the rows of every shape, the catalogue and the start-up continue
    // the same table.
    std::printf("| file | measure | program | QTextEdit | QPlainTextEdit | program / QTextEdit |\n");
    std::printf("|---|---|---|---|---|---|\n");
    for (const Shape &shape : shapes()) {
        if (!matchesAny(onlyShapes, shape.name, shape.label))
            continue;
        const QString file = at + shape.fileName;
        // Generated once and written to one file, so that all showers of a shape are measured on
        // the same bytes.
        const QByteArray bytes = shape.generate();
        if (!writeFile(file, bytes)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
            return 2;
        }
        // The size in the label is the real one, in millions of bytes: 16,700,000 bytes read "16.7
        // MB".
        const QString label =
            shape.label + QStringLiteral(" (%1 MB)").arg(bytes.size() / 1e6, 0, 'f', 1);
        QMap<Shower, Figures> results;
        for (Shower shower : shape.showers) {
            if ((programOnly && shower != Shower::Program)
                || (widgetsOnly && shower == Shower::Program))
                continue;
            std::fprintf(stderr, "%s: %s\n", qPrintable(label), showerArgument(shower));
            // The smaller limit wins for a bare widget: "one-line" gives it 90 seconds under the
            // default of 300, but 60 with --timeout 60. The program is held to --timeout alone.
            const int timeout = shower == Shower::Program
                                    ? timeoutSeconds
                                    : std::min(timeoutSeconds, shape.widgetTimeoutSeconds);
            Figures figures = medianOf(
                {"--measure", showerArgument(shower), file, loadedGestures.join(u',')}, repeat,
                timeout);
            // A bare widget reads the whole file before anything else: when
            // that did not end, no gesture after the pick would either.
            if (figures.contains(QStringLiteral("timedOut")) && shower != Shower::Program) {
                // The figures up to the timeout are kept, so the table still shows how far the
                // widget came.
                results.insert(shower, figures);
                continue;
            }
            for (const QString &gesture : earlyGestures) {
                const Figures early = medianOf({"--measure", showerArgument(shower), file, gesture},
                                               repeat, timeout);
                // Merges the early figures into the same column; a name that both sets hold ends
                // with the early run's value.
                for (auto it = early.begin(); it != early.end(); ++it)
                    figures.insert(it.key(), it.value());
            }
            results.insert(shower, figures);
        }
        printShape(label, results);
        // Deleted before the next shape is written, so the temporary folder holds one big
        // dictionary at a time.
        QFile::remove(file);
    }

    // The catalogue and the start-up measure the program's own code and have no widget to compare
    // with.
    if (widgetsOnly)
        return 0;
    if (matchesAny(onlyShapes, "catalogue", "catalogue"))
        measureCatalogue(at + "catalogue");
    if (matchesAny(onlyShapes, "startup", "start-up")) {
        std::fprintf(stderr, "start-up with 2 names and with 100,000 names\n");
        // A start-up takes a few tens of milliseconds, as long as the noise
        // of a shared machine: the median of at least 11 runs each.
        const int startupRepeat = std::max(repeat, 11);
        // Each start-up gets a folder of its own, so the small catalogue and the large one do not
        // mix.
        const Figures few = startup(at + "startup-2", 2, startupRepeat, timeoutSeconds);
        const Figures many =
            startup(at + "startup-100000", 100'000, startupRepeat, timeoutSeconds);
        printStartups(few, many);
    }
    return 0;
}
