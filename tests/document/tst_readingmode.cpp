/*
 * Chooses between plain-text and rich-text reading by a path's extension alone; no file is opened.
 * The extension is what follows the last dot of the file name, in lower case, and only "txt"
 * selects plain text. Each row checks the extracted extension and the mode together, and a last
 * test checks that the two modes swap into each other.
 */
#include "document/readingmode.h"
#include "support/testmain.h"

#include <QtTest>

class TestReadingMode : public QObject
{
    Q_OBJECT

private slots:
    void readingMode_byExtension_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<ReadingMode>("mode");
        QTest::newRow("txt") << "a.txt" << "txt" << ReadingMode::PlainText;
        QTest::newRow("upper case TXT") << "A.TXT" << "txt" << ReadingMode::PlainText;
        QTest::newRow("rtf") << "a.rtf" << "rtf" << ReadingMode::RichText;
        QTest::newRow("mixed case Rtf") << "a.Rtf" << "rtf" << ReadingMode::RichText;
        QTest::newRow("other extension") << "a.dat" << "dat" << ReadingMode::RichText;
        QTest::newRow("no extension") << "readme" << "" << ReadingMode::RichText;
        // A final dot gives the same empty extension as a name with no dot at all.
        QTest::newRow("bare dot") << "name." << "" << ReadingMode::RichText;
        QTest::newRow("last dot counts") << "a.txt.rtf" << "rtf" << ReadingMode::RichText;
        // A dot counts only when no separator follows it. Backslash, slash and colon all end the
        // search, so "dir.txt" as a folder does not make its file plain text.
        QTest::newRow("dot in folder, backslash") << "dir.txt\\file" << "" << ReadingMode::RichText;
        QTest::newRow("dot in folder, slash") << "dir.txt/file" << "" << ReadingMode::RichText;
        QTest::newRow("colon after dot") << "a.txt:stream" << "" << ReadingMode::RichText;
        QTest::newRow("dot file in folder") << "dir/.txt" << "txt" << ReadingMode::PlainText;
        QTest::newRow("Cyrillic name") << "Риид ми.txt" << "txt" << ReadingMode::PlainText;
        // These are Cyrillic letters that merely look like TXT. They are lower-cased as well, but
        // the result is not equal to the Latin "txt".
        QTest::newRow("Cyrillic extension lower-cased")
            << "a.ТХТ" << "тхт" << ReadingMode::RichText;
        // The trailing space is kept as part of the extension, so the comparison with "txt" fails.
        QTest::newRow("txt with trailing space") << "a.txt " << "txt " << ReadingMode::RichText;
    }

    void readingMode_byExtension()
    {
        QFETCH(QString, path);
        QFETCH(QString, extension);
        QFETCH(ReadingMode, mode);
        QCOMPARE(fileExtension(path), extension);
        QCOMPARE(readingModeFor(path), mode);
    }

    void otherMode_swapsModes()
    {
        QCOMPARE(otherMode(ReadingMode::PlainText), ReadingMode::RichText);
        QCOMPARE(otherMode(ReadingMode::RichText), ReadingMode::PlainText);
    }
};

TALVIR_GUILESS_TEST_MAIN(TestReadingMode)
#include "tst_readingmode.moc"
