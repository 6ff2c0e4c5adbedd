/*
 * Checks the table that turns the name of a control word into a word value and the kind of state
 * it acts on. Each row gives a name without its backslash or parameter, and a single call of
 * lookUpWord() must yield both values. The rows take samples from the different kinds, then names
 * that must not be found.
 */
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

// The test's columns carry both types inside QVariant, so they are declared to Qt's meta-type
// system, at global scope and ahead of the first addColumn() and QFETCH that use them.
Q_DECLARE_METATYPE(Rtf::Word)
Q_DECLARE_METATYPE(Rtf::WordKind)

void TestRtfControlWords::lookUpWord_names_wordAndKind_data()
{
    using Rtf::Word;
    using Rtf::WordKind;
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<Word>("word");
    QTest::addColumn<WordKind>("kind");
    QTest::newRow("character format") << QByteArray("b") << Word::Bold << WordKind::CharacterFormat;
    // Several names can share one value: the wavy underline is found as plain Underline.
    QTest::newRow("a kind of underline") << QByteArray("ulwave") << Word::Underline << WordKind::CharacterFormat;
    // There is one kind for each name, so "f" counts as a character format even inside a font
    // table. A font table therefore has to go by the word and not by the kind, as the font table's
    // test feed does.
    QTest::newRow("font: a format, and an entry in the font table")
        << QByteArray("f") << Word::Font << WordKind::CharacterFormat;
    QTest::newRow("destination read") << QByteArray("fonttbl") << Word::FontTable << WordKind::Destination;
    // SkipDestination says that the group is a destination whose contents are passed over, unlike
    // FontTable above.
    QTest::newRow("destination skipped") << QByteArray("stylesheet") << Word::SkipDestination
                                         << WordKind::Destination;
    QTest::newRow("unicode character") << QByteArray("u") << Word::U << WordKind::Unicode;
    QTest::newRow("unicode skip count") << QByteArray("uc") << Word::Uc << WordKind::Unicode;
    QTest::newRow("document code page") << QByteArray("ansicpg") << Word::AnsiCodepage << WordKind::Document;
    QTest::newRow("font charset") << QByteArray("fcharset") << Word::FontCharset << WordKind::FontTable;
    QTest::newRow("colour component") << QByteArray("green") << Word::Green << WordKind::ColorTable;
    QTest::newRow("paragraph mark") << QByteArray("par") << Word::Par << WordKind::Character;
    QTest::newRow("footnote number") << QByteArray("chftn") << Word::Chftn << WordKind::Character;
    QTest::newRow("paragraph in a table") << QByteArray("intbl") << Word::InTable << WordKind::ParagraphFormat;
    QTest::newRow("paragraph shading") << QByteArray("shading") << Word::Shading << WordKind::ParagraphFormat;
    QTest::newRow("cell end") << QByteArray("cell") << Word::Cell << WordKind::TableEnd;
    QTest::newRow("nested row end") << QByteArray("nestrow") << Word::NestRow << WordKind::TableEnd;
    QTest::newRow("row definition start") << QByteArray("trowd") << Word::Trowd << WordKind::RowDefinition;
    QTest::newRow("row's left edge") << QByteArray("trleft") << Word::RowLeft << WordKind::RowDefinition;
    QTest::newRow("cell boundary") << QByteArray("cellx") << Word::Cellx << WordKind::RowDefinition;
    QTest::newRow("cell shading") << QByteArray("clshdng") << Word::CellShading << WordKind::RowDefinition;
    // Border words have the row definition's kind, and the styles are folded together: "brdrtbl"
    // gives BorderNone and "brdrth" BorderSolid.
    QTest::newRow("table border hidden") << QByteArray("brdrtbl") << Word::BorderNone << WordKind::RowDefinition;
    QTest::newRow("border style") << QByteArray("brdrth") << Word::BorderSolid << WordKind::RowDefinition;
    // The side of a paragraph's border is still a known word of the row definition's kind, with a
    // value that keeps it apart from the sides of a cell.
    QTest::newRow("paragraph border side") << QByteArray("brdrt") << Word::OtherBorderSide
                                           << WordKind::RowDefinition;
    QTest::newRow("border colour") << QByteArray("brdrcf") << Word::BorderColor << WordKind::RowDefinition;
    QTest::newRow("picture kind") << QByteArray("pngblip") << Word::PngBlip << WordKind::Picture;
    // A known picture format that is not drawn is still of the Picture kind, not Unknown.
    QTest::newRow("picture kind not shown") << QByteArray("wmetafile") << Word::OtherBlip << WordKind::Picture;
    QTest::newRow("picture scale") << QByteArray("picscaley") << Word::PicScaleY << WordKind::Picture;
    QTest::newRow("case matters") << QByteArray("B") << Word::Unknown << WordKind::Unknown;
    // The whole name must match: "bx" does not fall back to its prefix "b".
    QTest::newRow("unknown") << QByteArray("bx") << Word::Unknown << WordKind::Unknown;
    // An empty name is a valid argument and is simply not found.
    QTest::newRow("empty") << QByteArray() << Word::Unknown << WordKind::Unknown;
}

void TestRtfControlWords::lookUpWord_names_wordAndKind()
{
    QFETCH(QByteArray, name);
    QFETCH(Rtf::Word, word);
    QFETCH(Rtf::WordKind, kind);
    const Rtf::WordInfo found = Rtf::lookUpWord(name);
    QCOMPARE(found.word, word);
    QCOMPARE(found.kind, kind);
}

TALVIR_TEST_MAIN(TestRtfControlWords)
#include "tst_rtfcontrolwords.moc"
