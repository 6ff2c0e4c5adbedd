/*
 * Turns RTF bytes into a QTextDocument and checks its text, formats, links, tables and pictures,
 * and whether the input is accepted as RTF at all. Input comes from byte strings written here or
 * from fixture files, and most tests pass it to a helper that feeds it to the reader in pieces of
 * a given size. The rule behind many of the tests is that the piece size must not change the
 * result, so one input is read several times and compared. One test drives the reader directly,
 * because it has to look at the document before the input has ended. Tests share no state: each
 * reads into documents of its own.
 */
#include "document/blockmarks.h"
#include "document/documenttext.h"
#include "support/rtfdocument.h"
#include "support/testmain.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QDir>
#include <QGuiApplication>
#include <QPalette>
#include <QRandomGenerator>
#include <QTextBlock>
#include <QtTest>

// Qt Test runs each private slot as a test, except that a slot ending in _data fills the table of
// rows for the slot of the same name without the suffix. The names must match exactly and the
// column names must match the QFETCH names, or the test runs without its data. As Q_OBJECT stands
// in a .cpp file, the .moc include at the end is needed too.
class TestRtfReader : public QObject
{
    Q_OBJECT

private slots:
    void signature_data();
    void signature();
    void text_data();
    void text();
    void pieces_anyCut_sameDocument_data();
    void pieces_anyCut_sameDocument();
    void unicode_uc2_skipsFallbackAndJoinsSurrogates();
    void groups_nested_restoreState();
    void hostileInput_endsCleanly_data();
    void hostileInput_endsCleanly();
    void links_addressesAndHyperlinkFields_shownAsLinks();
    void pictures_pastTheBudget_placeholdersOfTheirSize();
    void longParagraph_shownInPiecesReadAsOne();
    void longParagraph_inTheDocumentAsItIsRead_data();
    void longParagraph_inTheDocumentAsItIsRead();
    void fuzzRegressions_endCleanly_data();
    void fuzzRegressions_endCleanly();
};

void TestRtfReader::signature_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("RTF") << QByteArray("{\\rtf1\\ansi x}") << true;
    // The five bytes of the signature are enough: neither a version number nor a closing brace is
    // needed.
    QTest::newRow("just the signature") << QByteArray("{\\rtf") << true;
    // The signature counts only at the very first byte; further on it is ordinary text.
    QTest::newRow("plain text") << QByteArray("hello {\\rtf1}") << false;
    QTest::newRow("empty") << QByteArray() << false;
    QTest::newRow("cut signature") << QByteArray("{\\rt") << false;
    QTest::newRow("leading space") << QByteArray(" {\\rtf1 x}") << false;
    QTest::newRow("upper case") << QByteArray("{\\RTF1 x}") << false;
}

void TestRtfReader::signature()
{
    QFETCH(QByteArray, data);
    QFETCH(bool, accepted);
    // Sizes 1 and 3 split the five-byte signature over several calls, so the reader has to
    // remember a partial match; 1024 delivers each row in one piece.
    for (const qsizetype piece : {qsizetype(1), qsizetype(3), qsizetype(1024)}) {
        bool ok = false;
        read(data, piece, &ok);
        QCOMPARE(ok, accepted);
    }
}

void TestRtfReader::text_data()
{
    QTest::addColumn<QByteArray>("body"); // inside "{\rtf1\ansi ...}"
    QTest::addColumn<QString>("expected");

    // The parameter is a signed 16-bit number, so negative values wrap: -4064 + 65536 = 61472,
    // which is 0xF020. The question mark is the one fallback character skipped by default.
    QTest::newRow("negative u") << QByteArray("\\u-4064?") << u"\uF020"_qs;
    // The values wrap to 0xD83D and 0xDE0A, the two halves of U+1F60A. The fallback between them
    // must not keep them from joining.
    QTest::newRow("surrogate pair") << QByteArray("\\u-10179?\\u-8694?") << u"😊"_qs;
    // A high half waits for its low half. The second high half ends the first one's wait and the x
    // ends the second's, so two replacement characters come before the x.
    QTest::newRow("lone high surrogates") << QByteArray("\\u55357?\\u55357?x") << u"\uFFFD\uFFFDx"_qs;
    QTest::newRow("lone low surrogate") << QByteArray("a\\u56832?b") << u"a\uFFFDb"_qs;
    QTest::newRow("high surrogate before a group") << QByteArray("\\u55357?{\\b x}") << u"\uFFFDx"_qs;
    // With a fallback count of 0 the space only ends the control word, and the X is text rather
    // than a fallback to skip.
    QTest::newRow("uc0 has no fallback") << QByteArray("\\uc0\\u1046 X") << u"ЖX"_qs;
    // A hex escape counts as one fallback character although it takes four bytes, so the X stays.
    QTest::newRow("fallback as hex") << QByteArray("\\u1046\\'c6X") << u"ЖX"_qs;
    // Inside the group two question marks are skipped. After it the count is 1 again, so one
    // question mark goes and the x is kept.
    QTest::newRow("uc is scoped to the group") << QByteArray("{\\uc2 \\u1046??}\\u1047?x") << u"ЖЗx"_qs;
    QTest::newRow("starred destination skipped") << QByteArray("{\\*\\unknown secret {nested}}shown") << u"shown"_qs;
    QTest::newRow("unknown group keeps its text") << QByteArray("{\\unknownword text}") << u"text"_qs;
    // After the single delimiting space exactly four raw bytes belong to the data: two opening
    // braces, a backslash and a closing brace. Read as syntax they would upset the nesting; the
    // next brace is the one that closes the group.
    QTest::newRow("bin data skipped exactly") << QByteArray("a{\\*\\blob\\bin4 {{\\}}c") << u"ac"_qs;
    QTest::newRow("bin in the text") << QByteArray("x\\bin3 }}}y") << u"xy"_qs;
    QTest::newRow("header tables skipped")
        << QByteArray("{\\fonttbl{\\f0\\fnil{\\*\\panose 0000}Arial;}}{\\colortbl;\\red1\\green2\\blue3;}"
                      "{\\stylesheet{\\s0 Normal;}}{\\info{\\title T}{\\author A}}"
                      "{\\header head}{\\footer foot}body{\\footnote note}")
        << u"body"_qs;
    QTest::newRow("list table skipped, list text shown")
        << QByteArray("{\\*\\listtable{\\list{\\listlevel{\\leveltext \\'01\\'b7;}}}}{\\listtext 1.\\tab}item")
        << u"1.\titem"_qs;
    QTest::newRow("old numbering skipped, pntext shown")
        << QByteArray("{\\pntext 2)\\tab}{\\*\\pn\\pnlvlbody{\\pntxta )}}item") << u"2)\titem"_qs;
    QTest::newRow("special characters")
        << QByteArray("\\emdash\\endash\\lquote\\rquote\\ldblquote\\rdblquote\\bullet\\~\\-\\_")
        << u"—–‘’“”•\u00A0\u00AD\u2011"_qs;
    QTest::newRow("line, tab, par") << QByteArray("a\\line b\\tab c\\par d") << u"a\nb\tc\nd"_qs;
    QTest::newRow("page and sect end paragraphs") << QByteArray("a\\page b\\sect c") << u"a\nb\nc"_qs;
    // Unlike the raw line ends two rows below, a line end right after a backslash is a break in
    // the text.
    QTest::newRow("backslash before line end") << QByteArray("a\\\nb") << u"a\nb"_qs;
    QTest::newRow("escaped characters") << QByteArray("\\{x\\}\\\\") << u"{x}\\"_qs;
    // The size is needed because the array would otherwise stop at the NUL before the c. Seven
    // bytes are the six characters written and the literal's own terminating NUL, which is ignored
    // as well.
    QTest::newRow("raw line ends and NUL ignored") << QByteArray("a\r\nb\0c", 7) << u"abc"_qs;
    QTest::newRow("hidden text not shown") << QByteArray("a{\\v hidden}b") << u"ab"_qs;
    // A starred group is normally skipped when its word is unknown; here the starred one is shown
    // and the plain one before it dropped, so the text does not appear twice.
    QTest::newRow("upr shows the Unicode version")
        << QByteArray("{\\upr{ansi}{\\*\\ud{\\u1046?}}}") << u"Ж"_qs;
    QTest::newRow("field result shown, instruction not")
        << QByteArray("{\\field{\\*\\fldinst HYPERLINK \"x\"}{\\fldrslt shown}}{\\field{\\*\\fldinst PAGE}}")
        << u"shown"_qs;
    // One space after a control word belongs to the word. Of the two spaces after the second word,
    // one is consumed and one is text.
    QTest::newRow("word delimiter consumed") << QByteArray("\\b bold\\b0  x") << u"bold x"_qs;
    QTest::newRow("last paragraph mark adds no line") << QByteArray("a\\par ") << u"a"_qs;
    QTest::newRow("empty paragraphs kept") << QByteArray("a\\par\\par b") << u"a\n\nb"_qs;
}

void TestRtfReader::text()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, expected);
    QCOMPARE(rawTextOf(body), expected);
}

void TestRtfReader::pieces_anyCut_sameDocument_data()
{
    QTest::addColumn<QString>("name");
    const QStringList files = QDir(QStringLiteral(TALVIR_FIXTURES "/rtf")).entryList({"*.rtf"}, QDir::Files);
    // Fails at once when the fixture directory is wrong or nearly empty, instead of comparing next
    // to nothing.
    QVERIFY(files.size() >= 10);
    for (const QString &file : files)
        QTest::newRow(qPrintable(file)) << file;
}

void TestRtfReader::pieces_anyCut_sameDocument()
{
    QFETCH(QString, name);
    const QByteArray data = fixture(name);
    // A piece larger than the file gives the reader everything in one call, which is the reference
    // for the cuts below. HTML is compared rather than plain text so that a difference in
    // formatting shows up too.
    const QString whole = read(data, data.size() + 1)->toHtml();
    for (const qsizetype piece : {1, 2, 3, 7, 64})
        QCOMPARE(read(data, piece)->toHtml(), whole);
}

void TestRtfReader::unicode_uc2_skipsFallbackAndJoinsSurrogates()
{
    const auto document = read(fixture("unicode-uc2.rtf"));
    QCOMPARE(plainText(*document), u"Жж x\uF0B7💩 end"_qs);
}

void TestRtfReader::groups_nested_restoreState()
{
    const auto document = read(fixture("nested-groups.rtf"));
    QVERIFY(formatOf(*document, "plain").fontWeight() != QFont::Bold);
    QCOMPARE(formatOf(*document, "bold").fontWeight(), QFont::Bold);
    QCOMPARE(formatOf(*document, "both").fontWeight(), QFont::Bold);
    QVERIFY(formatOf(*document, "both").fontItalic());
    // Bold without italic proves that leaving the inner group takes back only what that group set,
    // while the outer group's bold still holds.
    QCOMPARE(formatOf(*document, "boldagain").fontWeight(), QFont::Bold);
    QVERIFY(!formatOf(*document, "boldagain").fontItalic());
    QVERIFY(formatOf(*document, "plainagain").fontWeight() != QFont::Bold);
}

void TestRtfReader::hostileInput_endsCleanly_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("expected"); // null: only that it ends

    // Deep enough that a reader calling itself for each opening brace would need 200,000 nested
    // calls.
    const int deep = 200'000;
    QTest::newRow("deep nesting") << "{\\rtf1 " + QByteArray(deep, '{') + "x" + QByteArray(deep, '}') + "}" << u"x"_qs;
    QTest::newRow("unclosed nesting") << "{\\rtf1 " + QByteArray(deep, '{') + "x" << u"x"_qs;
    QTest::newRow("truncated in a word") << QByteArray("{\\rtf1 a\\par b\\pa") << u"a\nb"_qs;
    QTest::newRow("truncated in a hex escape") << QByteArray("{\\rtf1 a\\'c") << u"a"_qs;
    // The count runs far beyond the input, so all that follows is taken as binary data and reading
    // still has to finish with the text before it.
    QTest::newRow("bin past the end") << QByteArray("{\\rtf1 a\\bin2000000000 bc}") << u"a"_qs;
    // A negative count skips nothing, so the b after the delimiting space is kept.
    QTest::newRow("negative bin") << QByteArray("{\\rtf1 a\\bin-5 b}") << u"ab"_qs;
    // Nothing inside the inner group is shown. Its huge fallback count must end with the group, or
    // the a after it would be swallowed as well.
    QTest::newRow("parameter overflow")
        << QByteArray("{\\rtf1 \\fs999999999999999999999\\li-99999999999999{\\uc99999999999 \\u99999999999 ??}a}") << u"a"_qs;
    QTest::newRow("font and colour out of range")
        << QByteArray("{\\rtf1{\\fonttbl{\\f0 A;}}{\\colortbl;}\\f2147483647\\cf-5\\highlight99999 x\\f-2147483648 y}")
        << u"xy"_qs;
    QTest::newRow("huge picture goal")
        << QByteArray("{\\rtf1 a{\\pict\\pngblip\\picwgoal2147483647\\pichgoal-5\\picscalex-2147483648 89504e47}b}") << u"ab"_qs;
    QTest::newRow("long control word") << "{\\rtf1 \\" + QByteArray(100'000, 'a') + " x}" << u"x"_qs;
    QTest::newRow("cells without rows") << "{\\rtf1 \\intbl " + QByteArray("c\\cell ").repeated(1000) + "}" << QString();
    QTest::newRow("deep table nesting")
        << "{\\rtf1 " + QByteArray("\\intbl\\itap1000 x\\nestcell\\nestrow\\itap3 y\\cell\\row").repeated(50) + "}" << QString();
    QTest::newRow("row without cells") << QByteArray("{\\rtf1 \\row\\nestrow\\cell x}") << QString();
    // The inner field sits in the instruction of the outer one, so its result y is part of the
    // instruction and stays hidden; only the outer result z is text.
    QTest::newRow("nested fields")
        << QByteArray("{\\rtf1 {\\field{\\*\\fldinst{\\field{\\*\\fldinst HYPERLINK x}{\\fldrslt y}}}{\\fldrslt z}}}") << u"z"_qs;
    QTest::newRow("border and shading words out of range")
        << QByteArray("{\\rtf1{\\colortbl;\\red1\\green2\\blue3;}\\trowd\\clbrdrt\\brdrw2147483647\\brdrs\\brdrcf-7"
                      "\\clshdng2147483647\\clcfpat99999\\clcbpat-1\\cellx-5\\brdrs\\brdrw-9\\trbrdrv\\brdrdb"
                      "\\brdrcf2147483647\\intbl a\\cell\\row\\pard\\shading-2147483648\\cbpat2147483647\\cfpat-3 b}")
        << u"\na\nb"_qs;
    QTest::newRow("broken png") << QByteArray("{\\rtf1 a{\\pict\\pngblip 89504e470d0a1a0aff}b}") << u"ab"_qs;
    // The first closing brace ends the document, and what follows is ignored, further groups
    // included.
    QTest::newRow("text after the end") << QByteArray("{\\rtf1 a}}}{\\b c") << u"a"_qs;
    QByteArray garbage("{\\rtf1 ");
    // The fixed seed makes the same bytes on each run, so a failure can be repeated.
    QRandomGenerator random(20240601);
    // The literal has 21 characters, and the bound of 22 also lets index 21 be drawn, its
    // terminating NUL. Braces, backslashes, quotes and digits are there so that the noise often
    // forms groups, escapes and parameters.
    for (int i = 0; i < 200'000; ++i)
        garbage.append(char("{}\\'abu0123456789- \x80\xff"[random.bounded(22)]));
    QTest::newRow("garbage") << garbage << QString();
}

void TestRtfReader::hostileInput_endsCleanly()
{
    QFETCH(QByteArray, data);
    QFETCH(QString, expected);
    bool accepted = false;
    const auto document = read(data, 4096, &accepted);
    // Damage after the signature does not make the input refused: what could be read is kept.
    QVERIFY(accepted);
    // A null string means no expectation, which differs from an empty one: a row could still ask
    // for an empty text.
    if (!expected.isNull())
        QCOMPARE(plainText(*document), expected);
    // The cursor gives the innermost table around a block, so nested tables are checked through
    // their own blocks. No row may make a table wider than 64 columns, whatever cells or nesting
    // levels it asks for.
    for (QTextBlock b = document->begin(); b.isValid(); b = b.next())
        if (QTextTable *table = QTextCursor(b).currentTable())
            QVERIFY(table->columns() <= 64);
}

void TestRtfReader::fuzzRegressions_endCleanly_data()
{
    // Inputs the fuzzer once crashed on.
    QTest::addColumn<QString>("file");
    const QStringList files = QDir(QStringLiteral(TALVIR_FIXTURES "/rtf/fuzz")).entryList(QDir::Files);
    // Having no saved inputs is no failure, so the test is skipped instead of running without a
    // row.
    if (files.isEmpty())
        QSKIP("no fuzz regression inputs");
    for (const QString &file : files)
        QTest::newRow(qPrintable(file)) << file;
}

void TestRtfReader::fuzzRegressions_endCleanly()
{
    // Each must read to the same text in any pieces: those the fuzz target
    // feeds (their size picked by the last byte), a few small ones and the view's.
    QFETCH(QString, file);
    const QByteArray data = fixture("fuzz/" + file);
    // Must come before the last byte is read below, which is undefined for an empty array.
    QVERIFY(!data.isEmpty());
    const QString whole = plainText(*read(data, data.size() + 1));
    // The result is 1 to 64. The cast matters where char is signed: byte 0xFF gives 255 % 64 + 1 =
    // 64, but as -1 it would give a piece size of 0.
    const qsizetype fuzzPiece = uint8_t(data.back()) % 64 + 1;
    for (const qsizetype piece : {fuzzPiece, qsizetype(1), qsizetype(5), qsizetype(64), qsizetype(64 * 1024)})
        QCOMPARE(plainText(*read(data, piece)), whole);
}

// The links of a document in order: the text of each and its address.
using Links = QList<QPair<QString, QString>>;
// Qt starts a new fragment wherever the character format changes, so a link that is partly bold
// arrives as several fragments. Neighbouring fragments with the same address are joined into one
// entry.
static Links linksOf(const QTextDocument &document)
{
    Links links;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        // Starts afresh in each block, so links to one address in two paragraphs stay two entries.
        QString previousHref;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            const QString href = format.isAnchor() ? format.anchorHref() : QString();
            if (!href.isEmpty() && href == previousHref)
                links.back().first += it.fragment().text(); // one link in several formats
            else if (!href.isEmpty())
                links.append({it.fragment().text(), href});
            // Also stored when empty: plain text between two links to the same address keeps them
            // apart.
            previousHref = href;
        }
    }
    return links;
}

void TestRtfReader::links_addressesAndHyperlinkFields_shownAsLinks()
{
    const QByteArray data = fixture("links.rtf");
    const auto document = read(data);
    QCOMPARE(plainText(*document),
             u"see www.example.org. or http://b.example.org/a?x=1, then the page and ftp://f.example.org/\n"
             "mailto:someone@example.org\n"
             "no link: xhttp://a.b and www. alone"_qs);
    // The address is not always the text: the bare www one gains a scheme, and the field shows
    // words of its own. Punctuation after an address stays outside the link. Comparing the whole
    // list also proves that the last line of the text gives no link.
    const Links expected = {
        {"www.example.org", "http://www.example.org"},
        {"http://b.example.org/a?x=1", "http://b.example.org/a?x=1"},
        {"the page", "https://example.org/page#part"},
        {"ftp://f.example.org/", "ftp://f.example.org/"},
        {"mailto:someone@example.org", "mailto:someone@example.org"},
    };
    QCOMPARE(linksOf(*document), expected);
    // Every link looks like one, the field's own colour and the run's bold aside.
    const QColor linkColor = QGuiApplication::palette().color(QPalette::Link);
    for (const QString &word : {u"www"_qs, u"http"_qs, u"page"_qs, u"ftp"_qs, u"mailto"_qs}) {
        const QTextCharFormat format = formatOf(*document, word);
        QVERIFY2(format.fontUnderline(), qPrintable(word));
        QCOMPARE(format.foreground().color(), linkColor);
    }
    // The link's look is laid over the run's own format and must not replace it.
    QCOMPARE(formatOf(*document, "http").fontWeight(), QFont::Bold);
    QVERIFY(!formatOf(*document, "see").isAnchor());
    // Cut anywhere, the pieces make the same links.
    for (const qsizetype piece : {1, 7})
        QCOMPARE(linksOf(*read(data, piece)), expected);
}

void TestRtfReader::pictures_pastTheBudget_placeholdersOfTheirSize()
{
    // Each picture unpacks to 36 MB: the budget takes three, the rest stand in
    // grey at their size; a small one past the budget is a placeholder too.
    QImage big(3000, 3000, QImage::Format_RGB32);
    // A single colour compresses very well, so the input stays small while each picture unpacks to
    // 3000 x 3000 x 4 = 36,000,000 bytes.
    big.fill(Qt::darkCyan);
    QByteArray png;
    QBuffer buffer(&png);
    QVERIFY(buffer.open(QIODevice::WriteOnly));
    QVERIFY(big.save(&buffer, "PNG"));
    QByteArray data = "{\\rtf1\\ansi ";
    // Each picture asks for a width 15 twips, or one pixel, more than the one before, so the
    // checks below can tell them apart. No height is asked for.
    for (int i = 0; i < 5; ++i)
        data += "{\\pict\\pngblip\\picwgoal" + QByteArray::number(1500 + i * 15) + " " + png.toHex() + "}\\par ";
    data += "}";
    const auto document = read(data);

    QList<QTextImageFormat> images;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isImageFormat())
                images.append(it.fragment().charFormat().toImageFormat());
    QCOMPARE(images.size(), 5);
    for (int i = 0; i < 5; ++i) {
        const QVariant resource = document->resource(QTextDocument::ImageResource, QUrl(images.at(i).name()));
        // Checked before the conversion below, which would turn a resource of another type into
        // something that only looks like a size mismatch.
        QCOMPARE(resource.metaType(), QMetaType::fromType<QImage>());
        const QSize decoded = resource.value<QImage>().size();
        // A picture past the budget is stored as a single pixel; the image format, checked next,
        // stretches it to the right size.
        QCOMPARE(decoded, i < 3 ? QSize(3000, 3000) : QSize(1, 1));
        // For the third picture, (1500 + 2 * 15) / 15 = 102.
        QCOMPARE(images.at(i).width(), 100.0 + i); // the goal, in pixels
        // With no height asked for, the picture's own 3000 pixels are used. For the last two that
        // number must come from the picture data, as their stored image is one pixel high.
        QCOMPARE(images.at(i).height(), 3000.0);
    }
}

// A paragraph of megabytes (a dictionary of line breaks with no paragraph
// mark) is in the document as it is read, but for a few characters after its
// last space, and its end changes only its last piece: the pieces before have
// their formats already. It once came into the document whole at its end, and
// its first piece's format changed there moved every line after it (1.5
// million line breaks: 3 s of one stall).
void TestRtfReader::longParagraph_inTheDocumentAsItIsRead_data()
{
    QTest::addColumn<QByteArray>("unit");
    QTest::addColumn<QString>("text");
    QTest::newRow("words") << QByteArray("word ") << u"word "_qs;
    // The text reads a line break as a line feed.
    QTest::newRow("line breaks") << QByteArray("a\\line ") << u"a\n"_qs;
    // 60,000 characters without a single space: the text must still reach the document in pieces
    // although no cut after a space is possible.
    QTest::newRow("no space") << QByteArray("abc") << u"abc"_qs;
}

void TestRtfReader::longParagraph_inTheDocumentAsItIsRead()
{
    QFETCH(QByteArray, unit);
    QFETCH(QString, text);
    // Neither a paragraph mark nor the closing brace is included, so the paragraph is still open
    // when the loop below has fed everything.
    const QByteArray head = "{\\rtf1\\ansi\\qc\\fi300\\sb120\\sa240 " + unit.repeated(20'000);
    const QString expected = text.repeated(20'000);
    QTextDocument document;
    document.documentLayout(); // a document tells of its changes once it has a layout, as a view's
    RtfReader reader(&document);
    for (qsizetype i = 0; i < head.size(); i += 4096)
        QVERIFY(reader.addData(QByteArrayView(head).sliced(i, std::min<qsizetype>(4096, head.size() - i))));
    const QString shown = DocumentText::text(document);
    // Read before the input has ended: fewer than 4096 characters may still be held back, and what
    // is shown must be an exact beginning of the text.
    QVERIFY2(shown.size() > expected.size() - 4096, qPrintable(QString::number(shown.size())));
    QVERIFY(expected.startsWith(shown));

    int earliestChange = std::numeric_limits<int>::max();
    // Connected only after the feeding, so it records just the changes made by the end of the
    // paragraph. Starting from the largest int lets the first change replace it.
    connect(&document, &QTextDocument::contentsChange, this,
            [&](int from, int, int) { earliestChange = std::min(earliestChange, from); });
    // Taken before the paragraph ends. A position above 0 means that the open paragraph already
    // fills more than one block.
    const int lastPiece = document.lastBlock().position();
    QVERIFY(lastPiece > 0);
    QVERIFY(reader.addData("\\par}"));
    QVERIFY(reader.finish());
    QVERIFY2(earliestChange >= lastPiece, qPrintable(u"%1 < %2"_qs.arg(earliestChange).arg(lastPiece)));
    QCOMPARE(DocumentText::text(document), expected);
    // The mask drops the vertical flags. Together with the check above that nothing before the
    // last piece changed, this shows that the first piece had its centring and indent while the
    // paragraph was still open.
    QCOMPARE(document.begin().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    QVERIFY(document.begin().blockFormat().textIndent() > 0);
}

TALVIR_TEST_MAIN(TestRtfReader)
// A paragraph of a whole file is shown in pieces short enough to lay out, cut
// after a space and never inside a character; each piece has the paragraph's
// format (the first-line indent and the space before on the first only, the
// space after on the last only), and the text reads as the one paragraph.
void TestRtfReader::longParagraph_shownInPiecesReadAsOne()
{
    QByteArray body;
    QString expected;
    // 3000 times 9 characters, then the emoji's 2 code units and 2000 times 5 characters make
    // 37,002. At 8192 a block that needs at least five blocks, which the count at the end relies
    // on.
    for (int i = 0; i < 3000; ++i) {
        body += "word{\\b bold} ";
        expected += u"wordbold "_qs;
    }
    body += "\\u55357?\\u56832?"; // one character of two halves
    expected += u"\U0001F600"_qs;
    for (int i = 0; i < 2000; ++i) {
        body += "tail ";
        expected += u"tail "_qs;
    }
    // The reset before the last word gives it a paragraph format of its own, so it marks where the
    // pieces end.
    const auto document = read("{\\rtf1\\ansi\\uc1 \\qc\\fi300\\sb120\\sa240 " + body + "\\par\\pard next\\par}",
                               4096);
    QCOMPARE(DocumentText::text(*document), expected + u"\nnext"_qs);

    QTextBlock block = document->begin();
    int pieces = 0;
    // Inside the loop the counter is the index of the current piece, 0 for the first; after it,
    // the number of pieces.
    for (; block.isValid() && block.text() != u"next"_qs; block = block.next(), ++pieces) {
        const QTextBlockFormat format = block.blockFormat();
        // A block's length includes its separator, which is not text.
        QVERIFY(block.length() - 1 <= 8192);
        QCOMPARE(format.alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
        QCOMPARE(format.boolProperty(BlockMarks::lineContinuation), pieces > 0);
        QCOMPARE(format.textIndent() > 0, pieces == 0);
        QCOMPARE(format.topMargin() > 0, pieces == 0);
        QCOMPARE(format.bottomMargin() > 0, block.next().text() == u"next"_qs);
        // The last piece ends where the paragraph does, so the rule about cutting after a space is
        // checked on the others.
        if (block.next().text() != u"next"_qs) {
            QVERIFY2(block.text().endsWith(u' '), qPrintable(block.text().right(20)));
            QVERIFY(!block.text().back().isHighSurrogate());
        }
    }
    QVERIFY(pieces > 4);
    // The block is now the paragraph after the long one, which must not be marked as going on from
    // it.
    QVERIFY(!block.blockFormat().boolProperty(BlockMarks::lineContinuation));
}

#include "tst_rtfreader.moc"
