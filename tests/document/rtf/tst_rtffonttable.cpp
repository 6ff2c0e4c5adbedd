/*
 * Checks font table entries and the code pages they give to the text that uses them. Some rows are
 * read as whole documents, to see bytes come out as the right characters. Others drive a FontTable
 * alone through FontTableFeed and then ask it for a code page and a family name. The code page
 * comes from the font's own words where they name one, and from the document otherwise.
 */
#include "document/rtf/rtfcodepage.h"
#include "document/rtf/rtffonttable_p.h"
#include "support/rtfdocument.h"
#include "document/rtf/rtftokenizer.h"
#include "support/testmain.h"

#include <QtTest>

namespace {

// Feeds the inside of a font table's group to a font table, as the reader does.
class FontTableFeed final : public RtfTokenizer::Handler
{
public:
    explicit FontTableFeed(Rtf::FontTable &table) : m_table(table) {}
    void groupStart() override {}
    // The end of a group has to reach the table, because an entry may close without a semicolon,
    // as in "{\f4 Courier}".
    void groupEnd() override { m_table.endGroup(); }
    void controlWord(QByteArrayView name, bool, int parameter) override
    {
        m_table.tableWord(Rtf::lookUpWord(name).word, parameter);
    }
    void controlSymbol(char) override {}
    void text(QByteArrayView bytes) override { m_table.tableText(bytes); }
    // Hex escapes are bytes of the font's name in an encoding the table has to work out, so they
    // are passed on raw. The cast keeps the bits: 0xc0 stays the byte 0xc0.
    void hexByte(uint8_t byte) override { m_table.tableByte(char(byte)); }
    void binary(QByteArrayView) override {}

private:
    Rtf::FontTable &m_table;
};

} // namespace

class TestRtfFontTable : public QObject
{
    Q_OBJECT

private slots:
    void codepages_fontAndDocument_decodeText_data();
    void codepages_fontAndDocument_decodeText();
    void cp1251_fcharset204_decodesInFontsCodepage();
    void entries_fontWords_familyAndCodepage_data();
    void entries_fontWords_familyAndCodepage();
};

void TestRtfFontTable::codepages_fontAndDocument_decodeText_data()
{
    QTest::addColumn<QByteArray>("body"); // inside "{\rtf1\ansi ...}"
    QTest::addColumn<QString>("expected");

    // The font names no charset, so the document's 1251 holds: cf f0 e8 read "При".
    QTest::newRow("ansicpg1251, font without charset")
        << QByteArray("\\ansicpg1251{\\fonttbl{\\f0 Arial;}}\\f0 \\'cf\\'f0\\'e8") << u"При"_qs;
    // The same three bytes as above. Charset 0 chooses the Western code page in spite of the
    // document's, and they become "Ïðè".
    QTest::newRow("fcharset0 wins over ansicpg1251")
        << QByteArray("\\ansicpg1251{\\fonttbl{\\f0\\fcharset0 Arial;}}\\f0 \\'cf\\'f0\\'e8") << u"Ïðè"_qs;
    QTest::newRow("raw 8-bit bytes decode like hex")
        << QByteArray("\\ansicpg1251 \xcf\xf0\xe8") << u"При"_qs;
    QTest::newRow("fcharset238 Polish")
        << QByteArray("{\\fonttbl{\\f1\\fcharset238 Arial CE;}}\\f1 \\'b9\\'9c") << u"ąś"_qs;
    QTest::newRow("fcharset161 Greek")
        << QByteArray("{\\fonttbl{\\f1\\fcharset161 Arial Greek;}}\\f1 \\'e1\\'e2") << u"αβ"_qs;
    QTest::newRow("fcharset162 Turkish")
        << QByteArray("{\\fonttbl{\\f1\\fcharset162 Arial Tur;}}\\f1 \\'fd\\'f0") << u"ığ"_qs;
    QTest::newRow("cpg on the font") << QByteArray("{\\fonttbl{\\f1\\cpg1251 X;}}\\f1 \\'c6") << u"Ж"_qs;
    // One character is spread over two hex escapes: 82 alone is only a lead byte and must be kept
    // until a0 arrives to make "あ".
    QTest::newRow("cp932 double-byte pairs") << QByteArray("\\ansicpg932 \\'82\\'a0\\'82\\'a2") << u"あい"_qs;
    // The symbol font is set inside a group, so the "x" after it is decoded as ordinary text
    // again.
    QTest::newRow("Symbol font bullet")
        << QByteArray("{\\fonttbl{\\f1\\fcharset2 Symbol;}}{\\f1 \\'b7}x") << u"•x"_qs;
}

void TestRtfFontTable::codepages_fontAndDocument_decodeText()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, expected);
    QCOMPARE(rawTextOf(body), expected);
}

void TestRtfFontTable::cp1251_fcharset204_decodesInFontsCodepage()
{
    const auto document = read(fixture("cp1251-fcharset204.rtf"));
    QCOMPARE(plainText(*document), u"Привет, café"_qs);
    // The two runs must also keep their own fonts, each under the family name from the table.
    QCOMPARE(formatOf(*document, u"Привет"_qs).fontFamilies().toStringList(), QStringList{"Times New Roman Cyr"});
    QCOMPARE(formatOf(*document, u"café"_qs).fontFamilies().toStringList(), QStringList{"Arial"});
}

void TestRtfFontTable::entries_fontWords_familyAndCodepage_data()
{
    QTest::addColumn<QByteArray>("table"); // the inside of {\fonttbl ...}
    QTest::addColumn<int>("documentCodepage");
    QTest::addColumn<int>("font"); // -1: the default font, \deff0 here
    QTest::addColumn<int>("codepage");
    QTest::addColumn<QString>("family"); // null: no such entry
    // The document is in 1252 and the charset selects 1251, so the name comes out as "Ариал" only
    // if it is decoded in the entry's own code page.
    QTest::newRow("charset, name in its code page")
        << QByteArray("{\\f0\\fcharset204 \\'c0\\'f0\\'e8\\'e0\\'eb;}") << 1252 << 0 << 1251 << u"Ариал"_qs;
    QTest::newRow("cpg wins over the charset") << QByteArray("{\\f1\\fcharset0\\cpg1251 X;}") << 1252 << 1 << 1251 << u"X"_qs;
    // Charset 1 selects no code page, so both the entry and its name use the document's 1251,
    // where c6 is "Ж".
    QTest::newRow("charset saying nothing: the document's")
        << QByteArray("{\\f2\\fcharset1 \\'c6;}") << 1251 << 2 << 1251 << u"Ж"_qs;
    QTest::newRow("symbol font, name as Latin-1")
        << QByteArray("{\\f3\\fcharset2 Symbol;}") << 1251 << 3 << RtfCodepage::symbol << u"Symbol"_qs;
    QTest::newRow("name ended by its group") << QByteArray("{\\f4 Courier}") << 1252 << 4 << 1252 << u"Courier"_qs;
    // Without braces it is the semicolon that ends font 0; the next \f then starts font 1, whose
    // charset 161 gives 1253.
    QTest::newRow("entries without groups")
        << QByteArray("\\f0\\fcharset238 A;\\f1\\fcharset161 B;") << 1252 << 1 << 1253 << u"B"_qs;
    // Font -1 is looked up as font 0, the default set by the test, and so gets 1251.
    QTest::newRow("the default font") << QByteArray("{\\f0\\fcharset204 A;}") << 1252 << -1 << 1251 << u"A"_qs;
    // An unknown number does not fall back to the default font: font 0 would give 1251, yet 1250
    // is expected and find() must return null.
    QTest::newRow("no such font: the document's code page")
        << QByteArray("{\\f0\\fcharset204 A;}") << 1250 << 7 << 1250 << QString();
}

void TestRtfFontTable::entries_fontWords_familyAndCodepage()
{
    QFETCH(QByteArray, table);
    QFETCH(int, documentCodepage);
    QFETCH(int, font);
    QFETCH(int, codepage);
    QFETCH(QString, family);
    Rtf::FontTable fonts;
    // Both settings go in before the table is fed, since an entry without a code page of its own
    // relies on the document's.
    fonts.setDocumentCodepage(documentCodepage);
    fonts.setDefaultFont(0);
    FontTableFeed feed(fonts);
    RtfTokenizer tokenizer(feed);
    tokenizer.feed(table);
    tokenizer.finish();
    QCOMPARE(fonts.codepage(font), codepage);
    const Rtf::FontEntry *entry = fonts.find(font);
    // Null, not merely empty, marks a row that expects no entry, so the pointer and the expected
    // name have to agree before the name is compared.
    QCOMPARE(entry != nullptr, !family.isNull());
    if (entry)
        QCOMPARE(entry->family, family);
}

TALVIR_TEST_MAIN(TestRtfFontTable)
#include "tst_rtffonttable.moc"
