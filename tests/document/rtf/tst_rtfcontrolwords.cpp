#include "document/rtf/rtfcontrolwords_p.h"
#include "support/testmain.h"

#include <QtTest>

class TestRtfControlWords : public QObject
{
    Q_OBJECT

private slots:
    void lookUpWord_names_wordAndKind_data();
    void lookUpWord_names_wordAndKind();
};


void TestRtfControlWords::lookUpWord_names_wordAndKind_data()
{
    using Rtf::Word;
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<int>("word");
    QTest::addColumn<bool>("rowDefinition");
    QTest::newRow("character format") << QByteArray("b") << int(Word::Bold) << false;
    QTest::newRow("a kind of underline") << QByteArray("ulwave") << int(Word::Underline) << false;
    QTest::newRow("destination skipped") << QByteArray("stylesheet") << int(Word::SkipDestination) << false;
    QTest::newRow("paragraph in a table") << QByteArray("intbl") << int(Word::InTable) << false;
    QTest::newRow("cell end") << QByteArray("cell") << int(Word::Cell) << false;
    QTest::newRow("row definition start") << QByteArray("trowd") << int(Word::Trowd) << true;
    QTest::newRow("cell boundary") << QByteArray("cellx") << int(Word::Cellx) << true;
    QTest::newRow("table border hidden") << QByteArray("brdrtbl") << int(Word::BorderNone) << true;
    QTest::newRow("border style") << QByteArray("brdrth") << int(Word::BorderSolid) << true;
    QTest::newRow("paragraph border side") << QByteArray("brdrt") << int(Word::OtherBorderSide) << true;
    QTest::newRow("last row-definition word") << QByteArray("brdrcf") << int(Word::BorderColor) << true;
    QTest::newRow("picture") << QByteArray("pngblip") << int(Word::PngBlip) << false;
    QTest::newRow("case matters") << QByteArray("B") << int(Word::Unknown) << false;
    QTest::newRow("unknown") << QByteArray("bx") << int(Word::Unknown) << false;
    QTest::newRow("empty") << QByteArray() << int(Word::Unknown) << false;
}

void TestRtfControlWords::lookUpWord_names_wordAndKind()
{
    QFETCH(QByteArray, name);
    QFETCH(int, word);
    QFETCH(bool, rowDefinition);
    const Rtf::Word found = Rtf::lookUpWord(name);
    QCOMPARE(int(found), word);
    QCOMPARE(Rtf::isRowDefinition(found), rowDefinition);
}

TALVIR_TEST_MAIN(TestRtfControlWords)
#include "tst_rtfcontrolwords.moc"
