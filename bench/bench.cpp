// Loads generated dictionaries the way the view does and prints the times.
//   talvir_bench [MEGABYTES]   (default 16)
// Plain: a Windows-1251 glossary with CR LF line ends. Rich: RTF with fonts,
// colours, bold headwords and \'hh Cyrillic, as word processors write it.

#include "document/documentloader.h"
#include "ui/textview.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextDocument>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

QByteArray cyrillicWord(int seed)
{
    QByteArray word;
    const int length = 3 + seed % 9;
    for (int i = 0; i < length; ++i)
        word += char(0xE0 + (seed * 7 + i * 13) % 32); // а..я in Windows-1251
    return word;
}

QByteArray plainDictionary(qsizetype bytes)
{
    QByteArray text;
    text.reserve(bytes + 256);
    for (int i = 0; text.size() < bytes; ++i)
        text += cyrillicWord(i) + " - " + cyrillicWord(i + 1) + " " + cyrillicWord(i + 2)
                + ", word" + QByteArray::number(i) + "\r\n";
    return text;
}

QByteArray hexEscaped(const QByteArray &cp1251)
{
    QByteArray out;
    for (char c : cp1251)
        out += "\\'" + QByteArray::number(uchar(c), 16);
    return out;
}

QByteArray rtfDictionary(qsizetype bytes)
{
    QByteArray text = "{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0\\froman\\fcharset204 Times New Roman;}"
                      "{\\f1\\fswiss\\fcharset204 Arial;}}{\\colortbl;\\red0\\green0\\blue128;\\red128\\green0\\blue0;}"
                      "\\pard\\qc\\b\\f1\\fs28 Dictionary\\b0\\par\\pard\\f0\\fs24\n";
    text.reserve(bytes + 256);
    for (int i = 0; text.size() < bytes; ++i)
        text += "{\\b\\cf1 " + hexEscaped(cyrillicWord(i)) + "} {\\i\\cf2 [word" + QByteArray::number(i)
                + "]} " + hexEscaped(cyrillicWord(i + 1) + " " + cyrillicWord(i + 2)) + "\\par\n";
    text += "}";
    return text;
}

double medianMs(const std::function<void()> &run, int times = 3)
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

void report(const char *what, qsizetype bytes, double ms)
{
    std::printf("%-34s %8.1f MB  %9.1f ms  %7.1f MB/s\n", what, bytes / 1e6, ms, bytes / 1e3 / ms);
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const qsizetype megabytes = argc > 1 ? QByteArray(argv[1]).toLongLong() : 16;

    QTemporaryDir dir;
    const QByteArray plainPath = QFile::encodeName(dir.filePath("plain.txt"));
    const QByteArray rtfPath = QFile::encodeName(dir.filePath("rich.rtf"));
    {
        QFile plain(QString::fromLocal8Bit(plainPath));
        plain.open(QIODevice::WriteOnly);
        plain.write(plainDictionary(megabytes * 1'000'000));
        QFile rich(QString::fromLocal8Bit(rtfPath));
        rich.open(QIODevice::WriteOnly);
        rich.write(rtfDictionary(megabytes * 1'000'000));
    }
    const qsizetype plainBytes = QFile(QString::fromLocal8Bit(plainPath)).size();
    const qsizetype rtfBytes = QFile(QString::fromLocal8Bit(rtfPath)).size();

    report("plain text into a document", plainBytes,
           medianMs([&] { DocumentLoader::load(plainPath); }));
    report("RTF into a document", rtfBytes, medianMs([&] { DocumentLoader::load(rtfPath); }));

    TextView view;
    view.resize(800, 600);
    view.QWidget::show();
    report("plain text shown in the view", plainBytes, medianMs([&] {
               view.load(plainPath);
               QApplication::processEvents();
           }));
    report("RTF shown in the view", rtfBytes, medianMs([&] {
               view.load(rtfPath);
               QApplication::processEvents();
           }));
    return 0;
}
