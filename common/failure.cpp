#include "common/failure.h"

QString errorBoxText(const QString &message)
{
    // The empty check must come first, as back() needs a character. The comparison is by code, not
    // by kind of character: a final '?' (0x3F) or a letter gains a full stop, while '!' (0x21) and
    // '.' itself do not.
    if (!message.isEmpty() && message.back().unicode() > u'.')
        return message + u'.';
    return message;
}
