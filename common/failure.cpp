/*
 * Builds failure messages as plain strings and decides whether the error box text needs a closing
 * full stop.
 */
#include "common/failure.h"

namespace Messages {

QString cannotOpenFile(const QString &path)
{
    return QStringLiteral("Cannot open file %1").arg(path);
}

QString cannotCreateFile(const QString &path)
{
    return QStringLiteral("Cannot create file %1").arg(path);
}

QString streamWriteError()
{
    return QStringLiteral("Stream write error");
}

QString listIndexOutOfBounds(qsizetype index)
{
    return QStringLiteral("List index out of bounds (%1)").arg(index);
}

QString unableToInsertLine()
{
    return QStringLiteral("Unable to insert a line");
}

QString notValidInteger(const QString &text)
{
    return QStringLiteral("'%1' is not a valid integer value").arg(text);
}

QString failedToLoadStream()
{
    return QStringLiteral("Failed to Load Stream");
}

} // namespace Messages

QString errorBoxText(const QString &message)
{
    // The empty check must come first, as back() needs a character. The comparison is by code, not
    // by kind of character: a final '?' (0x3F) or a letter gains a full stop, while '!' (0x21) and
    // '.' itself do not.
    if (!message.isEmpty() && message.back().unicode() > u'.')
        return message + u'.';
    return message;
}
