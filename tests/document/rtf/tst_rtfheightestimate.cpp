#include "bench/dictionaries.h"
#include "common/viewcapacity.h"
#include "document/documenttext.h"
#include "document/rtf/rtfreader.h"
#include "support/testmain.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTextBlock>
#include <QTextDocument>
#include <QtTest>

#include <limits>
#include <memory>

namespace {

struct Read
{
    std::unique_ptr<QTextDocument> document;
    qreal estimate = 0;
    bool tooTall = false;
    bool truncated = false;
};

Read readRtf(QByteArrayView data, qsizetype pieceSize = 64 * 1024, qreal budget = ViewCapacity::height)
{
    Read read;
    read.document = std::make_unique<QTextDocument>();
    read.document->setUndoRedoEnabled(false);
    RtfReader reader(read.document.get(), budget);
    for (qsizetype i = 0; i < data.size() && !reader.truncated(); i += pieceSize)
        reader.addData(data.sliced(i, std::min(pieceSize, data.size() - i)));
    reader.finish();
    read.estimate = reader.estimatedHeight();
    read.tooTall = reader.tooTall();
    read.truncated = reader.truncated();
    return read;
}

// The height Qt's rich layout gives the document at the narrowest window,
// on pages as the view lays it out, less the document's margins.
qreal laidOutHeight(QTextDocument &document)
{
    const qreal margin = document.documentMargin();
    document.setPageSize(QSizeF(ViewCapacity::narrowestTextWidth + 2 * margin, 4'000'000));
    return document.documentLayout()->documentSize().height() - 2 * margin;
}

QByteArray rtf(const QByteArray &body)
{
    return "{\\rtf1\\ansi\\ansicpg1251 " + body + "}";
}

QByteArray repeated(const QByteArray &piece, int times)
{
    QByteArray bytes;
    bytes.reserve(piece.size() * times);
    for (int i = 0; i < times; ++i)
        bytes += piece;
    return bytes;
}

QByteArray pngOf(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

// Numbered paragraphs, each after two inches of space: "p0", "p1", ...
QByteArray numberedParagraphs(const QByteArray &format, int count)
{
    QByteArray body = "\\pard" + format + " ";
    for (int i = 0; i < count; ++i)
        body += "p" + QByteArray::number(i) + "\\par\n";
    return rtf(body);
}

} // namespace

class TestRtfHeightEstimate : public QObject
{
    Q_OBJECT

private slots:
    // The estimate follows Qt's layout from below: what the spacing, the
    // fonts, the lines of text, the pictures and the table rows take.
    void estimate_belowTheLaidOutHeight_data()
    {
        QTest::addColumn<QByteArray>("data");
        // The estimate is at least this share of the laid-out height, and at
        // most the laid-out height times most (above 1 only where the lines
        // of text count: a face narrower than the estimate's average
        // character needs fewer lines than it counts).
        QTest::addColumn<double>("least");
        QTest::addColumn<double>("most");
        const QByteArray words = repeated("\\'f1\\'eb\\'ee\\'e2\\'ee word ", 60);
        QTest::newRow("one line") << rtf("a\\par") << 0.8 << 1.0;
        QTest::newRow("space before: none above the first")
            << rtf("\\pard\\sb3000 a\\par b\\par c\\par") << 0.9 << 1.0;
        QTest::newRow("space after: none below the last")
            << rtf("\\pard\\sa3000 a\\par b\\par c\\par") << 0.9 << 1.0;
        QTest::newRow("the larger of space after and before")
            << rtf("\\pard\\sa3000 a\\par\\pard\\sb1500 b\\par\\pard\\sb4500 c\\par") << 0.9 << 1.0;
        QTest::newRow("contextual spacing in a list")
            << rtf(repeated("\\pard\\s1\\sb3000\\sa3000\\contextualspace item\\par ", 5) + "\\pard after\\par")
            << 0.8 << 1.0;
        QTest::newRow("exact line spacing, lines of text")
            << rtf("\\pard\\sl-600 " + words + "\\par") << 0.5 << 1.25;
        QTest::newRow("at-least line spacing") << rtf("\\pard\\sl1200 a\\par b\\par") << 0.9 << 1.0;
        QTest::newRow("double line spacing") << rtf("\\pard\\sl480\\slmult1 a\\par b\\par") << 0.8 << 1.0;
        QTest::newRow("a font of 100 points") << rtf("\\fs200 a\\par b\\par") << 0.85 << 1.0;
        QTest::newRow("empty paragraphs of 24 points") << rtf("\\fs48 " + repeated("\\par ", 50)) << 0.85 << 1.0;
        QTest::newRow("line breaks") << rtf(repeated("a\\line ", 40) + "\\par") << 0.85 << 1.0;
        QTest::newRow("a paragraph that wraps") << rtf(words + "\\par") << 0.6 << 1.25;
        QTest::newRow("a picture") << rtf("{\\pict\\pngblip\\picwgoal3000\\pichgoal6000 " + pngOf(4, 4).toHex() + "}\\par")
                                   << 0.9 << 1.0;
        QTest::newRow("table rows as tall as their tallest cell")
            << rtf(repeated("\\trowd\\cellx2000\\cellx5000\\pard\\intbl a\\cell b\\par\\sb1500 c\\par d\\cell\\row\n", 6)
                   + "\\pard after\\par")
            << 0.8 << 1.0;
        // How many lines words take in a column of 100 pixels depends on the
        // face: the default one under Wine lays this text out twice as tall
        // as the estimate, this system's about as tall.
        QTest::newRow("text in a narrow column")
            << rtf("\\trowd\\cellx1500\\cellx5000\\pard\\intbl " + words + "\\cell b\\cell\\row\\pard after\\par")
            << 0.4 << 1.25;
        QTest::newRow("a table in a cell")
            << rtf("\\trowd\\cellx5000\\pard\\intbl\\itap1 a\\par"
                   + repeated("\\pard\\intbl\\itap2 x\\nestcell{\\*\\nesttableprops\\trowd\\cellx2000\\nestrow}", 5)
                   + "\\pard\\intbl\\itap1 b\\cell\\row\\pard after\\par")
            << 0.7 << 1.0;
    }

    void estimate_belowTheLaidOutHeight()
    {
        QFETCH(QByteArray, data);
        QFETCH(double, least);
        QFETCH(double, most);
        Read read = readRtf(data);
        QVERIFY(!read.truncated);
        const qreal height = laidOutHeight(*read.document);
        QVERIFY2(read.estimate >= least * height && read.estimate <= most * height,
                 qPrintable(u"estimate %1, laid out %2"_qs.arg(read.estimate).arg(height)));
    }

    // The estimate does not depend on where the pieces of the file end.
    void estimate_anyPieces_same()
    {
        const QByteArray data = rtf(repeated("\\trowd\\cellx2000\\pard\\intbl\\sb600 a\\par b\\cell\\row\n", 30)
                                    + "\\pard\\sb3000\\fs40 " + repeated("word ", 400) + "\\par");
        const qreal whole = readRtf(data).estimate;
        QVERIFY(whole > 0);
        for (const qsizetype piece : {1, 7, 100})
            QCOMPARE(readRtf(data, piece).estimate, whole);
    }

    // Files whose layout would pass the view's height end there: the view
    // shows their beginning, its text exact, and the reader says why.
    void tooTall_cutAtTheBudget_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::newRow("12,000 paragraphs after two inches") << numberedParagraphs("\\sb31680", 12'000);
        QTest::newRow("12,000 paragraphs before two inches") << numberedParagraphs("\\sa31680", 12'000);
        QTest::newRow("lines of exactly two inches") << numberedParagraphs("\\sl-31680", 12'000);
        QTest::newRow("lines of at least two inches") << numberedParagraphs("\\sl31680", 12'000);
        QTest::newRow("a font of 1,638 points") << numberedParagraphs("\\fs3276", 12'000);
        // One paragraph: the cut falls inside it.
        QTest::newRow("one paragraph of 1,638-point letters")
            << rtf("\\fs3276 " + repeated("abcdefghij", 2'000) + "\\par");
        QTest::newRow("one paragraph of line breaks") << rtf(repeated("a\\line ", 1'000'000) + "\\par");
        QTest::newRow("empty paragraphs of 24 points") << rtf("\\fs48 " + repeated("\\par ", 600'000));
        QTest::newRow("table rows of spaced cells")
            << rtf(repeated("\\trowd\\cellx3000\\cellx6000\\pard\\intbl a\\par\\sb31680 b\\cell c\\cell\\row\n", 12'000));
        QTest::newRow("pictures two inches high")
            << rtf(repeated("{\\pict\\pngblip\\picwgoal3000\\pichgoal31680 " + pngOf(2, 2).toHex() + "}\\par ", 12'000));
    }

    void tooTall_cutAtTheBudget()
    {
        QFETCH(QByteArray, data);
        const Read read = readRtf(data);
        QVERIFY(read.tooTall);
        QVERIFY(read.truncated);
        // Within the budget but for the last paragraph's room (two inches of
        // space and a line of the largest font at most).
        QVERIFY2(read.estimate > 0.95 * ViewCapacity::height && read.estimate < ViewCapacity::height + 5000,
                 qPrintable(QString::number(read.estimate)));
        QVERIFY(read.document->characterCount() > 1000);
        // The text shown is the beginning of the file's text, exactly: the
        // text read with no bound on the height (and never laid out).
        const QString shown = DocumentText::text(*read.document);
        const Read unbounded = readRtf(data, 64 * 1024, std::numeric_limits<qreal>::infinity());
        QVERIFY(!unbounded.tooTall);
        QVERIFY(unbounded.estimate > ViewCapacity::height);
        const QString whole = DocumentText::text(*unbounded.document);
        // A row cut short still has all its cells, empty past the cut: the
        // separators after the last character are no text of the file.
        QString kept = shown;
        while (kept.endsWith(u'\t') || kept.endsWith(u'\n'))
            kept.chop(1);
        QVERIFY2(whole.size() > kept.size() && whole.startsWith(kept),
                 qPrintable(u"%1 of %2 characters shown, ending %3"_qs.arg(kept.size()).arg(whole.size()).arg(kept.right(20))));
    }

    // The dictionaries people read are far from the budget.
    void dictionaries_neverCut_data()
    {
        QTest::addColumn<QByteArray>("data");
        QFile demo(QStringLiteral(TALVIR_SOURCE_DIR "/demo/Музыка.rtf"));
        QVERIFY(demo.open(QIODevice::ReadOnly));
        QTest::newRow("the demo's RTF") << demo.readAll();
        QTest::newRow("the benchmark's RTF dictionary of 16.7 MB") << BenchDictionaries::rtf(16'700'000);
        QTest::newRow("the benchmark's 2,000 tables") << BenchDictionaries::rtfTables(2'000, 10, 17'700'000);
    }

    void dictionaries_neverCut()
    {
        QFETCH(QByteArray, data);
        const Read read = readRtf(data);
        QVERIFY(!read.tooTall);
        QVERIFY(!read.truncated);
        QVERIFY2(read.estimate > 0 && read.estimate < ViewCapacity::height / 4, qPrintable(QString::number(read.estimate)));
    }
};

TALVIR_TEST_MAIN(TestRtfHeightEstimate)
#include "tst_rtfheightestimate.moc"
