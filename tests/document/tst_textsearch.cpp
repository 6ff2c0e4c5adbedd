/*
 * Checks a text search that steps forward or backward from a selection, with optional case
 * matching and whole words. The first tests run it on plain strings, with a table of single steps
 * and a comparison with Qt on random texts. The later ones run it on documents, where the match
 * must be given in cursor positions even though tables and pictures take up positions that the
 * searched text leaves out. They also check that the text kept for a document grows with it, and
 * which characters make up a word.
 */
#include "document/documentloader.h"
#include "document/documenttext.h"
#include "document/textsearch.h"
#include "support/testmain.h"

#include <QBuffer>
#include <QFile>
#include <QRandomGenerator>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QtTest>

namespace {

// The buffer has to be open for reading before the loader gets it. It lives only for this call,
// while the returned document is shared and lives on.
std::shared_ptr<QTextDocument> readRtf(const QByteArray &rtf)
{
    QBuffer buffer;
    buffer.setData(rtf);
    buffer.open(QIODevice::ReadOnly);
    return DocumentLoader::load(buffer, ReadingMode::RichText).document;
}

// Selects the match through a real cursor, so a wrong position shows as wrong characters. The cast
// is there because QTextCursor takes a non-const document; moving a cursor does not change the
// text.
QString selected(const QTextDocument &document, const TextMatch &match)
{
    QTextCursor cursor(const_cast<QTextDocument *>(&document));
    cursor.setPosition(int(match.start));
    cursor.setPosition(int(match.end()), QTextCursor::KeepAnchor);
    return cursor.selectedText();
}

} // namespace

// Lets QCOMPARE print a match when it fails: a start of 6 and a length of 5 appear as "[6, +5)".
char *toString(const TextMatch &match)
{
    return QTest::toString(QStringLiteral("[%1, +%2)").arg(match.start).arg(match.length));
}

class TestTextSearch : public QObject
{
    Q_OBJECT

private slots:
    // One step over a text: where it starts, which way it goes, what matches.
    void findNext_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("needle");
        QTest::addColumn<int>("selectionStart");
        QTest::addColumn<int>("selectionLength");
        QTest::addColumn<bool>("forward");
        QTest::addColumn<bool>("matchCase");
        QTest::addColumn<bool>("wholeWord");
        QTest::addColumn<int>("found"); // -1: not found

        // The three occurrences start at 0, 6 and 12, and the text is 17 characters long; the
        // positions in the rows below refer to these.
        const QString words = u"Слово слово СЛОВО"_qs;
        // Forward from the selection's end, never the selected occurrence again.
        QTest::newRow("forward from caret at start") << words << u"слово"_qs << 0 << 0 << true << false << false << 0;
        QTest::newRow("forward skips the selected one") << words << u"слово"_qs << 0 << 5 << true << false << false << 6;
        QTest::newRow("forward from the middle one") << words << u"слово"_qs << 6 << 5 << true << false << false << 12;
        QTest::newRow("forward after the last one") << words << u"слово"_qs << 12 << 5 << true << false << false << -1;
        QTest::newRow("forward from caret inside a word") << words << u"слово"_qs << 1 << 0 << true << false << false << 6;
        QTest::newRow("forward from caret at an occurrence") << words << u"слово"_qs << 6 << 0 << true << false << false << 6;
        QTest::newRow("forward match at the very end") << u"ab"_qs << u"b"_qs << 0 << 0 << true << false << false << 1;
        // The search goes on from the selection's end at 2, where a single letter is left, so the
        // overlapping occurrence at 1 is passed over. From a caret at 1, as in the next row, it is
        // found.
        QTest::newRow("overlapping occurrence skipped") << u"ааа"_qs << u"аа"_qs << 0 << 2 << true << false << false << -1;
        QTest::newRow("overlap found from a caret") << u"ааа"_qs << u"аа"_qs << 1 << 0 << true << false << false << 1;
        // Backward: the nearest occurrence ending at or before the selection's start.
        QTest::newRow("backward from the last one") << words << u"слово"_qs << 12 << 5 << false << false << false << 6;
        QTest::newRow("backward from the first one") << words << u"слово"_qs << 0 << 5 << false << false << false << -1;
        QTest::newRow("backward from caret at end") << words << u"слово"_qs << 17 << 0 << false << false << false << 12;
        // The occurrence at 12 ends at 17, after the caret at 16, so the one at 6 is the nearest
        // that is complete before it.
        QTest::newRow("backward: occurrence must end before start") << words << u"слово"_qs << 16 << 0 << false << false << false << 6;
        QTest::newRow("backward ending exactly at start") << words << u"слово"_qs << 11 << 1 << false << false << false << 6;
        // A match would have to end at or before 1, but the search text is two letters long.
        QTest::newRow("backward overlapping skipped") << u"ааа"_qs << u"аа"_qs << 1 << 2 << false << false << false << -1;
        QTest::newRow("backward to the first character") << u"ab"_qs << u"a"_qs << 1 << 1 << false << false << false << 0;
        // Case.
        QTest::newRow("match case: only the exact form") << words << u"СЛОВО"_qs << 0 << 0 << true << true << false << 12;
        QTest::newRow("match case: none") << words << u"сЛОВО"_qs << 0 << 0 << true << true << false << -1;
        QTest::newRow("Cyrillic folds: upper finds lower") << u"тест ПРИВЕТ"_qs << u"привет"_qs << 0 << 0 << true << false << false << 5;
        // Case folding joins Ё with ё, while the next row keeps ё apart from е: the search ignores
        // case, not the dots.
        QTest::newRow("Ё folds to ё") << u"ещё ЕЩЁ"_qs << u"ЕЩЁ"_qs << 0 << 3 << true << false << false << 4;
        QTest::newRow("ё is not е") << u"ещё"_qs << u"еще"_qs << 0 << 0 << true << false << false << -1;
        QTest::newRow("Latin folds") << u"x Hello"_qs << u"hELLO"_qs << 0 << 0 << true << false << false << 2;
        QTest::newRow("Cyrillic folds backward") << u"ЖУК жук"_qs << u"жук"_qs << 4 << 3 << false << false << false << 0;
        // Whole word.
        QTest::newRow("whole word not inside a word") << u"слово сло"_qs << u"сло"_qs << 0 << 0 << true << false << true << 6;
        QTest::newRow("whole word none") << u"слово"_qs << u"сло"_qs << 0 << 0 << true << false << true << -1;
        QTest::newRow("whole word not at word end") << u"переслово"_qs << u"слово"_qs << 0 << 0 << true << false << true << -1;
        QTest::newRow("whole word with punctuation") << u"(слово),"_qs << u"слово"_qs << 0 << 0 << true << false << true << 1;
        QTest::newRow("whole word: digits are word characters") << u"т1 т"_qs << u"т"_qs << 0 << 0 << true << false << true << 3;
        QTest::newRow("whole word: underscore joins") << u"a_b b"_qs << u"b"_qs << 0 << 0 << true << false << true << 4;
        // The accent at index 3 counts as part of the word, so the first "сло" is followed by a
        // word character and is rejected. The occurrence at 7 stands alone.
        QTest::newRow("whole word: stress mark belongs to the word") << u"сло\u0301во сло"_qs << u"сло"_qs << 0 << 0 << true << false << true << 7;
        QTest::newRow("whole word backward") << u"сло слово"_qs << u"сло"_qs << 9 << 0 << false << false << true << 0;
        // Going backward, the candidate at 2 is rejected because "b" follows it. The one at 0
        // shares its last letter with that candidate, so after a rejection the search may move by
        // one character only, not by the whole length of the search text.
        QTest::newRow("whole word backward, overlapping candidates") << u"a-a-ab"_qs << u"a-a"_qs << 6 << 0 << false << false << true << 0;
        // The same rule going forward: the candidate at 1 has "b" before it, and the next one
        // begins at 3, on the last letter of the rejected one.
        QTest::newRow("whole word forward, overlapping candidates") << u"ba-a-a"_qs << u"a-a"_qs << 0 << 0 << true << false << true << 3;
        QTest::newRow("whole word single letter among words") << u"ТТ Т"_qs << u"т"_qs << 0 << 0 << true << false << true << 3;
        // The match begins with a hyphen, which is no word character, so the letter before it does
        // not spoil the word boundary.
        QTest::newRow("whole word, hyphenated text may touch a word") << u"что-то"_qs << u"-то"_qs << 0 << 0 << true << false << true << 3;
        QTest::newRow("backward, long search text at the start") << u"Абракадабра абра"_qs << u"АБРАКАДАБРА"_qs << 16 << 0 << false << false << false << 0;
        // The second occurrence covers 7 to 10 and ends at 11, past the start at 10. The search
        // has to go on through the run of equal letters to the first one, at 1.
        QTest::newRow("backward, repeated letters") << u"ааааб ааааб"_qs << u"АААБ"_qs << 10 << 1 << false << false << false << 1;
        QTest::newRow("backward, whole text") << u"ЁЖ"_qs << u"ёж"_qs << 2 << 0 << false << false << false << 0;
        // The letter takes two UTF-16 units, at 2 and 3. Positions and lengths count units, and
        // the pair has to be folded as one character.
        QTest::newRow("backward, beyond the BMP") << u"x \U00010400 y"_qs << u"\U00010428"_qs << 6 << 0 << false << false << false << 2;
        // Line breaks and nothing to find.
        QTest::newRow("line break matches a line break") << u"а\nб"_qs << u"а\nб"_qs << 0 << 0 << true << false << false << 0;
        QTest::newRow("empty search text") << words << QString() << 0 << 0 << true << false << false << -1;
        QTest::newRow("longer than the text") << u"аб"_qs << u"абв"_qs << 0 << 0 << true << false << false << -1;
        QTest::newRow("empty text") << QString() << u"а"_qs << 0 << 0 << false << false << false << -1;
        // A start beyond the text is treated as its end: going backward from there finds the last
        // letter, at 1.
        QTest::newRow("selection past the end") << u"аб"_qs << u"б"_qs << 9 << 4 << false << false << false << 1;
    }

    void findNext()
    {
        QFETCH(QString, text);
        QFETCH(QString, needle);
        QFETCH(int, selectionStart);
        QFETCH(int, selectionLength);
        QFETCH(bool, forward);
        QFETCH(bool, matchCase);
        QFETCH(bool, wholeWord);
        QFETCH(int, found);

        const auto match = TextSearch::findNext(text, needle, selectionStart, selectionLength,
                                                FindOptions{forward, matchCase, wholeWord});
        if (found < 0) {
            QVERIFY2(!match, qPrintable(QString::number(match ? match->start : -1)));
        } else {
            QVERIFY(match);
            // The match is as long as the search text here, since a plain string has no left-out
            // positions.
            QCOMPARE(*match, (TextMatch{found, needle.size()}));
        }
    }

    // The backward search in any case is a scan of our own: it must agree with
    // Qt's lastIndexOf on texts full of near misses, in every case mix.
    void findNext_backwardAnyCase_agreesWithQt()
    {
        // Few letters, in both cases, make partial matches frequent; the space and the paragraph
        // separator are there as characters without case.
        const QString alphabet = u"аАбБёЁaA \u2029"_qs;
        // The fixed seed gives the same texts on every run, so a failure can be repeated.
        QRandomGenerator random(2029);
        auto randomText = [&](int length) {
            QString text;
            for (int i = 0; i < length; ++i)
                text += alphabet[random.bounded(int(alphabet.size()))];
            return text;
        };
        for (int round = 0; round < 3000; ++round) {
            const QString text = randomText(random.bounded(40));
            const QString needle = randomText(1 + random.bounded(5));
            // Adding one lets the start fall at the very end of the text too, and gives bounded()
            // a positive limit when the text is empty.
            const int start = random.bounded(int(text.size()) + 1);
            const auto match = TextSearch::findNext(text, needle, start, 0, FindOptions{false, false, false});
            // lastIndexOf takes the last index at which a match may begin, so the needle's length
            // is subtracted to make the match end by start. A negative index would count from the
            // end of the text: with a start of 2 and a needle of 3 it would be -1, the last
            // character. That case is therefore answered with "not found" directly.
            const qsizetype expected = start - needle.size() < 0
                ? -1 : QStringView(text).lastIndexOf(needle, start - needle.size(), Qt::CaseInsensitive);
            QCOMPARE(match ? match->start : -1, expected);
        }
    }

    // Positions are the document's cursor positions: a match after a table, a
    // picture or a link selects exactly the found characters.
    void findNext_inRichDocuments_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("needle");
        QTest::addColumn<bool>("forward");
        QTest::addColumn<QString>("expected"); // the selected characters

        QTest::newRow("in a table cell") << "table.rtf" << u"b1"_qs << true << u"B1"_qs;
        QTest::newRow("after a table") << "table.rtf" << u"AFTER"_qs << true << u"after"_qs;
        QTest::newRow("after a table, backward") << "table.rtf" << u"a2"_qs << false << u"A2"_qs;
        QTest::newRow("after a picture") << "picture.rtf" << u"after"_qs << true << u"after"_qs;
        QTest::newRow("after a link") << "hyperlink.rtf" << u"end"_qs << true << u"end"_qs;
        QTest::newRow("inside a link") << "hyperlink.rtf" << u"link text"_qs << true << u"link text"_qs;
        // The empty search text tells the test to pick a word from the file itself.
        QTest::newRow("Cyrillic from Windows-1251") << "cp1251-fcharset204.rtf" << QString() << true << QString();
    }

    void findNext_inRichDocuments()
    {
        QFETCH(QString, fixture);
        QFETCH(QString, needle);
        QFETCH(bool, forward);
        QFETCH(QString, expected);

        QFile file(QStringLiteral(TALVIR_FIXTURES "/rtf/") + fixture);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const auto document = readRtf(file.readAll());
        QVERIFY(document);
        if (needle.isEmpty()) {
            // Any Cyrillic word of the file, searched for in upper case.
            const QString text = document->toPlainText();
            const qsizetype at = text.indexOf(QRegularExpression(u"[а-яё]{3,}"_qs));
            // If no Cyrillic run is found, the message shows the whole text, which makes a wrong
            // decoding visible.
            QVERIFY2(at >= 0, qPrintable(text));
            // Three letters are taken and searched for in upper case, so the find has to fold case
            // on text decoded from the file.
            expected = text.mid(at, 3);
            needle = expected.toUpper();
        }
        // characterCount() includes the final paragraph separator, so one less is the last
        // position a cursor can take.
        const qsizetype from = forward ? 0 : document->characterCount() - 1;
        const auto match = TextSearch::findNext(*document, needle, from, 0, FindOptions{forward, false, false});
        QVERIFY(match);
        QCOMPARE(selected(*document, *match), expected);
    }

    // The same text serves every find; what the document gains at its end is
    // taken in, and the text before stays where it was.
    void searchText_keptAndGrownWithTheDocument()
    {
        QTextDocument document;
        document.setUndoRedoEnabled(false);
        QTextCursor cursor(&document);
        cursor.insertText(u"первая строка"_qs);

        // This is a view and does not own its characters, so it is used only until the document is
        // changed below.
        const QStringView first = TextSearch::searchText(document);
        QCOMPARE(first, u"первая строка");
        // Equal data pointers show that the second call returned the stored text and did not build
        // it again.
        QCOMPARE(TextSearch::searchText(document).data(), first.data());
        // This search runs before the second paragraph exists. The same search after the insertion
        // must succeed, so a stored text that missed the growth would fail the test.
        QVERIFY(!TextSearch::findNext(document, u"вторая"_qs, 0, 0, {}));

        cursor.movePosition(QTextCursor::End);
        cursor.insertBlock();
        cursor.insertText(u"вторая"_qs);
        const auto match = TextSearch::findNext(document, u"ВТОРАЯ"_qs, 0, 0, {});
        QVERIFY(match);
        // "первая строка" has 13 characters and the paragraph break takes position 13, so the new
        // word starts at 14.
        QCOMPARE(*match, (TextMatch{14, 6}));
        QCOMPARE(TextSearch::searchText(document), u"первая строка\nвторая");
    }

    // Positions stay the document's where the text leaves some out: the
    // paragraph joining two parts of a long table, a picture.
    void findNext_pastLeftOutPositions_selectsTheFoundCharacters_data()
    {
        QTest::addColumn<QByteArray>("rtf");
        QTest::addColumn<QString>("needle");
        QTest::addColumn<QString>("expected");
        QByteArray table("{\\rtf1 ");
        // 250 rows are enough for a table in three parts. Row 240 lies behind both seams, and the
        // search for "s99\nr100" runs across the first one.
        for (int i = 0; i < 250; ++i)
            table += "\\trowd\\cellx1000\\cellx2000\\intbl r" + QByteArray::number(i) + "\\cell s"
                     + QByteArray::number(i) + "\\cell\\row ";
        table += "\\pard after}";
        // The searched text has a tab between the cells of a row and a line break between rows,
        // and the search text is written the same way.
        QTest::newRow("after two seams") << table << u"R240\tS240"_qs << u"r240\ts240"_qs;
        QTest::newRow("row across a seam") << table << u"s99\nr100"_qs << u"s99\nr100"_qs;
        QFile picture(QStringLiteral(TALVIR_FIXTURES "/rtf/picture.rtf"));
        QVERIFY(picture.open(QIODevice::ReadOnly));
        // "before \uFFFC after": the picture is no character of the text.
        QTest::newRow("across a picture") << picture.readAll() << u"BEFORE  AFTER"_qs
                                          << u"before  after"_qs;
    }

    void findNext_pastLeftOutPositions_selectsTheFoundCharacters()
    {
        QFETCH(QByteArray, rtf);
        QFETCH(QString, needle);
        QFETCH(QString, expected);
        const auto document = readRtf(rtf);
        // The default options search forward in any case, as the upper-case search texts need.
        const auto match = TextSearch::findNext(*document, needle, 0, 0, {});
        QVERIFY(match);
        // The length has to cover left-out positions inside the match. "before  after" has 13
        // characters, but the picture between them makes it 14 positions in the document; a length
        // of 13 would lose the last letter.
        QCOMPARE(DocumentText::text(*document, match->start, match->length), expected);
        // Searching on from the match finds nothing more.
        QVERIFY(!TextSearch::findNext(*document, needle, match->start, match->length, {}));
    }

    void isWordCharacter_data()
    {
        QTest::addColumn<uint>("codePoint");
        QTest::addColumn<bool>("word");
        QTest::newRow("Cyrillic ё") << uint(U'ё') << true;
        QTest::newRow("Cyrillic Ё") << uint(U'Ё') << true;
        QTest::newRow("Latin") << uint(U'q') << true;
        QTest::newRow("digit") << uint(U'7') << true;
        QTest::newRow("underscore") << uint(U'_') << true;
        QTest::newRow("combining acute") << 0x301u << true;
        QTest::newRow("letter beyond the BMP") << 0x10400u << true;
        QTest::newRow("hyphen") << uint(U'-') << false;
        QTest::newRow("space") << uint(U' ') << false;
        // The paragraph mark, the frame marker and the picture's placeholder are structure, not
        // letters, so a word that touches one of them still counts as whole.
        QTest::newRow("paragraph mark") << 0x2029u << false;
        QTest::newRow("frame marker") << 0xFDD0u << false;
        QTest::newRow("object replacement") << 0xFFFCu << false;
    }

    void isWordCharacter()
    {
        QFETCH(uint, codePoint);
        QFETCH(bool, word);
        // Takes a full code point, not a UTF-16 unit, so that letters beyond the BMP can be judged
        // at all.
        QCOMPARE(TextSearch::isWordCharacter(char32_t(codePoint)), word);
    }
};

TALVIR_GUILESS_TEST_MAIN(TestTextSearch)
#include "tst_textsearch.moc"
