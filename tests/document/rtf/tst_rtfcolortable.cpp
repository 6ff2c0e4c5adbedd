/*
 * Checks how the inside of a colour table's group becomes a list of colours. Each row's bytes go
 * through a real tokenizer into ColorTableFeed, which turns control words into component values
 * and passes text on, so that semicolons can end entries. startTable() comes before the first
 * byte, and the colours are compared only after the tokenizer has finished. An invalid QColor
 * stands for "auto" as well as for an index outside the table.
 */
#include "document/rtf/rtfcolortable_p.h"
#include "document/rtf/rtftokenizer.h"
#include "support/testmain.h"

#include <QtTest>

namespace {

// Feeds the inside of a colour table's group to a colour table, as the reader does.
class ColorTableFeed final : public RtfTokenizer::Handler
{
public:
    explicit ColorTableFeed(Rtf::ColorTable &table) : m_table(table) {}
    void groupStart() override {}
    void groupEnd() override {}
    void controlWord(QByteArrayView name, bool, int parameter) override
    {
        m_table.tableWord(Rtf::lookUpWord(name).word, parameter);
    }
    void controlSymbol(char) override {}
    void text(QByteArrayView bytes) override { m_table.tableText(bytes); }
    void hexByte(uint8_t) override {}
    void binary(QByteArrayView) override {}

private:
    Rtf::ColorTable &m_table;
};

} // namespace

class TestRtfColorTable : public QObject
{
    Q_OBJECT

private slots:
    void entries_componentWords_colorPerSemicolon_data();
    void entries_componentWords_colorPerSemicolon();
};


void TestRtfColorTable::entries_componentWords_colorPerSemicolon_data()
{
    QTest::addColumn<QByteArray>("table"); // the inside of {\colortbl ...}
    QTest::addColumn<QList<QColor>>("colors"); // invalid: "auto"
    // The first semicolon comes with no component before it, so entry 0 is "auto"; the second ends
    // entry 1.
    QTest::newRow("auto, then red") << QByteArray(";\\red255\\green0\\blue0;") << QList<QColor>{QColor(), QColor(255, 0, 0)};
    QTest::newRow("missing components are 0")
        << QByteArray("\\red10;\\blue20;") << QList<QColor>{QColor(10, 0, 0), QColor(0, 0, 20)};
    // 300 is cut to 255 and -5 raised to 0.
    QTest::newRow("components clamped") << QByteArray("\\red300\\green-5\\blue7;") << QList<QColor>{QColor(255, 0, 7)};
    // Only a semicolon stores an entry. The components after it are never closed, so index 1 must
    // stay invalid, which the check past the end proves.
    QTest::newRow("entry without its semicolon dropped") << QByteArray(";\\red1\\green2\\blue3") << QList<QColor>{QColor()};
    QTest::newRow("empty") << QByteArray() << QList<QColor>{};
}

void TestRtfColorTable::entries_componentWords_colorPerSemicolon()
{
    QFETCH(QByteArray, table);
    QFETCH(QList<QColor>, colors);
    Rtf::ColorTable colorTable;
    colorTable.startTable();
    ColorTableFeed feed(colorTable);
    RtfTokenizer tokenizer(feed);
    tokenizer.feed(table);
    tokenizer.finish();
    for (int i = 0; i < colors.size(); ++i)
        QCOMPARE(colorTable.at(i), colors.at(i));
    // Past either end is no colour, the view's own.
    QVERIFY(!colorTable.at(int(colors.size())).isValid());
    QVERIFY(!colorTable.at(-1).isValid());
}

TALVIR_TEST_MAIN(TestRtfColorTable)
#include "tst_rtfcolortable.moc"
