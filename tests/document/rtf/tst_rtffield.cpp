/*
 * Checks hyperlink fields at two levels. One test reads a whole document and looks at the formats
 * of its text: only the field's result may be an anchor, and the instruction must not show up. The
 * other hands instruction strings straight to hyperlinkTarget(), which must return the address
 * with its bookmark, or an empty string when there is no link.
 */
#include "document/rtf/rtffield_p.h"
#include "support/rtfdocument.h"
#include "support/testmain.h"

#include <QtTest>

class TestRtfField : public QObject
{
    Q_OBJECT

private slots:
    void hyperlink_field_isAnchorShowingResult();
    void hyperlinkTarget_instruction_urlAndBookmark_data();
    void hyperlinkTarget_instruction_urlAndBookmark();
};

void TestRtfField::hyperlink_field_isAnchorShowingResult()
{
    const auto document = read(fixture("hyperlink.rtf"));
    QCOMPARE(plainText(*document), u"see link text and  end"_qs);
    const QTextCharFormat link = formatOf(*document, "link");
    QVERIFY(link.isAnchor());
    QCOMPARE(link.anchorHref(), u"https://example.org/a"_qs);
    QVERIFY(link.fontUnderline());
    // The words on both sides are checked too, so a link format that starts early or runs on past
    // the field is caught.
    QVERIFY(!formatOf(*document, "see").isAnchor());
    QVERIFY(!formatOf(*document, "and").isAnchor());
}

void TestRtfField::hyperlinkTarget_instruction_urlAndBookmark_data()
{
    QTest::addColumn<QString>("instruction");
    QTest::addColumn<QString>("target"); // empty: not a link
    QTest::newRow("quoted") << u"HYPERLINK \"https://example.org/a\" "_qs << u"https://example.org/a"_qs;
    QTest::newRow("unquoted") << u"HYPERLINK http://x.org"_qs << u"http://x.org"_qs;
    QTest::newRow("spaces inside quotes") << u"HYPERLINK \"C:\\My Docs\\a.doc\""_qs << u"C:\\My Docs\\a.doc"_qs;
    // The argument of \l is joined to the address with "#", so "a.html" and "part" give
    // "a.html#part". Without an address the result starts with the "#".
    QTest::newRow("bookmark") << u"HYPERLINK \"a.html\" \\l \"part\""_qs << u"a.html#part"_qs;
    QTest::newRow("bookmark alone") << u"HYPERLINK \\l \"top\""_qs << u"#top"_qs;
    QTest::newRow("empty url, bookmark") << u"HYPERLINK \"\" \\l \"x\""_qs << u"#x"_qs;
    // The switches \o and \t take the string after them along. Otherwise "tip" would be the first
    // string found and become the target.
    QTest::newRow("tip and target frame skipped") << u"HYPERLINK \\o \"tip\" \"u\" \\t \"_blank\""_qs << u"u"_qs;
    QTest::newRow("lower case, spaces around") << u"  hyperlink \"u\"  "_qs << u"u"_qs;
    QTest::newRow("no target") << u"HYPERLINK"_qs << QString();
    QTest::newRow("another field") << u"PAGE \\* MERGEFORMAT"_qs << QString();
    QTest::newRow("empty") << QString() << QString();
}

void TestRtfField::hyperlinkTarget_instruction_urlAndBookmark()
{
    QFETCH(QString, instruction);
    QFETCH(QString, target);
    QCOMPARE(Rtf::hyperlinkTarget(instruction), target);
}

TALVIR_TEST_MAIN(TestRtfField)
#include "tst_rtffield.moc"
