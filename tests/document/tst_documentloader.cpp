/*
 * Runs files and devices through DocumentLoader and, where single steps matter, through
 * DocumentReading, and checks the resulting QTextDocument. Fixtures are written to a temporary
 * folder under Windows-1251 names and loaded by those bytes, or handed over as a device in memory.
 * The tests cover line ends, the choice between plain and rich reading, failures, links, the
 * capacity and the encodings. Many samples are sized from the piece size or the capacity, so that
 * the interesting bytes fall on a border.
 */
#include "common/cp1251.h"
#include "document/documentloader.h"
#include "document/documentreading.h"
#include "document/documenttext.h"
#include "common/failure.h"
#include "support/failingdevice.h"
#include "support/failureof.h"
#include "support/testmain.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QtTest>

using Links = QList<QPair<QString, QString>>; // shown text, address

namespace {

// Gathers the links in document order, one entry for each fragment marked as an anchor. A fragment
// is a run of one format, so a link split into two formats would show up as two entries and fail
// the comparison.
Links linksOf(const QTextDocument &document)
{
    Links links;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (format.isAnchor())
                links.append({it.fragment().text(), format.anchorHref()});
        }
    }
    return links;
}

} // namespace

class TestDocumentLoader : public QObject
{
    Q_OBJECT

private:
    // The folder is shared by the tests and goes away with the test object.
    QTemporaryDir m_dir;

    // A file in the temporary folder; the name is Windows-1251 bytes, as the
    // catalogue gives it.
    QByteArray write(const QByteArray &name, const QByteArray &bytes)
    {
        // The path returned keeps the raw bytes of the name, while the file is created under the
        // decoded name. Loading it therefore works only if the loader decodes the name too.
        const QByteArray path = QFile::encodeName(m_dir.path()) + '/' + name;
        QFile file(m_dir.path() + u'/' + Cp1251::decode(name));
        // Rows of one test reuse a name, so the old contents are cut off first. A fixture that
        // can't be written ends the program, as no result after it would mean anything.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
            || file.write(bytes) != bytes.size())
            qFatal("cannot write the fixture %s", name.constData());
        return path;
    }

private slots:
    void load_anyLineEnds_sameLines_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("CR LF") << QByteArray("first\r\nsecond\r\n\r\nlast");
        QTest::newRow("LF") << QByteArray("first\nsecond\n\nlast");
        QTest::newRow("CR") << QByteArray("first\rsecond\r\rlast");
        // "second" is ended by the first CR, and the CR LF after it ends an empty line.
        QTest::newRow("CR CR LF gives the empty line") << QByteArray("first\r\nsecond\r\r\nlast");
    }

    void load_anyLineEnds_sameLines()
    {
        QFETCH(QByteArray, bytes);
        const LoadedDocument loaded = DocumentLoader::load(write("lines.txt", bytes));
        QCOMPARE(loaded.mode, ReadingMode::PlainText);
        QCOMPARE(loaded.document->toPlainText(), "first\nsecond\n\nlast");
        QVERIFY(!loaded.truncated);
        QVERIFY(!loaded.document->isUndoRedoEnabled());
    }

    void load_crLfAcrossPieces_oneLineEnd()
    {
        // Short lines up to the CR that ends the first piece.
        QByteArray bytes = QByteArray("xxxxxxxxx\n").repeated(int(DocumentReading::pieceSize / 10 + 1));
        // With the CR added below, the first piece is exactly full, and the LF is the first byte
        // of the second.
        bytes.truncate(DocumentReading::pieceSize - 1);
        bytes += "\r\ny";
        const LoadedDocument loaded = DocumentLoader::load(write("split.txt", bytes));
        const QString text = loaded.document->toPlainText();
        QVERIFY(text.endsWith(QStringLiteral("xxxxx\ny")));
        // One for each full line of ten bytes and one for the divided pair; taking the pair for
        // two line ends would give one more.
        QCOMPARE(text.count(u'\n'), DocumentReading::pieceSize / 10 + 1);
    }

    void load_emptyFile_emptyDocument_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<ReadingMode>("mode");
        QTest::newRow("txt") << QByteArray("empty.txt") << ReadingMode::PlainText;
        // Empty data is no RTF, so the second reading shows it as text.
        QTest::newRow("rtf") << QByteArray("empty.rtf") << ReadingMode::PlainText;
    }

    void load_emptyFile_emptyDocument()
    {
        QFETCH(QByteArray, name);
        QFETCH(ReadingMode, mode);
        const LoadedDocument loaded = DocumentLoader::load(write(name, {}));
        QCOMPARE(loaded.mode, mode);
        QVERIFY(loaded.document->isEmpty());
    }

    void load_cp1251Text_decoded()
    {
        const LoadedDocument loaded =
            DocumentLoader::load(write("ru.txt", "\xcf\xf0\xe8\xe2\xe5\xf2, \xec\xe8\xf0!"));
        QCOMPARE(loaded.document->toPlainText(), "Привет, мир!");
    }

    void load_missingFile_reportsPathAsGiven_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QString>("message");
        // The message repeats the path as it was passed in, without making it absolute.
        QTest::newRow("relative") << QByteArray("no-such-dir/absent.txt")
                                  << "Cannot open file no-such-dir/absent.txt";
        // The bytes of the name are shown decoded from Windows-1251, not as they are.
        QTest::newRow("Cyrillic help text") << QByteArray("\xd0\xe8\xe8\xe4 \xec\xe8.txt")
                                            << "Cannot open file Риид ми.txt";
    }

    void load_missingFile_reportsPathAsGiven()
    {
        QFETCH(QByteArray, path);
        QFETCH(QString, message);
        QCOMPARE(failureOf([&] { DocumentLoader::load(path); }), message);
    }

    void load_cyrillicFileName_opens()
    {
        const QByteArray path = write("\xd0\xe8\xe8\xe4 \xec\xe8.txt", "help");
        QCOMPARE(DocumentLoader::load(path).document->toPlainText(), "help");
    }

    void load_readingByExtensionAndContent_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<ReadingMode>("mode");
        const QByteArray rtf("{\\rtf1\\ansi hello\\par}");
        const QByteArray text("hello, world\r\n");
        // The extension decides here, although the content would pass as RTF.
        QTest::newRow(".txt holding RTF shows the control words") << QByteArray("a.txt") << rtf
                                                               << ReadingMode::PlainText;
        QTest::newRow(".TXT holding text") << QByteArray("a.TXT") << text << ReadingMode::PlainText;
        QTest::newRow(".rtf holding RTF") << QByteArray("a.rtf") << rtf << ReadingMode::RichText;
        QTest::newRow(".Rtf holding RTF") << QByteArray("b.Rtf") << rtf << ReadingMode::RichText;
        // The extension asks for rich text first; the content is no RTF, so the plain reading
        // takes over and its mode is the one reported.
        QTest::newRow(".rtf holding text falls back") << QByteArray("c.rtf") << text
                                                      << ReadingMode::PlainText;
        QTest::newRow(".dat holding text") << QByteArray("a.dat") << text << ReadingMode::PlainText;
        // Without an extension the content decides, and RTF is recognised.
        QTest::newRow("no extension, RTF") << QByteArray("noext") << rtf << ReadingMode::RichText;
        QTest::newRow("no extension, text") << QByteArray("noext2") << text
                                            << ReadingMode::PlainText;
    }

    void load_readingByExtensionAndContent()
    {
        QFETCH(QByteArray, name);
        QFETCH(QByteArray, bytes);
        QFETCH(ReadingMode, mode);
        const LoadedDocument loaded = DocumentLoader::load(write(name, bytes));
        QCOMPARE(loaded.mode, mode);
        const QString shown = loaded.document->toPlainText();
        if (mode == ReadingMode::PlainText) {
            // These samples are ASCII, so Latin-1 gives their exact text and just the line ends
            // differ.
            QCOMPARE(shown, QString::fromLatin1(bytes).replace("\r\n", "\n"));
        } else {
            // Control words on screen would mean that the RTF was shown as plain text though the
            // mode says otherwise.
            QVERIFY2(!shown.contains("\\rtf"), qPrintable(shown));
            QVERIFY2(shown.contains("hello"), qPrintable(shown));
        }
    }

    void load_readError_failsBothReadings_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<ReadingMode>("mode");
        QByteArray text(3 * DocumentReading::pieceSize, 'a');
        QByteArray rtf = "{\\rtf1 " + text;
        QTest::newRow("text, plain first") << text << ReadingMode::PlainText;
        // Here the rich reading can't take the content at all, and the plain reading that follows
        // has to report the read error rather than show half a text.
        QTest::newRow("text, rich first") << text << ReadingMode::RichText;
        QTest::newRow("RTF, rich first") << rtf << ReadingMode::RichText;
        QTest::newRow("RTF, plain first") << rtf << ReadingMode::PlainText;
    }

    void load_readError_failsBothReadings()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(ReadingMode, mode);
        // The limit lies 100 bytes into the second piece, so one piece has been read well before
        // the error comes.
        FailingDevice device(bytes, DocumentReading::pieceSize + 100);
        QCOMPARE(failureOf([&] { DocumentLoader::load(device, mode); }),
                 "Failed to Load Stream");
    }

    void load_fallback_readsFromStartAgain()
    {
        // The second reading starts where the first one did, not at the file's start.
        FailingDevice device("skip:plain text", 1000);
        // Stands behind "skip:". Going back to position 0 for the second reading would show that
        // word too, and going on from where the first reading stopped would lose text.
        QVERIFY(device.seek(5));
        const LoadedDocument loaded = DocumentLoader::load(device, ReadingMode::RichText);
        QCOMPARE(loaded.mode, ReadingMode::PlainText);
        QCOMPARE(loaded.document->toPlainText(), "plain text");
    }

    void load_addresses_shownAsLinks_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<Links>("links");
        // The query belongs to the address, and the space ends it.
        QTest::newRow("http") << QByteArray("see http://example.org/a?b=1 now")
                              << Links{{"http://example.org/a?b=1", "http://example.org/a?b=1"}};
        // Both the closing bracket and the comma are left out of the address.
        QTest::newRow("https, trailing comma")
            << QByteArray("(https://x.ru/p), ok")
            << Links{{"https://x.ru/p", "https://x.ru/p"}};
        // The shown text stays as written and just the target gets the prefix, so the two halves
        // of the pair differ.
        QTest::newRow("www gets http, full stop dropped")
            << QByteArray("at www.test.ru.") << Links{{"www.test.ru", "http://www.test.ru"}};
        // Prefixes are found in upper case as well, and the address keeps the case it was written
        // in.
        QTest::newRow("ftp and mailto, upper case")
            << QByteArray("FTP://f.org\r\nMailto:a@b.c")
            << Links{{"FTP://f.org", "FTP://f.org"}, {"Mailto:a@b.c", "Mailto:a@b.c"}};
        QTest::newRow("prefix alone is no link") << QByteArray("http:// and www. only") << Links{};
        // A prefix counts at the start of a word, not after a letter.
        QTest::newRow("inside a word is no link") << QByteArray("xhttp://a.b awww.c.d") << Links{};
        QTest::newRow("Cyrillic around") << QByteArray("\xf1\xec. www.a.ru \xe8")
                                         << Links{{"www.a.ru", "http://www.a.ru"}};
        // Full lines of 11 bytes leave less than 11 bytes of the first piece free, so the long
        // address added below reaches into the second piece.
        QByteArray across = QByteArray("xxxxxxxxx\r\n").repeated(int(DocumentReading::pieceSize / 11));
        across += QByteArray(DocumentReading::pieceSize - 10 - across.size(), 'x');
        across += " http://example.org/long/address y";
        QTest::newRow("across pieces")
            << across << Links{{"http://example.org/long/address", "http://example.org/long/address"}};
    }

    void load_addresses_shownAsLinks()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(Links, links);
        const LoadedDocument loaded = DocumentLoader::load(write("links.txt", bytes));
        QCOMPARE(linksOf(*loaded.document), links);
        // Links mark the text but keep it whole.
        QCOMPARE(loaded.document->toPlainText(), Cp1251::decode(bytes).replace("\r\n", "\n"));
    }

    void load_links_neverFixFaceOrSize()
    {
        const LoadedDocument loaded = DocumentLoader::load(write("link.txt", "www.a.ru"));
        // The file holds nothing but the address, so the first fragment of the first block is the
        // link.
        const QTextCharFormat format = loaded.document->begin().begin().fragment().charFormat();
        QVERIFY(format.isAnchor());
        QVERIFY(format.fontUnderline());
        // Left unset, these properties come from the font in use around the link, so a change of
        // font reaches links too.
        QVERIFY(!format.hasProperty(QTextFormat::FontFamilies));
        QVERIFY(!format.hasProperty(QTextFormat::FontPointSize));
        QVERIFY(!format.hasProperty(QTextFormat::FontPixelSize));
    }

    void load_zeroByte_shownAsSymbol()
    {
        const LoadedDocument loaded = DocumentLoader::load(write("zero.txt", QByteArray("a\0b", 3)));
        QCOMPARE(loaded.document->toPlainText(), "a\u2400b");
    }

    void load_overCapacity_cutAtCapacity()
    {
        // 100-byte lines (98 letters, CR LF) give 99 characters each.
        QByteArray line(98, 'w');
        line += "\r\n";
        // 100 lines more than fit, so the text is well over the capacity; writing in blocks of
        // 1000 lines rounds the number up further.
        const qsizetype lines = DocumentLoader::capacity / 99 + 100;
        const QByteArray path = QFile::encodeName(m_dir.filePath("big.txt"));
        {
            // Lives in a block of its own, so the file is closed and its buffered bytes are on
            // disk before the loader opens it.
            QFile file(m_dir.filePath("big.txt"));
            QVERIFY(file.open(QIODevice::WriteOnly));
            QByteArray block;
            for (int i = 0; i < 1000; ++i)
                block += line;
            for (qsizetype i = 0; i < lines; i += 1000)
                QCOMPARE(file.write(block), block.size());
        }
        const LoadedDocument loaded = DocumentLoader::load(path);
        QVERIFY(loaded.truncated);
        // A QTextDocument counts one closing separator that is not in the file, hence the 1 taken
        // off.
        QCOMPARE(loaded.document->characterCount() - 1, DocumentLoader::capacity);
        QCOMPARE(loaded.document->toPlainText().left(99), QString(line.left(98)) + u'\n');
    }

    void load_atCapacity_notTruncated()
    {
        // Lines of 98 letters and CR LF (99 characters), then one of 80 letters
        // and CR LF that ends exactly at the capacity.
        QByteArray line(98, 'a');
        line += "\r\n";
        // Full lines that fit; the letters added below fill the rest except for one character,
        // which is left for the line end.
        const qsizetype lines = DocumentLoader::capacity / 99;
        QByteArray bytes = line.repeated(lines);
        bytes += QByteArray(DocumentLoader::capacity - lines * 99 - 1, 'b') + "\r\n";
        const LoadedDocument loaded = DocumentLoader::load(write("full.txt", bytes));
        QVERIFY(!loaded.truncated);
        QCOMPARE(loaded.document->characterCount() - 1, DocumentLoader::capacity);
        // The last line is empty.
        QVERIFY(loaded.document->toPlainText().endsWith(
            u'\n' + QString(DocumentLoader::capacity - lines * 99 - 1, u'b') + u'\n'));
    }

    // The cut is reported only when characters of the file are not shown: a
    // line end right after the capacity's last character ends the last line
    // and is kept; anything after it is cut.
    void load_atCapacityBoundary_cutOnlyWhatIsLost_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QByteArray>("tail"); // after exactly the capacity's characters
        QTest::addColumn<bool>("truncated");
        QTest::addColumn<QString>("shownEnd"); // the last characters shown
        // (the RTF reader ends a text's last paragraph with its \par)
        const QString full = QString(81, u'b');
        QTest::newRow("plain, capacity exactly") << QByteArray("p.txt") << QByteArray() << false << full;
        // The final line end is kept on top of the capacity, so one character more than the
        // capacity is shown and nothing is lost.
        QTest::newRow("plain, capacity and a final line feed")
            << QByteArray("p.txt") << QByteArray("\n") << false << full + u'\n';
        QTest::newRow("plain, capacity and a final CR LF")
            << QByteArray("p.txt") << QByteArray("\r\n") << false << full + u'\n';
        QTest::newRow("plain, capacity and one character")
            << QByteArray("p.txt") << QByteArray("c") << true << full;
        // The line feed still ends the last line, but "c" no longer fits, so the text counts as
        // cut.
        QTest::newRow("plain, capacity, a line feed and one character")
            << QByteArray("p.txt") << QByteArray("\nc") << true << full + u'\n';
        // The first line feed is kept and the second is lost. A lost empty line is a cut like any
        // other.
        QTest::newRow("plain, capacity and two line feeds")
            << QByteArray("p.txt") << QByteArray("\n\n") << true << full + u'\n';
        QTest::newRow("rich, capacity exactly") << QByteArray("r.rtf") << QByteArray() << false << full;
        // The break closes the last paragraph and opens no new one, so the shown text is the same
        // as without it.
        QTest::newRow("rich, capacity and a final paragraph break")
            << QByteArray("r.rtf") << QByteArray("\\par") << false << full;
        QTest::newRow("rich, capacity and one character")
            << QByteArray("r.rtf") << QByteArray("c") << true << full;
        // Unlike the plain case, the break before the lost character is not shown at the end.
        QTest::newRow("rich, capacity, a paragraph break and one character")
            << QByteArray("r.rtf") << QByteArray("\\par c") << true << full;
    }

    void load_atCapacityBoundary_cutOnlyWhatIsLost()
    {
        QFETCH(QByteArray, name);
        QFETCH(QByteArray, tail);
        QFETCH(bool, truncated);
        QFETCH(QString, shownEnd);
        // Lines of 98 letters and a line end (99 characters), then 81 letters:
        // the capacity exactly.
        const bool rich = name.endsWith(".rtf");
        const qsizetype lines = DocumentLoader::capacity / 99;
        // The sample is built on this remainder. If the capacity changes, the test stops here
        // instead of failing with puzzling text further down.
        QCOMPARE(lines * 99 + 81, DocumentLoader::capacity);
        QByteArray bytes = rich ? QByteArray("{\\rtf1\\ansi ") : QByteArray();
        // In RTF the line feed after \par is just layout of the source and gives no character, so
        // a line counts 99 characters in both forms.
        bytes += (QByteArray(98, 'a') + (rich ? "\\par\n" : "\n")).repeated(lines);
        bytes += QByteArray(81, 'b') + tail;
        if (rich)
            bytes += '}';
        const LoadedDocument loaded = DocumentLoader::load(write(name, bytes));
        QCOMPARE(loaded.mode, rich ? ReadingMode::RichText : ReadingMode::PlainText);
        QCOMPARE(loaded.truncated, truncated);
        const QString text = loaded.document->toPlainText();
        // The one case of more than the capacity is the kept final line end of plain text.
        QCOMPARE(text.size(), DocumentLoader::capacity + (shownEnd.endsWith(u'\n') ? 1 : 0));
        // Takes one character more than the expected end, to see that the line of 81 letters
        // starts right after a line end and none of it is missing or doubled.
        QCOMPARE(text.right(shownEnd.size() + 1), u'\n' + shownEnd);
    }

    // Dictionaries made today are mostly UTF-8, some UTF-16; the encoding is
    // found from the bytes, and the mark is not shown.
    void load_dictionaryEncodings_decoded_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("UTF-8 with a mark") << QByteArray("\xEF\xBB\xBF\xD0\x81\xD0\xB6\xD0\xB8\xD0\xBA\r\n\xD0\xB5\xD0\xBB\xD1\x8C");
        QTest::newRow("UTF-8 without a mark") << QByteArray("\xD0\x81\xD0\xB6\xD0\xB8\xD0\xBA\n\xD0\xB5\xD0\xBB\xD1\x8C");
        // The text has zero bytes inside, so the size is given: 2 for the mark, 8 for the first
        // word, 4 for CR LF and 6 for the second word make 20.
        QTest::newRow("UTF-16 little-endian") << QByteArray("\xFF\xFE\x01\x04\x36\x04\x38\x04\x3A\x04\r\0\n\0\x35\x04\x3B\x04\x4C\x04", 20);
        QTest::newRow("UTF-16 big-endian") << QByteArray("\xFE\xFF\x04\x01\x04\x36\x04\x38\x04\x3A\0\n\x04\x35\x04\x3B\x04\x4C", 18);
        QTest::newRow("Windows-1251") << QByteArray("\xA8\xE6\xE8\xEA\r\n\xE5\xEB\xFC");
    }

    void load_dictionaryEncodings_decoded()
    {
        // Each row holds the same two words, so one expected text serves for all the encodings.
        QFETCH(QByteArray, bytes);
        const LoadedDocument loaded = DocumentLoader::load(write("dictionary.txt", bytes));
        QCOMPARE(loaded.mode, ReadingMode::PlainText);
        QCOMPARE(loaded.document->toPlainText(), "Ёжик\nель");
    }

    // A file whose first pieces are UTF-8 and a later one is not: the whole
    // file is read again, from its start, as Windows-1251.
    void load_utf8TurningInvalidLate_readAgainAsWindows1251()
    {
        QByteArray bytes = "\xD0\x81\xD0\xB6\xD0\xB8\xD0\xBA\r\n"; // "Ёжик" in UTF-8
        // Pushes the bytes that are not UTF-8 behind three full pieces, so the reader has long
        // settled on UTF-8 and shown text when it meets them.
        bytes += QByteArray(3 * DocumentReading::pieceSize, 'x');
        bytes += "\r\n\xA8\xE6\xE8\xEA"; // "Ёжик" in Windows-1251
        QBuffer device(&bytes);
        QVERIFY(device.open(QIODevice::ReadOnly));
        DocumentReading reading(device, ReadingMode::PlainText, DocumentLoader::capacity);
        QCOMPARE(reading.readPieces(1), DocumentReading::State::Reading);
        // Holding on to the first document keeps it alive, so its address can't be given to the
        // second one and the comparison of pointers below means something.
        const std::shared_ptr<QTextDocument> first = reading.document();
        QVERIFY(first->toPlainText().startsWith("Ёжик\n"));
        while (reading.readPieces(1) == DocumentReading::State::Reading) {
        }
        QCOMPARE(reading.state(), DocumentReading::State::Finished);
        // Reading again fills a new document. A caller that took the earlier one has to ask for
        // document() again.
        QVERIFY(reading.document() != first);
        // The first word is expected in its Windows-1251 reading too: D0 81 now gives two
        // characters, "РЃ", in place of "Ё".
        QString expected = Cp1251::decode(bytes);
        expected.replace(u"\r\n"_qs, u"\n"_qs);
        QCOMPARE(DocumentText::text(*reading.document()), expected);
    }

    // The program's own files are Windows-1251 byte for byte, whatever they hold.
    void reading_programsOwnFile_alwaysWindows1251()
    {
        // These bytes are valid UTF-8 for "Ёжик", so detection would take them for that; the fixed
        // encoding passed below has to win and gives eight characters.
        QByteArray bytes = "\xD0\x81\xD0\xB6\xD0\xB8\xD0\xBA";
        QBuffer device(&bytes);
        QVERIFY(device.open(QIODevice::ReadOnly));
        DocumentReading reading(device, ReadingMode::PlainText, DocumentLoader::capacity,
                                PlainTextEncoding::Windows1251);
        while (reading.readPieces(1) == DocumentReading::State::Reading) {
        }
        QCOMPARE(reading.document()->toPlainText(), Cp1251::decode(bytes));
    }

    // The capacity counts characters, however many bytes each takes.
    void reading_utf8_capacityInCharacters()
    {
        // Ten letters in 20 bytes against a capacity of 7: seven letters have to be shown, where a
        // count in bytes would stop after three.
        QByteArray bytes = QByteArray("\xD0\x81").repeated(10);
        QBuffer device(&bytes);
        QVERIFY(device.open(QIODevice::ReadOnly));
        DocumentReading reading(device, ReadingMode::PlainText, 7);
        while (reading.readPieces(1) == DocumentReading::State::Reading) {
        }
        QVERIFY(reading.truncated());
        QCOMPARE(reading.document()->toPlainText(), QString(7, u'Ё'));
    }
};

TALVIR_TEST_MAIN(TestDocumentLoader)
#include "tst_documentloader.moc"
