// rtfdump FILE [--html]: loads FILE exactly as the view does (the reading mode
// by extension, the second reading in the other mode, the same RTF reader) and
// prints the document's text as UTF-8 (the text the view copies: a line per
// paragraph, a table's cells separated by tabs), or its HTML with --html.
// Exit status: 0 on success, 1 when the file cannot be loaded, 2 on bad usage.

#include "common/cp1251.h"
#include "common/failure.h"
#include "document/documentloader.h"
#include "document/documenttext.h"

#include <QGuiApplication>
#include <QTextDocument>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

int usage()
{
    std::fputs("usage: rtfdump FILE [--html]\n", stderr);
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    // The document needs a GUI application (fonts, images) but never a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    QString name;
    bool html = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--html") == 0)
            html = true;
        else if (name.isEmpty())
            name = QString::fromLocal8Bit(argv[i]);
        else
            return usage();
    }
    if (name.isEmpty())
        return usage();
    // The view's paths are Windows-1251 bytes, as its catalogue stores them.
    const std::optional<QByteArray> path = Cp1251::encode(name);
    if (!path) {
        std::fprintf(stderr, "rtfdump: the path cannot be written in Windows-1251: %s\n", argv[1]);
        return 2;
    }

    try {
        const LoadedDocument loaded = DocumentLoader::load(*path);
        QString text = html ? loaded.document->toHtml() : DocumentText::text(*loaded.document);
        if (!html && !text.isEmpty())
            text.append(u'\n');
        const QByteArray out = text.toUtf8();
        std::fwrite(out.constData(), 1, size_t(out.size()), stdout);
        return 0;
    } catch (const Failure &failure) {
        std::fprintf(stderr, "rtfdump: %s\n", qPrintable(failure.message()));
        return 1;
    }
}
