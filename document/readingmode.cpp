#include "document/readingmode.h"

QString fileExtension(const QString &path)
{
    const qsizetype dot = path.lastIndexOf(u'.');
    if (dot < 0)
        return {};
    // A '.' in a folder name or before a drive colon is not an extension.
    for (qsizetype i = dot + 1; i < path.size(); ++i) {
        const QChar c = path.at(i);
        if (c == u'\\' || c == u'/' || c == u':')
            return {};
    }
    return path.mid(dot + 1).toLower();
}

ReadingMode readingModeFor(const QString &path)
{
    const QString extension = fileExtension(path);
    if (extension == QLatin1String("txt"))
        return ReadingMode::PlainText;
    // "rtf" and every other extension read as rich text, the view's own mode.
    return ReadingMode::RichText;
}
