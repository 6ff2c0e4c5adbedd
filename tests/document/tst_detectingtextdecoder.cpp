/*
 * Checks which encoding DetectingTextDecoder settles on, the text it gives, and when it asks to be
 * started again. A table of short byte strings is fed whole, then cut at every position and byte
 * by byte, and the results must agree. A last test feeds longer Windows-1251 texts, from the demo
 * folder, from generated letter pairs and from Qt's own translation files, and compares with the
 * plain code page conversion. The helpers collect the decoder's results in one value, write UTF-16
 * samples and pull the sentences out of .qm files.
 */
#include "common/cp1251.h"
#include "document/detectingtextdecoder.h"
#include "support/testmain.h"

#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QtEndian>
#include <QtTest>

namespace {

// What is left of one decoding run. When restart is set, the text holds just what was decoded
// before the decoder gave up on its encoding.
struct Decoded
{
    QString text;
    bool restart = false;
    DetectingTextDecoder::Encoding encoding = DetectingTextDecoder::Encoding::Undecided;
};

Decoded decode(const QList<QByteArrayView> &pieces)
{
    DetectingTextDecoder decoder;
    Decoded decoded;
    for (QByteArrayView piece : pieces)
        decoder.feed(piece, decoded.text);
    decoder.finish(decoded.text);
    // Both are asked after finish(), since the end of the input can still change them: for D0 81
    // D0 the open last sequence is known to be cut short there, and then a restart is wanted.
    decoded.restart = decoder.wantsRestart();
    decoded.encoding = decoder.encoding();
    return decoded;
}

// Gives the text as UTF-16 in the chosen byte order, with the byte order mark in front. "Ё",
// U+0401, becomes FF FE 01 04 in little-endian order and FE FF 04 01 in big-endian order.
QByteArray utf16(const QString &text, bool littleEndian)
{
    QByteArray bytes(littleEndian ? "\xFF\xFE" : "\xFE\xFF");
    for (QChar c : text) {
        const char16_t unit = c.unicode();
        const char low = char(unit & 0xFF), high = char(unit >> 8);
        bytes.append(littleEndian ? low : high).append(littleEndian ? high : low);
    }
    return bytes;
}

// The translations of a Qt message file (.qm): real Russian sentences, which
// Qt's packages install with the program's own dependencies.
QString qmTranslations(const QString &path)
{
    QFile file(path);
    // A file that does not open adds no text; the caller judges by the total size it has gathered.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray qm = file.readAll();
    QString text;
    // 16 bytes of magic, then sections: a tag byte, a 32-bit length, the data.
    for (qsizetype at = 16; at + 5 <= qm.size();) {
        const auto tag = static_cast<unsigned char>(qm[at]);
        const qsizetype length = qFromBigEndian<quint32>(qm.constData() + at + 1);
        // Held to the size of the file, so a length that is too large neither leads the inner loop
        // past the bytes nor keeps the outer loop going.
        const qsizetype end = std::min(qm.size(), at + 5 + length);
        if (tag == 0x69) { // the messages: fields of a tag byte, most with a length
            for (qsizetype m = at + 5; m < end;) {
                const auto field = static_cast<unsigned char>(qm[m++]);
                // No length follows these tags, so the position already stands on the next one.
                if (field == 1 || field == 5 || field == 9) // end of a message, obsolete markers
                    continue;
                if (m + 4 > end)
                    break;
                const qsizetype size = qFromBigEndian<quint32>(qm.constData() + m);
                m += 4;
                // Has to come before the bounds check below, which would take this value for a
                // huge length and leave the section early.
                if (size == 0xFFFFFFFF) // an empty translation
                    continue;
                if (m + size > end)
                    break;
                if (field == 3) { // a translation, UTF-16 big-endian
                    // Steps by whole 16-bit units; the odd last byte of a damaged field is left
                    // out.
                    for (qsizetype k = m; k + 1 < m + size; k += 2)
                        text.append(QChar(char16_t(qFromBigEndian<quint16>(qm.constData() + k))));
                    text.append(u'\n');
                }
                // Fields with other tags are passed over here by their length.
                m += size;
            }
        }
        at = end;
    }
    return text;
}

} // namespace

class TestDetectingTextDecoder : public QObject
{
    Q_OBJECT

    using Encoding = DetectingTextDecoder::Encoding;

private slots:
    void feed_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("restart");
        QTest::addColumn<Encoding>("encoding");

        // The mark decides the encoding by itself and gives no character: ten of the bytes are
        // read as Cyrillic or mark, and the text has the four letters alone.
        QTest::newRow("UTF-8 mark, not shown") << QByteArray("\xEF\xBB\xBF\xD0\x81\xD0\xB6\xD0\xB8\xD0\xBA")
                                               << "Ёжик" << false << Encoding::MarkedUtf8;
        QTest::newRow("UTF-8 mark alone") << QByteArray("\xEF\xBB\xBF") << "" << false << Encoding::MarkedUtf8;
        QTest::newRow("UTF-8 without a mark") << QByteArray("a \xD0\x81\xD0\xB6\xD0\xB8\xD0\xBA\r\nb")
                                              << "a Ёжик\nb" << false << Encoding::Utf8;
        QTest::newRow("UTF-8 of four bytes") << QByteArray("\xF0\x9F\x98\x80!") << "\U0001F600!" << false
                                             << Encoding::Utf8;
        QTest::newRow("UTF-8 line ends and zero") << QByteArray("\xC3\xA9\r\r\n\n\rx\0y", 10) << "é\n\n\n\nx\u2400y"
                                                  << false << Encoding::Utf8;
        // D0 81 settles on UTF-8, then A8 cannot start a character. The letter has been handed out
        // by then, so the decoder can't switch by itself and the caller has to read again.
        QTest::newRow("UTF-8 turning invalid asks for a restart")
            << QByteArray("\xD0\x81 \xA8") << "Ё " << true << Encoding::Utf8;
        QTest::newRow("UTF-8 cut short at the end asks for a restart")
            << QByteArray("\xD0\x81\xD0") << "Ё" << true << Encoding::Utf8;
        // With a mark the encoding is certain, so a bad byte becomes U+FFFD and no restart is
        // asked for.
        QTest::newRow("marked UTF-8 keeps going past an invalid byte")
            << QByteArray("\xEF\xBB\xBF\xD0\x81\xA8.") << "Ё\uFFFD." << false << Encoding::MarkedUtf8;
        // These bytes read the same in UTF-8 and Windows-1251, so the decision stays open to the
        // end.
        QTest::newRow("ASCII alone") << QByteArray("plain\r\nASCII") << "plain\nASCII" << false << Encoding::Undecided;
        QTest::newRow("empty") << QByteArray() << "" << false << Encoding::Undecided;
        // "Ёжик" in Windows-1251
        QTest::newRow("Windows-1251") << QByteArray("\xA8\xE6\xE8\xEA") << "Ёжик" << false << Encoding::Windows1251;
        QTest::newRow("ASCII, then Windows-1251") << QByteArray("abc\r\n\xCF\xF0\xE8") << "abc\nПри" << false
                                                  << Encoding::Windows1251;
        // The CR LF comes while the encoding is still open, and the change of encoding right after
        // it must not lose or double the line end.
        QTest::newRow("a CR before the turn to Windows-1251") << QByteArray("a\r\n\xC0\r\nb") << "a\nА\nb" << false
                                                             << Encoding::Windows1251;
        // C0 80 would be a two-byte form of zero, which UTF-8 forbids. As the first bytes above
        // ASCII are not valid UTF-8, no restart is needed.
        QTest::newRow("overlong UTF-8 is Windows-1251") << QByteArray("\xC0\x80") << "А\u0402" << false
                                                        << Encoding::Windows1251;
        // ED A0 80 would stand for U+D800, half of a surrogate pair, which UTF-8 does not allow.
        QTest::newRow("a UTF-8 surrogate is Windows-1251") << QByteArray("\xED\xA0\x80") << "н\u00A0\u0402" << false
                                                           << Encoding::Windows1251;
        QTest::newRow("a lone lead byte at the end is Windows-1251") << QByteArray("ab\xD0") << "abР" << false
                                                                     << Encoding::Windows1251;
        // EF BB could still grow into a mark, so the end of the input is what settles it.
        QTest::newRow("a start like a mark that is not one") << QByteArray("\xEF\xBB") << "п»" << false
                                                             << Encoding::Windows1251;
        QTest::newRow("UTF-16 little-endian") << utf16("Ёжик\r\nx", true) << "Ёжик\nx" << false
                                              << Encoding::Utf16LittleEndian;
        QTest::newRow("UTF-16 big-endian") << utf16("Ёжик\rx", false) << "Ёжик\nx" << false
                                           << Encoding::Utf16BigEndian;
        QTest::newRow("UTF-16 surrogate pair") << utf16("\U0001F600", true) << "\U0001F600" << false
                                               << Encoding::Utf16LittleEndian;
        QTest::newRow("UTF-16 zero") << utf16(QString(QChar(0)), true) << "\u2400" << false
                                     << Encoding::Utf16LittleEndian;
        // After the mark come D800 without its partner, "a", DC00 alone, D800 again and half a
        // unit: U+FFFD, "a", then three more U+FFFD. The literal is split before "a" because that
        // letter would otherwise be read as part of the hex escape.
        QTest::newRow("UTF-16 lone surrogates and an odd byte")
            << QByteArray("\xFF\xFE\x00\xD8" "a\x00" "\x00\xDC" "\x00\xD8", 10) + "b"
            << "\uFFFDa\uFFFD\uFFFD\uFFFD" << false << Encoding::Utf16LittleEndian;
    }

    void feed()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QFETCH(bool, restart);
        QFETCH(Encoding, encoding);
        const Decoded whole = decode({bytes});
        // Text decoded before a restart is to be thrown away, so for those rows the flag and the
        // encoding count and the text is not compared.
        if (!restart)
            QCOMPARE(whole.text, text);
        QCOMPARE(whole.restart, restart);
        QCOMPARE(whole.encoding, encoding);
    }

    // The pieces are of the reader's choosing: cut anywhere, into two or into
    // single bytes, the text and the decision stay the same.
    void feed_anySplit_sameAsOnePiece_data() { feed_data(); }

    void feed_anySplit_sameAsOnePiece()
    {
        QFETCH(QByteArray, bytes);
        const Decoded whole = decode({bytes});
        const QByteArrayView view(bytes);
        for (qsizetype cut = 0; cut <= bytes.size(); ++cut) {
            const Decoded split = decode({view.first(cut), view.sliced(cut)});
            QCOMPARE(split.restart, whole.restart);
            if (!whole.restart)
                QCOMPARE(split.text, whole.text);
            QCOMPARE(split.encoding, whole.encoding);
        }
        QList<QByteArrayView> bytewise;
        for (qsizetype i = 0; i < bytes.size(); ++i)
            bytewise.append(view.sliced(i, 1));
        const Decoded single = decode(bytewise);
        QCOMPARE(single.restart, whole.restart);
        if (!whole.restart)
            QCOMPARE(single.text, whole.text);
    }

    // Real Windows-1251 text is never taken for UTF-8: the program's demo
    // dictionaries, every letter of the alphabet in every pairing, and a
    // large real text (Qt's Russian translations, some hundred kilobytes).
    void windows1251Text_isReadAsWindows1251_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QDir demo(QStringLiteral(TALVIR_SOURCE_DIR "/demo"));
        int cyrillicFiles = 0;
        for (const QString &name : demo.entryList({"*.txt"}, QDir::Files)) {
            QFile file(demo.filePath(name));
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QByteArray bytes = file.readAll();
            // A file of ASCII alone reads the same either way.
            if (std::none_of(bytes.begin(), bytes.end(), [](char c) { return c & 0x80; }))
                continue;
            ++cyrillicFiles;
            QTest::newRow(qPrintable("demo " + name)) << bytes;
        }
        // Without this a moved or emptied demo folder would leave the test with nothing from it to
        // check and still let it pass.
        QVERIFY(cyrillicFiles >= 4);
        QString letters;
        const QString alphabet = QStringLiteral("АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯабвгдеёжзийклмнопрстуфхцчшщъыьэюя");
        // 66 letters give 4356 pairs, and the space after each keeps it apart from the next.
        for (QChar first : alphabet) {
            for (QChar second : alphabet)
                letters.append(first).append(second).append(u' ');
            letters.append(u'\n');
        }
        // Dereferenced without a check, as the code page has a byte for every letter of this
        // alphabet, the space and the line feed.
        QTest::newRow("every pair of letters") << *Cp1251::encode(letters);
        QString translations;
        const QDir qtTranslations(QLibraryInfo::path(QLibraryInfo::TranslationsPath));
        for (const QString &name : qtTranslations.entryList({"*_ru.qm"}, QDir::Files))
            translations += qmTranslations(qtTranslations.filePath(name));
        if (translations.size() < 100'000)
            QSKIP("Qt's Russian translations are not installed here (qt6-translations-l10n)");
        QTest::newRow("Qt's Russian translations") << Cp1251::encodeLossy(translations);
    }

    void windows1251Text_isReadAsWindows1251()
    {
        QFETCH(QByteArray, bytes);
        const Decoded decoded = decode({bytes});
        QVERIFY(!decoded.restart);
        QCOMPARE(decoded.encoding, Encoding::Windows1251);
        QString expected = Cp1251::decode(bytes);
        // The pairs go first: replacing single CRs before them would turn each CR LF into two line
        // feeds.
        expected.replace(u"\r\n"_qs, u"\n"_qs).replace(u'\r', u'\n').replace(QChar(0), QChar(u'\u2400'));
        QCOMPARE(decoded.text, expected);
    }
};

TALVIR_GUILESS_TEST_MAIN(TestDetectingTextDecoder)
#include "tst_detectingtextdecoder.moc"
