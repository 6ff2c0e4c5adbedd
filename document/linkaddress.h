#pragma once

#include <QList>
#include <QString>
#include <QStringView>

class QTextCharFormat;

// Link addresses in text, as the view shows them in whatever it shows:
// http://, https://, ftp://, mailto: and www., in any letter case, at the
// start of a word. An address ends at white space, a control character or
// < > "; punctuation right after it belongs to the sentence.
//   "see www.example.org." => "www.example.org", href "http://www.example.org"
//   "xhttp://a.b" => none (inside a word), "http://" => none (a prefix alone)
struct LinkAddress
{
    qsizetype start = 0;
    qsizetype length = 0; // 0: no address
    QString href;
};

// The address that starts at i in text (length 0 when none does).
LinkAddress linkAddressAt(QStringView text, qsizetype i);

// Every address in text, in order.
QList<LinkAddress> linkAddresses(QStringView text);

// Makes format that of a link to href: an anchor, underlined, in the
// application palette's link colour.
void setLinkFormat(QTextCharFormat &format, const QString &href);
