/*
 * Exercises the font conversions in FontSettings and the loading and storing done by FontFile,
 * against a real font.dat in a temporary directory. The conversion tests call static functions
 * with plain numbers, names and fonts. The file tests write raw bytes, run restore() to load them
 * and apply name, then size, to a view font, and often call store() and compare the bytes left on
 * disk. The tests share the process's working directory and the one file name, so init() deletes
 * font.dat before each run.
 */
#include "common/failure.h"
#include "settings/fontsettings.h"
#include "common/linelist.h"
#include "support/testmain.h"

#include <QDir>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <limits>

using Lines = QList<QByteArray>;

namespace {

// The view's font before the settings touch it: Lucida Console, height -11.
QFont mainWindowFont()
{
    QFont font(QStringLiteral("Lucida Console"));
    // Setting pixels makes pointSize() return -1, so conversions must start from the pixels. At 96
    // ppi, 11 pixels are 11 * 72 / 96 = 8.25, hence the size 8 that tests expect whenever no size
    // was applied.
    font.setPixelSize(11);
    return font;
}

// A font as "family/pixel size", for short comparisons.
QString describe(const QFont &font)
{
    // A font sized in points would show -1 here, so the text also proves that the size was set in
    // pixels.
    return QStringLiteral("%1/%2").arg(font.family()).arg(font.pixelSize());
}

} // namespace

// The private slots are what Qt Test runs; a slot ending in _data fills the table for the slot of
// the same name without that ending. The static helpers stay outside the slots section, or they
// would be taken for tests.
class TestFontSettings : public QObject
{
    Q_OBJECT

private:
    // Removed with its contents when the test object is destroyed, which comes after
    // cleanupTestCase() has left the directory.
    QTemporaryDir m_dir;
    QString m_oldCurrent;

    // The program names font.dat bare, against its working directory.
    static constexpr const char *file = "font.dat";

    // Must return void, since QVERIFY and QCOMPARE leave the function with a bare return. A
    // failure here is recorded but ends only this helper; the calling test goes on.
    static void write(const QByteArray &bytes)
    {
        // The name is relative, so this reaches the same file as FontFile only while the working
        // directory is m_dir.
        QFile f(QString::fromLatin1(file));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(f.write(bytes), bytes.size());
    }

    static QByteArray read()
    {
        QFile f(QString::fromLatin1(file));
        // The marker keeps a file that can't be opened apart from an empty one, which gives an
        // empty array.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

    // Runs the start-up step; returns the failure message, or an empty string.
    static QString restore(FontFile &fontFile, QFont &view, QStringList *applied = nullptr)
    {
        // Assigns to the caller's font at once, so a name already applied stays when the size step
        // throws. The list records the font after each step, which shows both the order and how
        // far the run got.
        const auto apply = [&](const QFont &font) {
            view = font;
            if (applied)
                applied->append(describe(font));
        };
        try {
            fontFile.load();
            apply(fontFile.withName(view));
            // Takes the view as the name step left it: for "Arial" and 12 the calls give Arial/11,
            // then Arial/16. The 96 ppi must match what the tests pass to store(), or the size
            // would not come back the same.
            apply(fontFile.withSize(view, 96));
        } catch (const Failure &failure) {
            return failure.message();
        }
        return {};
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_oldCurrent = QDir::currentPath();
        // From here on the bare name font.dat resolves inside the temporary directory. The old
        // path has to be saved first.
        QVERIFY(QDir::setCurrent(m_dir.path()));
    }

    // Some systems refuse to remove a directory that is still the working directory of a process,
    // so this step must come before m_dir is destroyed.
    void cleanupTestCase() { QDir::setCurrent(m_oldCurrent); }

    // Runs before each data row as well as each test. The result is ignored because the file may
    // not exist, as before the first test.
    void init() { QFile::remove(QString::fromLatin1(file)); }

    void mulDiv_roundsHalvesAwayFromZero_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<int>("numerator");
        QTest::addColumn<int>("denominator");
        QTest::addColumn<int>("result");
        QTest::newRow("exact") << 12 << 96 << 72 << 16;
        QTest::newRow("below half rounds down") << 1 << 1 << 3 << 0;
        QTest::newRow("above half rounds up") << 2 << 1 << 3 << 1;
        // 3 * 12 / 72 is exactly 0.5 and goes to 1; the next row's -0.5 goes to -1, where adding a
        // half and rounding down would give 0.
        QTest::newRow("half, positive") << 3 << 12 << 72 << 1;
        QTest::newRow("half, negative") << -3 << 12 << 72 << -1;
        QTest::newRow("negative denominator") << 3 << 12 << -72 << -1;
        QTest::newRow("both negative") << -3 << -12 << 72 << 1;
        // -1 reports a result that can't be given, yet it is also an ordinary result, as two rows
        // above show. A caller can't tell the two apart from the value alone.
        QTest::newRow("zero denominator") << 5 << 5 << 0 << -1;
        // The product needs 64 bits, but the quotient 1610612735.25 fits in an int, so this must
        // not count as overflow. With 96 / 72 in the next row the quotient is about 2.86 billion,
        // past the int range, and gives -1.
        QTest::newRow("product beyond 32 bits")
            << std::numeric_limits<int>::max() << 72 << 96 << 1610612735;
        QTest::newRow("result beyond 32 bits")
            << std::numeric_limits<int>::max() << 96 << 72 << -1;
    }

    void mulDiv_roundsHalvesAwayFromZero()
    {
        QFETCH(int, number);
        QFETCH(int, numerator);
        QFETCH(int, denominator);
        QFETCH(int, result);
        QCOMPARE(FontSettings::mulDiv(number, numerator, denominator), result);
    }

    void sizeAndHeight_convertThroughPpi_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("ppi");
        QTest::addColumn<int>("height");
        // 8 * 96 / 72 is 10.67, rounded to 11 and negated. Going back, 11 * 72 / 96 is 8.25,
        // rounded to 8.
        QTest::newRow("8 pt at 96") << 8 << 96 << -11;
        QTest::newRow("10 pt at 96") << 10 << 96 << -13;
        QTest::newRow("12 pt at 96") << 12 << 96 << -16;
        QTest::newRow("14 pt at 96") << 14 << 96 << -19;
        QTest::newRow("9 pt at 120") << 9 << 120 << -15;
        // The sign flips in both directions: a positive size gives a negative character height, a
        // negative size a positive cell height. So -12 gives 16, and 16 gives -12 again.
        QTest::newRow("negative size is a cell height") << -12 << 96 << 16;
        QTest::newRow("size -1 is a cell height of 1") << -1 << 96 << 1;
        QTest::newRow("zero") << 0 << 96 << 0;
    }

    void sizeAndHeight_convertThroughPpi()
    {
        QFETCH(int, size);
        QFETCH(int, ppi);
        QFETCH(int, height);
        QCOMPARE(FontSettings::heightFromSize(size, ppi), height);
        // Each row is checked backwards too, so a new row must use a size that survives both
        // roundings.
        QCOMPARE(FontSettings::sizeFromHeight(height, ppi), size);
    }

    // Far beyond any readable text, 32-bit overflow of the product included.
    void heightFromSize_outOfRange_clampsKeepingSign_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("height");
        constexpr int max = FontSettings::maxPixelSize;
        // The limit is 4096 pixels, which is exactly size 3072 at 96 ppi. Size 3073 gives 4097.33,
        // the first whole size to pass it.
        QTest::newRow("just beyond") << 3073 << -max;
        QTest::newRow("largest 32-bit size") << std::numeric_limits<int>::max() << -max;
        // The smallest int has no positive counterpart in 32 bits, so negating it before widening
        // would overflow. The clamped height must still come out positive.
        QTest::newRow("smallest 32-bit size") << std::numeric_limits<int>::min() << max;
        QTest::newRow("large negative") << -100000 << max;
    }

    void heightFromSize_outOfRange_clampsKeepingSign()
    {
        QFETCH(int, size);
        QFETCH(int, height);
        QCOMPARE(FontSettings::heightFromSize(size, 96), height);
    }

    void setSize_heightBecomesPixelSize_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("pixelSize");
        QTest::addColumn<int>("sizeBack");
        QTest::newRow("character height") << 12 << 16 << 12;
        // A QFont holds no sign for its pixel size, so -12 and 12 both end as 16 pixels and read
        // back as 12. That loss is why FontFile has to remember a negative size itself.
        QTest::newRow("cell height taken as pixels") << -12 << 16 << 12;
        // A height of 0 leaves the 11 pixels alone, and these read back as 8, not as 0.
        QTest::newRow("zero keeps the size") << 0 << 11 << 8;
        QTest::newRow("huge size is capped") << 100000 << FontSettings::maxPixelSize << 3072;
        QTest::newRow("size beyond 32-bit height, largest")
            << std::numeric_limits<int>::max() << FontSettings::maxPixelSize << 3072;
        QTest::newRow("size beyond 32-bit height, smallest")
            << std::numeric_limits<int>::min() << FontSettings::maxPixelSize << 3072;
    }

    void setSize_heightBecomesPixelSize()
    {
        QFETCH(int, size);
        QFETCH(int, pixelSize);
        QFETCH(int, sizeBack);
        QFont font = mainWindowFont();
        FontSettings::setSize(font, size, 96);
        QCOMPARE(font.pixelSize(), pixelSize);
        QCOMPARE(FontSettings::size(font, 96), sizeBack);
    }

    void size_pointSizedFont_usesPoints()
    {
        QFont font(QStringLiteral("Arial"));
        font.setPointSize(14);
        // With a point size set, pixelSize() is -1, so the height has to come from the points: 14
        // * 96 / 72 = 18.67, hence -19.
        QCOMPARE(FontSettings::height(font, 96), -19);
        QCOMPARE(FontSettings::size(font, 96), 14);
    }

    void setName_cutsOrIgnores_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QString>("family");
        QTest::newRow("plain") << QByteArray("Arial") << "Arial";
        QTest::newRow("Windows-1251 bytes") << QByteArray("\xd8\xf0\xe8\xf4\xf2") << u"Шрифт"_qs;
        // 31 is the longest name kept; the next row shows one character more being cut, not
        // refused.
        QTest::newRow("31 characters kept") << QByteArray(31, 'a') << QString(31, u'a');
        QTest::newRow("32 characters cut") << QByteArray(32, 'b') << QString(31, u'b');
        QTest::newRow("empty ignored") << QByteArray() << "Lucida Console";
        QTest::newRow("space is a name") << QByteArray(" ") << " ";
    }

    void setName_cutsOrIgnores()
    {
        QFETCH(QByteArray, name);
        QFETCH(QString, family);
        QFont font = mainWindowFont();
        // The byte array picks the overload that decodes Windows-1251, where one byte is one
        // character.
        FontSettings::setName(font, name);
        QCOMPARE(font.family(), family);
    }

    // Names picked in the font dialog come as text.
    void setName_textCutsOrIgnores_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("family");
        QTest::newRow("plain") << "Arial" << "Arial";
        QTest::newRow("32 characters cut") << QString(32, u'b') << QString(31, u'b');
        QTest::newRow("empty ignored") << QString() << "Lucida Console";
        // The pair takes places 31 and 32, so a plain cut at 31 would leave half of it. The whole
        // character goes instead, leaving 30, and the z after it is dropped too.
        QTest::newRow("surrogate pair not split")
            << QString(30, u'a') + u"\U0001D11Ez"_qs << QString(30, u'a');
    }

    void setName_textCutsOrIgnores()
    {
        QFETCH(QString, name);
        QFETCH(QString, family);
        QFont font = mainWindowFont();
        // The explicit view selects the text overload, so no Windows-1251 decoding takes place.
        FontSettings::setName(font, QStringView(name));
        QCOMPARE(font.family(), family);
    }

    void restore_appliesNameThenSize_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("applied");
        QTest::addColumn<QString>("failure");
        QTest::newRow("Arial 12") << QByteArray("Arial\r\n12\r\n")
                                  << QStringList{"Arial/11", "Arial/16"} << QString();
        QTest::newRow("third line") << QByteArray("Arial\r\n12\r\nx\r\n")
                                    << QStringList{"Arial/11", "Arial/16"} << QString();
        QTest::newRow("leading space") << QByteArray("Arial\r\n 12\r\n")
                                       << QStringList{"Arial/11", "Arial/16"} << QString();
        QTest::newRow("plus sign") << QByteArray("Arial\r\n+12\r\n")
                                   << QStringList{"Arial/11", "Arial/16"} << QString();
        QTest::newRow("hexadecimal") << QByteArray("Arial\r\n$C")
                                     << QStringList{"Arial/11", "Arial/16"} << QString();
        // The 32 bits are read as a signed number, so $FFFFFFFF is -1. Its height is 1.33 rounded
        // to 1, a cell height of one pixel.
        QTest::newRow("all bits set is -1, a cell height of 1")
            << QByteArray("Arial\r\n$FFFFFFFF\r\n") << QStringList{"Arial/11", "Arial/1"}
            << QString();
        QTest::newRow("largest 32-bit size clamped")
            << QByteArray("Arial\r\n0x7FFFFFFF\r\n") << QStringList{"Arial/11", "Arial/4096"}
            << QString();
        QTest::newRow("smallest 32-bit size clamped")
            << QByteArray("Arial\r\n-2147483648\r\n") << QStringList{"Arial/11", "Arial/4096"}
            << QString();
        // Blanks are accepted before the number but not after it. The name has been applied by
        // then, so the list holds one entry and the view keeps Arial at its old 11 pixels.
        QTest::newRow("trailing space fails after the name")
            << QByteArray("Arial\r\n12 \r\n") << QStringList{"Arial/11"}
            << "'12 ' is not a valid integer value";
        QTest::newRow("empty size line")
            << QByteArray("Arial\r\n\r\n") << QStringList{"Arial/11"}
            << "'' is not a valid integer value";
        // The missing line is noticed only when the size is asked for, so the index in the message
        // is 1. With an empty file the name step already fails, at index 0.
        QTest::newRow("single line") << QByteArray("Arial\r\n") << QStringList{"Arial/11"}
                                     << "List index out of bounds (1)";
        QTest::newRow("empty file") << QByteArray() << QStringList{}
                                    << "List index out of bounds (0)";
        // An empty name isn't a failure: the font is applied unchanged, then the size gives 10 *
        // 96 / 72 = 13.33, so 13 pixels.
        QTest::newRow("empty first line keeps the name")
            << QByteArray("\r\n10\r\n")
            << QStringList{"Lucida Console/11", "Lucida Console/13"} << QString();
    }

    void restore_appliesNameThenSize()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, applied);
        QFETCH(QString, failure);
        write(bytes);
        FontFile fontFile(file);
        QFont view = mainWindowFont();
        QStringList calls;
        // Must run before the list is compared, since this call fills it.
        QCOMPARE(restore(fontFile, view, &calls), failure);
        QCOMPARE(calls, applied);
    }

    void restore_missingFile_keepsFont()
    {
        FontFile fontFile(file);
        QFont view = mainWindowFont();
        QStringList calls;
        QCOMPARE(restore(fontFile, view, &calls), QStringLiteral("Cannot open file font.dat"));
        // load() throws before the first apply, so the view is never assigned, not even with an
        // equal font.
        QVERIFY(calls.isEmpty());
        QCOMPARE(fontFile.lines().count(), 0);
    }

    // Start-up, then closing without any change in between.
    void restoreThenStore_writesNameAndSize_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("written");
        QTest::newRow("same lines back") << QByteArray("Arial\r\n12\r\n")
                                         << QByteArray("Arial\r\n12\r\n");
        QTest::newRow("third line kept") << QByteArray("Arial\r\n12\r\nx\r\n")
                                         << QByteArray("Arial\r\n12\r\nx\r\n");
        QTest::newRow("line ends made CR LF") << QByteArray("Arial\n12")
                                              << QByteArray("Arial\r\n12\r\n");
        QTest::newRow("plus sign dropped") << QByteArray("Arial\r\n+12\r\n")
                                           << QByteArray("Arial\r\n12\r\n");
        // The size step failed, so the view still has 11 pixels and store() writes 8 as the second
        // line.
        QTest::newRow("single line repaired") << QByteArray("Arial\r\n")
                                              << QByteArray("Arial\r\n8\r\n");
        QTest::newRow("empty file repaired") << QByteArray()
                                             << QByteArray("Lucida Console\r\n8\r\n");
        QTest::newRow("bad size keeps the old size") << QByteArray("Arial\r\n12 \r\n")
                                                     << QByteArray("Arial\r\n8\r\n");
        QTest::newRow("empty first line") << QByteArray("\r\n12\r\n")
                                          << QByteArray("Lucida Console\r\n12\r\n");
        QTest::newRow("Cyrillic name") << QByteArray("\xd8\xf0\xe8\xf4\xf2\r\n10\r\n")
                                       << QByteArray("\xd8\xf0\xe8\xf4\xf2\r\n10\r\n");
        // The name written is the one the font took, cut to 31 characters, not the longer line
        // that was read.
        QTest::newRow("long name cut") << QByteArray(40, 'n') + "\r\n10\r\n"
                                       << QByteArray(31, 'n') + "\r\n10\r\n";
        QTest::newRow("negative size keeps its sign") << QByteArray("Arial\r\n-12\r\n")
                                                      << QByteArray("Arial\r\n-12\r\n");
        QTest::newRow("all bits set written as -1") << QByteArray("Arial\r\n$FFFFFFFF\r\n")
                                                    << QByteArray("Arial\r\n-1\r\n");
        // The size is clamped to 4096 pixels, and 4096 * 72 / 96 = 3072 is written. The next row
        // reads as the smallest int and keeps its minus sign through the clamp.
        QTest::newRow("largest 32-bit size clamped")
            << QByteArray("Arial\r\n2147483647\r\n") << QByteArray("Arial\r\n3072\r\n");
        QTest::newRow("smallest 32-bit size clamped")
            << QByteArray("Arial\r\n$80000000\r\n") << QByteArray("Arial\r\n-3072\r\n");
        // Height 0, the face's own: the font keeps its pixels, the file its 0.
        QTest::newRow("zero size kept") << QByteArray("Arial\r\n0\r\n") << QByteArray("Arial\r\n0\r\n");
    }

    void restoreThenStore_writesNameAndSize()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, written);
        write(bytes);
        FontFile fontFile(file);
        QFont view = mainWindowFont();
        // The message is ignored on purpose: some rows fail to restore, and store() must then
        // still write a complete file from whatever the view holds.
        restore(fontFile, view);
        fontFile.store(view, 96);
        QCOMPARE(read(), written);
    }

    // The remembered sign belongs to the font the file made: a font chosen
    // later is written with its own size.
    void store_fontChangedAfterCellHeight_writesNewSize()
    {
        write("Arial\r\n-12\r\n");
        FontFile fontFile(file);
        QFont view = mainWindowFont();
        QCOMPARE(restore(fontFile, view), QString());
        // Only the family changes; the 16 pixels stay. The size is therefore written as 12,
        // although the file said -12 and the pixels are the same.
        view.setFamily(QStringLiteral("Verdana"));
        fontFile.store(view, 96);
        QCOMPARE(read(), QByteArray("Verdana\r\n12\r\n"));
    }

    void store_missingFile_createsIt()
    {
        FontFile fontFile(file);
        QFont view = mainWindowFont();
        // A failed load must leave the object usable, because the same one stores next.
        QCOMPARE(restore(fontFile, view), QStringLiteral("Cannot open file font.dat"));
        fontFile.store(view, 96);
        QCOMPARE(read(), QByteArray("Lucida Console\r\n8\r\n"));
    }

    void store_nameWithoutWindows1251Byte_writesQuestionMark()
    {
        FontFile fontFile(file);
        QFont view = mainWindowFont();
        // Each of the two characters outside Windows-1251 becomes one question mark. No load()
        // comes first, so store() must also work on an object that has read nothing.
        view.setFamily(u"Noto 日本"_qs);
        fontFile.store(view, 96);
        QCOMPARE(read(), QByteArray("Noto ??\r\n8\r\n"));
    }

    void store_readOnlyFile_failsAndKeepsIt()
    {
        write("Arial\r\n12\r\n");
        QFile f(QString::fromLatin1(file));
        QVERIFY(f.setPermissions(QFileDevice::ReadOwner | QFileDevice::ReadUser));
        FontFile fontFile(file);
        QFont view = mainWindowFont();
        // The message is kept and compared later, so that no check can leave the test while the
        // file is still read-only.
        QString message;
        try {
            fontFile.store(view, 96);
        } catch (const Failure &failure) {
            message = failure.message();
        }
        // Write permission comes back before the comparisons, since a failed QCOMPARE returns at
        // once and some systems won't delete a read-only file, which would stop init() from
        // clearing it.
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QCOMPARE(message, QStringLiteral("Cannot create file font.dat"));
        QCOMPARE(read(), QByteArray("Arial\r\n12\r\n"));
    }
    // Closing writes font.dat only when its first two lines change; then what
    // follows them is kept byte for byte, however it is written.
    void store_writesOnlyChangedLinesAndKeepsTheRest_data()
    {
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<QString>("chosen"); // empty: the font as the file made it
        QTest::addColumn<QByteArray>("headAfter"); // empty: the file not written
        // Needs the name, the size and the CR LF line ends all as store() would write them. In the
        // LF row below name and size are equal too, yet the line ends alone cause a write.
        QTest::newRow("unchanged: not written") << QByteArray("Arial\r\n12\r\n") << "" << QByteArray();
        QTest::newRow("another font: written") << QByteArray("Arial\r\n12\r\n") << "Verdana"
                                               << QByteArray("Verdana\r\n12\r\n");
        QTest::newRow("LF line ends: written with CR LF") << QByteArray("Arial\n12\n") << ""
                                                         << QByteArray("Arial\r\n12\r\n");
        QTest::newRow("CR line ends") << QByteArray("Arial\r12\r") << "" << QByteArray("Arial\r\n12\r\n");
        QTest::newRow("size 0: not written") << QByteArray("Arial\r\n0\r\n") << "" << QByteArray();
    }

    void store_writesOnlyChangedLinesAndKeepsTheRest()
    {
        QFETCH(QByteArray, head);
        QFETCH(QString, chosen);
        QFETCH(QByteArray, headAfter);
        // The rest: lines of every kind, a 0 byte, and more than one piece of it.
        const QByteArray rest = QByteArray("third\nfourth\rfifth\r\n\0after a zero\r\n", 35) + QByteArray(200'000, 'j');
        // The length 35 is given because the literal holds a 0 byte, at which a length taken from
        // the text would stop.
        write(head + rest);
        // A day back, so that a write during the test can't land on the same time by chance.
        const QDateTime old = QDateTime::currentDateTime().addDays(-1);
        {
            QFile f(QString::fromLatin1(file));
            // ReadWrite keeps the contents, where WriteOnly alone would truncate them;
            // setFileTime() needs the file open. The block closes it before FontFile uses it.
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.setFileTime(old, QFileDevice::FileModificationTime));
        }
        FontFile fontFile(file);
        QFont view = mainWindowFont();
        QCOMPARE(restore(fontFile, view), QString());
        if (!chosen.isEmpty())
            view.setFamily(chosen);
        fontFile.store(view, 96);
        QCOMPARE(read(), (headAfter.isEmpty() ? head : headAfter) + rest);
        // The time tells a skipped write from one that put back identical bytes, which comparing
        // contents can't. It must be unchanged exactly when headAfter is empty.
        QCOMPARE(QFileInfo(QString::fromLatin1(file)).lastModified() == old, headAfter.isEmpty());
        // No helper file may remain beside font.dat after storing, hidden ones included.
        QCOMPARE(QDir().entryList(QDir::Files | QDir::Hidden), QStringList{"font.dat"});
    }

    // Lines past the first two are not read: a name of 1 MB is read as far as
    // its 4,096 bytes, and line 2 after it is found all the same.
    void load_keepsOnlyTheFirstTwoLinesCut()
    {
        write(QByteArray(1024 * 1024, 'F') + "\r\n12\r\n" + QByteArray(100'000, 'x'));
        FontFile fontFile(file);
        QFont view = mainWindowFont();
        QCOMPARE(restore(fontFile, view), QString());
        // Two limits apply in turn: the stored line is cut at maxLineLength bytes, then the font
        // name at 31 characters. The third line must not appear in the list.
        QCOMPARE(fontFile.lines().items(), (Lines{QByteArray(FontFile::maxLineLength, 'F'), "12"}));
        QCOMPARE(view.family(), QString(31, u'F'));
        fontFile.store(view, 96);
        QCOMPARE(read(), QByteArray(31, 'F') + "\r\n12\r\n" + QByteArray(100'000, 'x'));
    }

    // A closing that died between writing the new font.dat beside the old one
    // and renaming it left a file of the writer's own name: the next start
    // removes it, and only it.
    void load_removesWhatADeadClosingLeft()
    {
        write("Arial\r\n12\r\n");
        // Only the first name has a six-character ending and is expected to go. The other two
        // share the font.dat. prefix and must stay, so matching on the prefix alone would delete
        // too much.
        for (const char *name : {"font.dat.Xy12Zw", "font.dat.mine", "font.dat.bak"}) {
            QFile f(QString::fromLatin1(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        FontFile fontFile(file);
        QFont view = mainWindowFont();
        QCOMPARE(restore(fontFile, view), QString());
        QCOMPARE(QDir().entryList(QDir::Files | QDir::Hidden),
                 (QStringList{"font.dat", "font.dat.bak", "font.dat.mine"}));
        // init() removes only font.dat, so these would stay in the shared directory and upset a
        // test that lists it.
        QFile::remove("font.dat.bak");
        QFile::remove("font.dat.mine");
    }
};

// The moc include below is needed because the Q_OBJECT class is defined in a .cpp file, and it has
// to follow the class.
TALVIR_TEST_MAIN(TestFontSettings)
#include "tst_fontsettings.moc"
