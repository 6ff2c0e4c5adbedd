/*
 * Finds web, FTP and mail addresses in plain text and checks the formatting that turns one into a
 * link. Each data row lists the expected pairs of shown text and target address, which the test
 * rebuilds from the positions the search returns. The two differ where the text begins with www,
 * since the target then gains a scheme.
 */
#include "document/linkaddress.h"
#include "support/testmain.h"

#include <QGuiApplication>
#include <QPalette>
#include <QTextCharFormat>
#include <QtTest>

class TestLinkAddress : public QObject
{
    Q_OBJECT

private slots:
    void linkAddresses_text_found_data();
    void linkAddresses_text_found();
    void setLinkFormat_looksLikeALink();
};

using Found = QList<QStringList>; // each: shown text, address

void TestLinkAddress::linkAddresses_text_found_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<Found>("found");
    QTest::newRow("http with a query") << u"go http://example.org/a?b=1 now"_qs
                                       << Found{{"http://example.org/a?b=1", "http://example.org/a?b=1"}};
    QTest::newRow("www gets http://") << u"at www.test.ru."_qs << Found{{"www.test.ru", "http://www.test.ru"}};
    QTest::newRow("any letter case") << u"FTP://f.org Mailto:a@b.c HTTPS://x.ru"_qs
                                     << Found{{"FTP://f.org", "FTP://f.org"},
                                              {"Mailto:a@b.c", "Mailto:a@b.c"},
                                              {"HTTPS://x.ru", "HTTPS://x.ru"}};
    QTest::newRow("punctuation after it belongs to the sentence")
        << u"(see https://x.ru/p)!"_qs << Found{{"https://x.ru/p", "https://x.ru/p"}};
    QTest::newRow("ends at a quote or angle bracket")
        << u"<http://a.ru>\"www.b.ru\""_qs << Found{{"http://a.ru", "http://a.ru"}, {"www.b.ru", "http://www.b.ru"}};
    QTest::newRow("after Cyrillic punctuation") << u"см.:www.a.ru"_qs << Found{{"www.a.ru", "http://www.a.ru"}};
    QTest::newRow("prefix alone is no link") << u"http:// and www. only"_qs << Found{};
    // An address must not begin right after a letter, and Cyrillic letters count as much as Latin
    // ones. In the row with "см.:" above, a colon comes before www and the address is found.
    QTest::newRow("inside a word is no link") << u"xhttp://a.b awww.c.d словоwww.e.f"_qs << Found{};
    QTest::newRow("empty") << QString() << Found{};
}

void TestLinkAddress::linkAddresses_text_found()
{
    QFETCH(QString, text);
    QFETCH(Found, found);
    Found actual;
    // Slicing the source by start and length checks the position along with the text: an offset
    // wrong by one would show in the first string of the pair.
    for (const LinkAddress &address : linkAddresses(text))
        actual.append({text.sliced(address.start, address.length), address.href});
    QCOMPARE(actual, found);
}

void TestLinkAddress::setLinkFormat_looksLikeALink()
{
    QTextCharFormat format;
    // Bold and red are set beforehand to tell the two kinds of property apart: the colour must be
    // replaced by the palette's link colour, the weight must survive.
    format.setFontWeight(QFont::Bold);
    format.setForeground(Qt::red);
    setLinkFormat(format, u"http://a.ru"_qs);
    QVERIFY(format.isAnchor());
    QCOMPARE(format.anchorHref(), u"http://a.ru"_qs);
    QVERIFY(format.fontUnderline());
    QCOMPARE(format.foreground().color(), QGuiApplication::palette().color(QPalette::Link));
    QCOMPARE(format.fontWeight(), QFont::Bold); // the rest of the format stays
}

TALVIR_TEST_MAIN(TestLinkAddress)
#include "tst_linkaddress.moc"
