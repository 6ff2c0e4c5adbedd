// Times the search across sections (search/) on a catalogue of 20 generated
// dictionaries, plain and RTF, of about 110 MB in all:
//   - the first search, which reads every file, beside the same files read
//     once, one after another, as the view reads them (the read alone);
//   - each keystroke of a word typed into the search, until its complete
//     count, beside ripgrep (rg -i -F -c) over the same files in the same run;
//   - the longest stall of the calling thread's event loop meanwhile;
//   - the memory of the texts kept between searches, in bytes a character.
//   talvir_sections_bench [MEGABYTES]   (default 110)

#include "bench/dictionaries.h"
#include "bench/stallwatch.h"
#include "common/cp1251.h"
#include "document/documentloader.h"
#include "search/sectionsearch.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int sectionCount = 20;

struct Dictionary
{
    const char *shape;
    QByteArray bytes;
};

// Sections of every shape in turn, each of about bytes bytes.
Dictionary dictionary(int i, qsizetype bytes)
{
    switch (i % 4) {
    case 0:
        return {"plain, CR LF", BenchDictionaries::plain(bytes, BenchDictionaries::LineEnd::CrLf)};
    case 1: {
        // A phonetic transcription beside each headword, as English
        // dictionaries have: a character beyond Windows-1251.
        QByteArray rtf = BenchDictionaries::rtf(bytes);
        return {"RTF, transcription", rtf.replace("[word", "[\\u601?word")};
    }
    case 2:
        return {"plain, LF", BenchDictionaries::plain(bytes, BenchDictionaries::LineEnd::Lf)};
    default:
        return {"RTF, tables", BenchDictionaries::rtfTables(int(bytes / 40000), 10, bytes)};
    }
}

struct Search
{
    double ms = 0;
    qsizetype hits = 0;
    int sections = 0;
    double stallMs = 0;
};

// One search from start() to finished(), with the event loop's longest stall.
Search timeSearch(SectionSearch &search, const QList<SearchSection> &sections,
                  const SearchQuery &query, StallWatch &stalls)
{
    Search result;
    bool done = false;
    QObject guard;
    QObject::connect(&search, &SectionSearch::sectionFailed, &guard, [](int section, const QString &message) {
        std::fprintf(stderr, "sections bench: section %d: %s\n", section, qPrintable(message));
        std::exit(1);
    });
    QObject::connect(&search, &SectionSearch::finished, &guard, [&](qsizetype hits, int withHits) {
        result.hits = hits;
        result.sections = withHits;
        done = true;
    });
    stalls.reset();
    QElapsedTimer timer;
    timer.start();
    search.start(sections, query);
    while (!done)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    result.ms = timer.nsecsElapsed() / 1e6;
    result.stallMs = stalls.longestMs();
    return result;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// ripgrep's time over the same files, any case, fixed string, counting lines
// (it reads Windows-1251 through its own decoder). Negative when it is not
// installed.
double ripgrepMs(const QString &rg, const QString &needle, const QStringList &files, qsizetype *lines)
{
    if (rg.isEmpty())
        return -1;
    std::vector<double> times;
    for (int run = 0; run < 5; ++run) {
        QProcess process;
        QElapsedTimer timer;
        timer.start();
        process.start(rg, QStringList{"-i", "-F", "-c", "--no-filename", "--encoding", "windows-1251", "--", needle} + files);
        process.waitForFinished(60000);
        times.push_back(timer.nsecsElapsed() / 1e6);
        if (run == 0) {
            *lines = 0;
            for (const QByteArray &line : process.readAllStandardOutput().split('\n'))
                *lines += line.toLongLong();
        }
    }
    return median(times);
}

qint64 residentKilobytes()
{
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').front().toLongLong();
    }
    return 0;
}

// A section of more characters beyond Windows-1251 than a byte holds beside
// ASCII (CJK in its first paragraph): kept and searched at two bytes a
// character.
QByteArray manyCharacters(qsizetype bytes)
{
    QByteArray rtf = BenchDictionaries::rtf(bytes);
    QByteArray characters;
    for (int i = 0; i < 200; ++i)
        characters += "\\u" + QByteArray::number(0x4E00 + i) + '?';
    return rtf.insert(rtf.indexOf("\\par") + 4, " " + characters + "\\par");
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const qsizetype megabytes = argc > 1 ? QByteArray(argv[1]).toLongLong() : 110;
    const qsizetype each = megabytes * 1'000'000 / sectionCount;

    QTemporaryDir dir;
    QList<SearchSection> sections;
    QStringList files;
    qint64 total = 0;
    for (int i = 0; i < sectionCount; ++i) {
        const Dictionary made = dictionary(i, each);
        const QString name = dir.filePath(u"раздел %1.%2"_qs.arg(i + 1).arg(made.shape[0] == 'R' ? "rtf" : "txt"));
        QFile file(name);
        if (!file.open(QIODevice::WriteOnly) || file.write(made.bytes) != made.bytes.size()) {
            std::fprintf(stderr, "sections bench: cannot write %s\n", qPrintable(name));
            return 1;
        }
        total += made.bytes.size();
        sections.append({u"Раздел %1 (%2)"_qs.arg(i + 1).arg(made.shape), *Cp1251::encode(name)});
        files.append(name);
    }
    QFile loadFile("/proc/loadavg");
    const QByteArray load = loadFile.open(QIODevice::ReadOnly) ? loadFile.readAll().left(14) : "?";
    std::printf("Search across sections: %d sections, %.1f MB of files (plain and RTF), %d cores, "
                "load %s\n", sectionCount, total / 1e6, QThread::idealThreadCount(), load.constData());

    // The files' bytes once, then their documents once, one after another.
    QElapsedTimer timer;
    timer.start();
    for (const QString &name : files) {
        QFile file(name);
        file.open(QIODevice::ReadOnly);
        file.readAll();
    }
    const double bytesMs = timer.nsecsElapsed() / 1e6;
    timer.restart();
    qsizetype characters = 0;
    for (const SearchSection &section : sections)
        characters += DocumentLoader::load(section.path).document->characterCount() - 1;
    const double readMs = timer.nsecsElapsed() / 1e6;

    StallWatch stalls;
    SectionSearch search;
    const qint64 before = residentKilobytes();
    const QString word = Cp1251::decode(BenchDictionaries::lastWord);
    const Search first = timeSearch(search, sections, {word}, stalls);
    const SectionSearch::KeptTexts kept = search.keptTexts();
    const qint64 after = residentKilobytes();

    std::printf("\n| What | Time | Longest stall | Hits |\n|---|---:|---:|---:|\n");
    std::printf("| the files' bytes read once | %.0f ms | | |\n", bytesMs);
    std::printf("| the read alone: each file read into its document, one after another | %.0f ms | | |\n", readMs);
    std::printf("| first search (\"%s\"), every file read | %.0f ms | %.0f ms | %lld in %d sections |\n",
                qPrintable(word), first.ms, first.stallMs, (long long)first.hits, first.sections);
    std::printf("\nKept texts: %d, %lld characters (%lld in the documents), %.1f MB, %.2f bytes a "
                "character; the process grew by %.1f MB\n",
                kept.texts, (long long)kept.characters, (long long)characters, kept.bytes / 1e6,
                double(kept.bytes) / std::max<qsizetype>(kept.characters, 1), (after - before) / 1e3);

    // The word typed letter by letter, then some options on the whole word.
    struct Keystroke
    {
        QString label;
        SearchQuery query;
    };
    std::vector<Keystroke> keystrokes;
    for (int length = 1; length <= word.size(); ++length)
        keystrokes.push_back({word.left(length), {word.left(length)}});
    keystrokes.push_back({word + u", match case"_qs, {word, true}});
    keystrokes.push_back({word.left(3) + u", whole word"_qs, {word.left(3), false, true}});
    keystrokes.push_back({word.left(3) + u", line start"_qs, {word.left(3), false, false, true}});
    keystrokes.push_back({u"word1 (Latin)"_qs, {u"word1"_qs}});

    const QString rg = QStandardPaths::findExecutable("rg");
    std::printf("\n| Keystroke | Complete count (median of 5) | Longest stall | Hits | rg -i -F -c (median of 5) | rg's lines |\n"
                "|---|---:|---:|---:|---:|---:|\n");
    double worstCount = 0, worstStall = first.stallMs;
    for (const Keystroke &keystroke : keystrokes) {
        std::vector<double> times;
        Search last;
        double stall = 0;
        for (int run = 0; run < 5; ++run) {
            last = timeSearch(search, sections, keystroke.query, stalls);
            times.push_back(last.ms);
            stall = std::max(stall, last.stallMs);
        }
        const double ms = median(times);
        worstCount = std::max(worstCount, ms);
        worstStall = std::max(worstStall, stall);
        qsizetype rgLines = 0;
        const double rgMs = keystroke.query.caseSensitive || keystroke.query.wholeWord || keystroke.query.lineStart
                                ? -1 : ripgrepMs(rg, keystroke.query.text, files, &rgLines);
        if (rgMs >= 0)
            std::printf("| %s | %.1f ms | %.0f ms | %lld | %.1f ms | %lld |\n", qPrintable(keystroke.label), ms,
                        stall, (long long)last.hits, rgMs, (long long)rgLines);
        else
            std::printf("| %s | %.1f ms | %.0f ms | %lld | | |\n", qPrintable(keystroke.label), ms, stall,
                        (long long)last.hits);
    }

    // One section kept at two bytes a character, alone.
    {
        const QString name = dir.filePath(u"широкий.rtf"_qs);
        QFile file(name);
        const QByteArray bytes = manyCharacters(each);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return 1;
        file.close();
        const QList<SearchSection> wide{{u"Широкий"_qs, *Cp1251::encode(name)}};
        SectionSearch alone;
        timeSearch(alone, wide, {word}, stalls);
        const SectionSearch::KeptTexts wideKept = alone.keptTexts();
        std::printf("\nOne section of %.1f MB with more than 128 characters beyond ASCII: %lld characters, "
                    "%.2f bytes a character\n| Keystroke | Complete count (median of 5) | Hits |\n|---|---:|---:|\n",
                    bytes.size() / 1e6, (long long)wideKept.characters,
                    double(wideKept.bytes) / std::max<qsizetype>(wideKept.characters, 1));
        for (const QString &typed : {word.left(1), word, u"word1"_qs}) {
            std::vector<double> times;
            Search last;
            for (int run = 0; run < 5; ++run) {
                last = timeSearch(alone, wide, {typed}, stalls);
                times.push_back(last.ms);
            }
            std::printf("| %s | %.1f ms | %lld |\n", qPrintable(typed), median(times), (long long)last.hits);
        }
    }

    // As a user types: each keystroke 30 ms after the one before, each
    // ending the search before it; the time from the last to its count.
    bool done = false;
    qsizetype typedHits = 0;
    int finishedCount = 0;
    QObject::connect(&search, &SectionSearch::finished, &app, [&](qsizetype hits, int) {
        typedHits = hits;
        ++finishedCount;
        done = true;
    });
    stalls.reset();
    QElapsedTimer typing;
    for (int length = 1; length <= word.size(); ++length) {
        done = false;
        typing.start();
        search.start(sections, {word.left(length)});
        while (length < word.size() && typing.elapsed() < 30)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }
    while (!done)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    std::printf("\nTyped a keystroke every 30 ms: %d of %lld searches finished, the last one's count "
                "(%lld hits) %.1f ms after its keystroke; longest stall %.0f ms\n",
                finishedCount, (long long)word.size(), (long long)typedHits, typing.nsecsElapsed() / 1e6,
                stalls.longestMs());
    std::printf("Worst keystroke count %.1f ms (target 50 ms); worst stall %.0f ms (target 50 ms); "
                "first search %.0f ms against the read alone %.0f ms\n",
                worstCount, std::max(worstStall, stalls.longestMs()), first.ms, readMs);
    return 0;
}
