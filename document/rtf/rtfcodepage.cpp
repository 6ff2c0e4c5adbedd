#include "document/rtf/rtfcodepage.h"

#include <QHash>
#include <QStringDecoder>

namespace RtfCodepage {

int fromCharset(int charset)
{
    switch (charset) {
    case 0: return 1252;
    case 2: return symbol;
    case 77: return 10000;
    case 128: return 932;
    case 129: return 949;
    case 134: return 936;
    case 136: return 950;
    case 161: return 1253;
    case 162: return 1254;
    case 163: return 1258;
    case 177: return 1255;
    case 178: return 1256;
    case 186: return 1257;
    case 204: return 1251;
    case 222: return 874;
    case 238: return 1250;
    case 254: return 437;
    case 255: return 850;
    default: return 0;
    }
}

bool isDoubleByte(int codepage)
{
    return codepage == 932 || codepage == 936 || codepage == 949 || codepage == 950;
}

namespace {

const char *codecName(int codepage)
{
    switch (codepage) {
    case 874: return "windows-874";
    case 932: return "windows-31j";
    case 936: return "GBK";
    case 949: return "windows-949";
    case 950: return "windows-950";
    case 1250: return "windows-1250";
    case 1251: return "windows-1251";
    case 1253: return "windows-1253";
    case 1254: return "windows-1254";
    case 1255: return "windows-1255";
    case 1256: return "windows-1256";
    case 1257: return "windows-1257";
    case 1258: return "windows-1258";
    case 437: return "IBM437";
    case 850: return "IBM850";
    case 866: return "IBM866";
    case 10000: return "macintosh";
    case 10007: return "x-mac-cyrillic";
    case 20866: return "KOI8-R";
    default: return "windows-1252";
    }
}

Table makeTable(int codepage)
{
    Table t;
    QStringDecoder decoder(codecName(codepage), QStringDecoder::Flag::Stateless);
    for (int b = 0; b < 256; ++b) {
        const char byte = char(b);
        const QString s = decoder.isValid() ? decoder.decode(QByteArrayView(&byte, 1)) : QString();
        t.chars[b] = s.size() == 1 ? s.at(0).unicode() : (b < 0x80 ? char16_t(b) : u'\uFFFD');
    }
    return t;
}

} // namespace

const Table &table(int codepage)
{
    // Only the user-interface thread reads documents; the tables are built
    // once per code page and kept.
    static QHash<int, std::shared_ptr<Table>> tables;
    auto it = tables.find(codepage);
    if (it == tables.end())
        it = tables.insert(codepage, std::make_shared<Table>(makeTable(codepage)));
    return **it;
}

QString decode(int codepage, QByteArrayView bytes)
{
    static QHash<int, std::shared_ptr<QStringDecoder>> decoders;
    auto it = decoders.find(codepage);
    if (it == decoders.end())
        it = decoders.insert(codepage, std::make_shared<QStringDecoder>(codecName(codepage),
                                                                        QStringDecoder::Flag::Stateless));
    QStringDecoder &decoder = **it;
    if (!decoder.isValid())
        return QString::fromLatin1(bytes);
    return decoder.decode(bytes);
}

char16_t symbolChar(uint8_t byte, bool wingdings)
{
    if (wingdings) {
        switch (byte) {
        case 0x6c: return u'\u25CF'; // black circle
        case 0x6e: return u'\u25A0'; // black square
        case 0x71: return u'\u2751';
        case 0xa7: return u'\u25AA'; // small black square
        case 0xd8: return u'\u27A2';
        case 0xfc: return u'\u2713'; // check mark
        default: return char16_t(0xF000 + byte);
        }
    }
    static const char16_t upperGreek[] = u"ΑΒΧΔΕΦΓΗΙϑΚΛΜΝΟΠΘΡΣΤΥςΩΞΨΖ";
    static const char16_t lowerGreek[] = u"αβχδεφγηιϕκλμνοπθρστυϖωξψζ";
    if (byte >= 0x41 && byte <= 0x5a)
        return upperGreek[byte - 0x41];
    if (byte >= 0x61 && byte <= 0x7a)
        return lowerGreek[byte - 0x61];
    switch (byte) {
    case 0x20: return u' ';
    case 0x2d: return u'\u2212';
    case 0xa3: return u'\u2264';
    case 0xa5: return u'\u221E';
    case 0xae: return u'\u2192';
    case 0xb0: return u'\u00B0';
    case 0xb1: return u'\u00B1';
    case 0xb3: return u'\u2265';
    case 0xb4: return u'\u00D7';
    case 0xb7: return u'\u2022'; // bullet
    case 0xb8: return u'\u00F7';
    case 0xb9: return u'\u2260';
    case 0xbb: return u'\u2248';
    case 0xbc: return u'\u2026';
    default: return char16_t(0xF000 + byte);
    }
}

} // namespace RtfCodepage
