/*
 * Finds a link's target in two passes over the field's instruction. The first splits the text
 * after the keyword into arguments; the second takes the first argument that is neither a switch
 * nor a switch's value as the address, and the value of \l as the bookmark.
 */
#include "document/rtf/rtffield_p.h"

#include <QStringList>

namespace Rtf {

QString hyperlinkTarget(QStringView instruction)
{
    static constexpr QStringView keyword = u"HYPERLINK";
    const QStringView inst = instruction.trimmed();
    if (!inst.startsWith(keyword, Qt::CaseInsensitive))
        return QString();
    // The arguments: quoted strings, or words between spaces.
    QStringList args;
    QString current;
    bool quoted = false;
    for (const QChar c : inst.sliced(keyword.size())) {
        if (c == u'"') {
            // A closing quote adds its argument even when empty, so a switch followed by "" still
            // has a value to step over.
            if (quoted || !current.isEmpty())
                args.append(current);
            current.clear();
            quoted = !quoted;
        } else if (c.isSpace() && !quoted) {
            if (!current.isEmpty())
                args.append(current);
            current.clear();
        } else {
            current.append(c);
        }
    }
    if (!current.isEmpty())
        args.append(current);
    QString url;
    QString bookmark;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &a = args.at(i);
        if (a.startsWith(u'\\') && a.size() == 2) {
            const QString value = i + 1 < args.size() ? args.at(i + 1) : QString();
            if (a.at(1) == u'l')
                bookmark = value;
            ++i; // the switch's argument
        } else if (url.isEmpty()) {
            url = a;
        }
    }
    // With no address the target is the bookmark alone, as in "#part".
    if (!bookmark.isEmpty())
        url += u'#' + bookmark;
    return url;
}

} // namespace Rtf
