// Times the view's search on generated dictionaries of the largest size the
// view holds, against a plain case-insensitive QString::indexOf over the same
// text in the same run.
//   talvir_search_bench [MEGABYTES]   (default 16)
// Each dictionary holds one rare headword only at its start and another only
// at its end, so a find-next for them crosses the whole text; a word on every
// line stands for a frequent one.

#include "document/documentloader.h"
#include "document/textsearch.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// Windows-1251 bytes of the rare headwords and of the frequent word.
const QByteArray firstHeadword = "\xc0\xc1\xc0\xca\xd3\xcc"; // "АБАКУМ", only at the start
const QByteArray lastHeadword = "\xdf\xd9\xd3\xd0\xc0\xd8"; // "ЯЩУРАШ", only at the end
const QByteArray frequentWord = "\xf1\xec."; // "см." on every line

// A pseudo-random Cyrillic word: its letters from а..я (0xE0..0xFF), with a
// capital first letter now and then.
QByteArray word(quint32 &state)
{
    state = state * 1664525u + 1013904223u;
    const int length = 2 + int(state >> 28) % 10;
    QByteArray out;
    for (int i = 0; i < length; ++i) {
        state = state * 1664525u + 1013904223u;
        out += char(0xE0 + (state >> 27));
    }
    if ((state & 7) == 0)
        out[0] = char(uchar(out[0]) - 0x20);
    return out;
}

// One entry: "headword - translation, translation; см. word".
QByteArray entry(quint32 &state)
{
    return word(state) + " - " + word(state) + ", " + word(state) + " " + word(state) + "; "
           + frequentWord + " " + word(state);
}

QByteArray plainDictionary(qsizetype bytes)
{
    QByteArray text = firstHeadword + " - \xed\xe0\xf7\xe0\xeb\xee\r\n";
    text.reserve(bytes + 256);
    quint32 state = 1;
    while (text.size() < bytes)
        text += entry(state) + "\r\n";
    return text + lastHeadword + " - \xea\xee\xed\xe5\xf6\r\n";
}

// RTF as word processors write it for a dictionary: a bold headword, an
// italic note, Windows-1251 text as \'hh escapes.
QByteArray rtfEscaped(const QByteArray &cp1251)
{
    QByteArray out;
    out.reserve(cp1251.size() * 4);
    for (char c : cp1251) {
        if (uchar(c) < 0x80) {
            out += c;
        } else {
            out += "\\'";
            out += QByteArray::number(uchar(c), 16);
        }
    }
    return out;
}

QByteArray rtfDictionary(qsizetype textBytes)
{
    QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0\\froman\\fcharset204 Times New Roman;}}"
                     "{\\colortbl;\\red0\\green0\\blue128;}\\pard\\f0\\fs24\n";
    rtf += "{\\b " + rtfEscaped(firstHeadword) + "}\\par\n";
    quint32 state = 1;
    for (qsizetype text = 0; text < textBytes;) {
        const QByteArray head = word(state);
        const QByteArray rest = " - " + word(state) + ", " + word(state) + "; " + frequentWord + " " + word(state);
        text += head.size() + rest.size() + 1;
        rtf += "{\\b\\cf1 " + rtfEscaped(head) + "}{\\i " + rtfEscaped(rest) + "}\\par\n";
    }
    return rtf + "{\\b " + rtfEscaped(lastHeadword) + "}\\par\n}";
}

QString decoded(const QByteArray &cp1251)
{
    QString out;
    for (char c : cp1251) {
        const uchar b = uchar(c);
        out += b >= 0xC0 ? QChar(0x410 + (b - 0xC0)) : QChar(b);
    }
    return out;
}

double medianMs(const std::function<void()> &run, int times)
{
    std::vector<double> ms;
    for (int i = 0; i < times; ++i) {
        QElapsedTimer timer;
        timer.start();
        run();
        ms.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

void check(bool found, const char *what)
{
    if (!found) {
        std::fprintf(stderr, "search bench: %s found nothing\n", what);
        std::exit(1);
    }
}

void benchDocument(const char *kind, const QByteArray &path)
{
    QElapsedTimer timer;
    timer.start();
    const LoadedDocument loaded = DocumentLoader::load(path);
    const double loadMs = timer.nsecsElapsed() / 1e6;
    const QTextDocument &document = *loaded.document;

    timer.restart();
    const QStringView text = TextSearch::searchText(document);
    const double buildMs = timer.nsecsElapsed() / 1e6;
    std::printf("\n%s: %lld characters, loaded in %.0f ms; search text built once in %.1f ms\n", kind,
                (long long)text.size(), loadMs, buildMs);

    const QString first = decoded(firstHeadword);
    const QString last = decoded(lastHeadword);
    const qsizetype end = document.characterCount() - 1;

    // The baseline: a plain case-insensitive scan of the same text for the
    // headword at the far end.
    const QString lastLower = last.toLower();
    const double baseline = medianMs([&] { check(text.indexOf(lastLower, 0, Qt::CaseInsensitive) > 0, "indexOf"); }, 5);
    std::printf("  %-44s %8.2f ms\n", "baseline: QString::indexOf, any case", baseline);

    std::printf("  %-44s %8s %8s\n", "find-next across the whole text", "ms", "x base");
    for (bool forward : {true, false}) {
        for (int variant = 0; variant < 4; ++variant) {
            FindOptions options{forward, bool(variant & 1), bool(variant & 2)};
            // Any case: the search text in another case than the document's.
            const QString needle = forward ? (options.matchCase ? last : last.toLower())
                                           : (options.matchCase ? first : first.toLower());
            const qsizetype from = forward ? 0 : end;
            const double ms = medianMs([&] {
                check(TextSearch::findNext(document, needle, from, 0, options).has_value(), "far end");
            }, 5);
            char name[64];
            std::snprintf(name, sizeof name, "%s%s%s", forward ? "forward" : "backward",
                          options.matchCase ? ", match case" : "", options.wholeWord ? ", whole word" : "");
            std::printf("  %-44s %8.2f %8.2f\n", name, ms, ms / baseline);
        }
    }

    // A frequent word from the middle: the next occurrence is a line away.
    const QString frequent = decoded(frequentWord).toUpper();
    for (bool forward : {true, false}) {
        for (bool wholeWord : {false, true}) {
            qsizetype at = text.size() / 2;
            const int steps = 1000;
            const double ms = medianMs([&] {
                const auto match = TextSearch::findNext(document, frequent, at, 0, {forward, false, wholeWord});
                check(match.has_value(), "frequent word");
                at = forward ? match->end() : match->start;
            }, steps);
            char name[64];
            std::snprintf(name, sizeof name, "frequent word, %s%s", forward ? "forward" : "backward",
                          wholeWord ? ", whole word" : "");
            std::printf("  %-44s %8.4f ms (median of %d steps)\n", name, ms, steps);
        }
    }

    // For scale: Qt's own document search over the same text.
    QTextDocument &shown = *loaded.document;
    const double qtFind = medianMs([&] { check(!shown.find(lastLower).isNull(), "QTextDocument::find"); }, 3);
    std::printf("  %-44s %8.2f %8.2f\n", "for scale: QTextDocument::find, forward", qtFind, qtFind / baseline);
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const qsizetype megabytes = argc > 1 ? QByteArray(argv[1]).toLongLong() : 16;
    // The view holds at most 16,777,215 characters; 16 MB of text stays below.
    const qsizetype bytes = std::min<qsizetype>(megabytes * 1'000'000, DocumentLoader::capacity - 1000);

    QTemporaryDir dir;
    const QByteArray plainPath = QFile::encodeName(dir.filePath("plain.txt"));
    const QByteArray rtfPath = QFile::encodeName(dir.filePath("rich.rtf"));
    for (const auto &[path, data] : {std::pair{plainPath, plainDictionary(bytes)},
                                     std::pair{rtfPath, rtfDictionary(bytes)}}) {
        QFile file(QFile::decodeName(path));
        if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size()) {
            std::fprintf(stderr, "search bench: cannot write %s\n", path.constData());
            return 1;
        }
    }
    benchDocument("plain text", plainPath);
    benchDocument("RTF", rtfPath);
    return 0;
}
