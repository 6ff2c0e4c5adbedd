#include "document/linkaddress.h"

#include <QGuiApplication>
#include <QPalette>
#include <QThread>
#include <QTextCharFormat>

namespace {

struct LinkPrefix
{
    QLatin1StringView text;
    QLatin1StringView hrefPrefix; // put before the text to make the address
};

constexpr LinkPrefix linkPrefixes[] = {
    {QLatin1StringView("http://"), {}},
    {QLatin1StringView("https://"), {}},
    {QLatin1StringView("ftp://"), {}},
    {QLatin1StringView("mailto:"), {}},
    {QLatin1StringView("www."), QLatin1StringView("http://")},
};

bool endsAddress(QChar c)
{
    // U+2400 is how decoded text shows a 0 byte, so it ends an address like the control character
    // it replaces.
    return c.isSpace() || c.unicode() < 0x20 || c == u'<' || c == u'>' || c == u'"' || c == u'\u2400';
}

bool trailingPunctuation(QChar c)
{
    return c == u'.' || c == u',' || c == u';' || c == u':' || c == u'!' || c == u'?' || c == u')' || c == u']'
        || c == u'}' || c == u'\'';
}

} // namespace

LinkAddress linkAddressAt(QStringView text, qsizetype i)
{
    LinkAddress address;
    address.start = i;
    // A quick test on the first letter spares the prefix loop; a new prefix with another first
    // letter must be added here too.
    const char16_t c = text.at(i).toLower().unicode();
    if (c != u'h' && c != u'f' && c != u'm' && c != u'w')
        return address;
    if (i > 0 && text.at(i - 1).isLetterOrNumber())
        return address;
    const QStringView rest = text.sliced(i);
    for (const LinkPrefix &prefix : linkPrefixes) {
        if (!rest.startsWith(prefix.text, Qt::CaseInsensitive))
            continue;
        qsizetype end = prefix.text.size();
        while (end < rest.size() && !endsAddress(rest.at(end)))
            ++end;
        while (end > prefix.text.size() && trailingPunctuation(rest.at(end - 1)))
            --end;
        if (end == prefix.text.size())
            return address;
        address.length = end;
        address.href = prefix.hrefPrefix + rest.first(end).toString();
        return address;
    }
    return address;
}

QList<LinkAddress> linkAddresses(QStringView text)
{
    QList<LinkAddress> found;
    qsizetype i = 0;
    while (i < text.size()) {
        LinkAddress address = linkAddressAt(text, i);
        if (address.length == 0) {
            ++i;
            continue;
        }
        i += address.length;
        found.append(std::move(address));
    }
    return found;
}

namespace {

// The palette's link colour. Without a GUI application (a command-line tool, a
// test on a bare core application) there is no palette to ask: Qt's default.
// Nor off the application's thread (the search across sections reads its
// files on threads of its own): the palette is the window's, which may
// replace it at any moment, and what such a reading builds is never shown.
QColor linkColor()
{
    const QCoreApplication *application = QCoreApplication::instance();
    if (qobject_cast<const QGuiApplication *>(application)
        && application->thread() == QThread::currentThread())
        return QGuiApplication::palette().color(QPalette::Link);
    return QColor(Qt::blue);
}

} // namespace

void setLinkFormat(QTextCharFormat &format, const QString &href)
{
    format.setAnchor(true);
    format.setAnchorHref(href);
    format.setFontUnderline(true);
    format.setForeground(linkColor());
}
