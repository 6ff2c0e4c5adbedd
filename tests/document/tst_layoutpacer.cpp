#include "document/layoutpacer.h"
#include "document/rtf/rtftablebuilder_p.h"
#include "support/layoutcount.h"
#include "support/rtfdocument.h"
#include "support/testmain.h"

#include <QAbstractEventDispatcher>
#include <QAbstractTextDocumentLayout>
#include <QPlainTextDocumentLayout>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextLayout>
#include <QtTest>

namespace {

// Produces count numbered paragraphs and one closing paragraph, "last", so the document's end is
// ordinary text, not a numbered entry.
QByteArray paragraphs(int count)
{
    QByteArray rtf("{\\rtf1\\ansi ");
    for (int i = 0; i < count; ++i)
        rtf += "{\\b word" + QByteArray::number(i) + "} meaning of the word\\par\n";
    return rtf + "last\\par}";
}

// Each row has two cells; rows(2, false) gives w0 and w1 and then stops. With closed false neither
// the table nor the RTF group is ended, which leaves the reader in the state it has between two
// pieces of a file.
QByteArray rows(int count, bool closed = true)
{
    QByteArray rtf("{\\rtf1\\ansi ");
    for (int i = 0; i < count; ++i)
        rtf += "\\trowd\\cellx2000\\cellx5000\\pard\\intbl w" + QByteArray::number(i)
               + "\\cell meaning\\cell\\row\n";
    return closed ? rtf + "\\pard last\\par}" : rtf;
}

bool isLaidOut(const QTextBlock &block)
{
    // Lines exist only once a block has been laid out, so a line count of zero marks a block the
    // layout has not reached.
    return block.layout() && block.layout()->lineCount() > 0;
}

// Paragraphs of a letter, each after two inches of space (\sb31680). Built
// here, not read: the RTF reader stops a document before it grows past the
// view's height (ViewCapacity::height), and the pages must hold whatever a
// document brings.
std::unique_ptr<QTextDocument> tall(int count)
{
    auto document = std::make_unique<QTextDocument>();
    document->setUndoRedoEnabled(false);
    QTextCursor cursor(document.get());
    QTextBlockFormat spaced;
    spaced.setTopMargin(2112);
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            cursor.insertBlock(spaced);
        else
            cursor.setBlockFormat(spaced);
        cursor.insertText(u"a"_qs);
    }
    return document;
}

} // namespace

class TestLayoutPacer : public QObject
{
    Q_OBJECT

private slots:
    // The pacer knows Qt's background layout by the layout's class and its
    // timer's interval, Qt's own choices: on a Qt that names or times them
    // otherwise, this says what was looked for and what there is.
    void backgroundLayout_recognisedOnThisQt()
    {
        const auto document = read(rows(600));
        QAbstractTextDocumentLayout *layout = document->documentLayout();
        QVERIFY2(layout->inherits(LayoutPacer::richLayoutClass),
                 qPrintable(u"Qt's rich-text layout is no %1 on Qt %2 but a %3: see LayoutPacer"_qs.arg(
                     LayoutPacer::richLayoutClass, qVersion(), layout->metaObject()->className())));
        // A change of width lays out the beginning at once and starts the
        // background steps for the rest.
        document->setTextWidth(500);
        QVERIFY(!isLaidOut(document->lastBlock()));
        QStringList found;
        bool recognised = false;
        for (const auto &timer : QAbstractEventDispatcher::instance()->registeredTimers(layout)) {
            found << u"%1 ms"_qs.arg(timer.interval);
            recognised = recognised || LayoutPacer::isBackgroundLayoutTimer(layout, timer.timerId);
        }
        QVERIFY2(recognised,
                 qPrintable(u"no background layout timer of %1 ms on the %2 of Qt %3 (its timers: %4): "
                            "see LayoutPacer"_qs.arg(QString::number(LayoutPacer::backgroundLayoutIntervalMs),
                                                     LayoutPacer::richLayoutClass, qVersion(),
                                                     found.isEmpty() ? u"none"_qs : found.join(u", "))));
    }

    void widthChange_laidOutToTheEnd_data()
    {
        QTest::addColumn<QByteArray>("rtf");
        QTest::newRow("paragraphs") << paragraphs(6000);
        QTest::newRow("a long table, in parts") << rows(2000);
    }

    void widthChange_laidOutToTheEnd()
    {
        QFETCH(QByteArray, rtf);
        const auto document = read(rtf);
        LayoutPacer pacer;
        pacer.watch(document.get());
        // The layout comes after the pacer began to watch, as when a view
        // first shows the document.
        document->documentLayout();
        // The second, narrower width starts from a document laid out to its end, so the pass also
        // shows that a width change takes the last block's lines away and that the pacer begins
        // again.
        for (const qreal width : {600.0, 250.0}) {
            document->setTextWidth(width);
            // Only the beginning is laid out at once.
            QVERIFY(pacer.isBehind());
            QVERIFY(!isLaidOut(document->lastBlock()));
            QTRY_VERIFY_WITH_TIMEOUT(!pacer.isBehind(), 30000);
            QVERIFY(isLaidOut(document->lastBlock()));
            // Once the pacer has caught up, a further call has no work left and must say so by
            // returning false.
            QVERIFY(!pacer.layOutFor(LayoutPacer::sliceMs));
        }
    }

    // Laid out in one go past 8,388,608 pixels on Qt's endless page (the
    // page of -1 pixels that a change of width sets), the layout never ended.
    // On the pacer's pages it ends, every paragraph its two inches further.
    void tallDocument_laidOutInOneGo_data()
    {
        QTest::addColumn<int>("count");
        QTest::newRow("6.4 million pixels") << 3000;
        QTest::newRow("10.6 million pixels") << 5000;
        QTest::newRow("21.3 million pixels") << 10000;
    }

    void tallDocument_laidOutInOneGo()
    {
        QFETCH(int, count);
        const auto document = tall(count);
        LayoutPacer pacer;
        pacer.watch(document.get());
        document->documentLayout();
        document->setTextWidth(400);
        // documentSize() lays the rest out at once.
        const qreal height = document->documentLayout()->documentSize().height();
        const QTextBlock last = document->lastBlock();
        QVERIFY(isLaidOut(last));
        const qreal lastTop = document->documentLayout()->blockBoundingRect(last).top();
        QVERIFY2(lastTop >= (count - 1) * 2112.0, qPrintable(QString::number(lastTop)));
        QVERIFY(height > lastTop);
    }

    // Given a document, QTextEdit sets the endless page and lays the document
    // out on it; the pacer then laid it out again on a finite page. Held back
    // meanwhile, the document is laid out once, on a finite page as wide as
    // the editor's viewport. A layout left part-way through is not held back.
    void layOutOnce_editorGivenADocument_data()
    {
        QTest::addColumn<QByteArray>("rtf");
        QTest::addColumn<qreal>("widthBefore"); // 0: never laid out before
        QTest::addColumn<bool>("held");
        QTest::newRow("never laid out") << rows(40) << 0.0 << true;
        QTest::newRow("laid out to its end at another width") << rows(40) << 250.0 << true;
        QTest::newRow("laid out part of the way") << rows(3000) << 250.0 << false;
    }

    void layOutOnce_editorGivenADocument()
    {
        QFETCH(QByteArray, rtf);
        QFETCH(qreal, widthBefore);
        QFETCH(bool, held);
        QTextEdit editor;
        // A scroll bar that comes or goes would change the width once more.
        editor.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        editor.resize(500, 300);
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        const auto document = read(rtf);
        LayoutPacer pacer;
        pacer.watch(document.get());
        if (widthBefore > 0) {
            document->documentLayout();
            document->setTextWidth(widthBefore);
            if (held)
                document->documentLayout()->documentSize(); // to its end
            QCOMPARE(isLaidOut(document->lastBlock()), held);
        }
        const LayoutCount layouts(document.get());
        bool heldWhileAttached = false;
        const qreal width = editor.viewport()->width();
        LayoutPacer::layOutOnce(document.get(), width, [&] {
            editor.setDocument(document.get());
            heldWhileAttached = !document->isLayoutEnabled();
        });
        QCOMPARE(heldWhileAttached, held);
        QVERIFY(document->isLayoutEnabled());
        if (held)
            QCOMPARE(layouts(), 1);
        // Not held, the pacer still keeps the page finite.
        QCOMPARE(document->pageSize(), QSizeF(width, LayoutPacer::pageHeight));
        QVERIFY(isLaidOut(document->firstBlock()));
        QCOMPARE(document->firstBlock().layout()->lineAt(0).width(), width - 2 * document->documentMargin());
    }

    // A layout held back stays held: the page is set for when it is let go.
    void layOutOnce_layoutHeldBack_staysHeld()
    {
        const auto document = read(rows(40));
        document->setLayoutEnabled(false);
        QTextEdit editor;
        editor.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        LayoutPacer::layOutOnce(document.get(), 300, [&] { editor.setDocument(document.get()); });
        QVERIFY(!document->isLayoutEnabled());
        QVERIFY(!isLaidOut(document->firstBlock()));
        QCOMPARE(document->pageSize(), QSizeF(300, LayoutPacer::pageHeight));
        const LayoutCount layouts(document.get());
        document->setLayoutEnabled(true);
        QCOMPARE(layouts(), 1);
        QVERIFY(isLaidOut(document->firstBlock()));
    }

    // The page layOutOnce() sets is finite of itself, with no pacer to set it
    // again: a document past the endless page's 8,388,608 pixels is laid out
    // to its end.
    void layOutOnce_tallDocument_laidOutToItsEnd()
    {
        const int count = 5000; // 10.6 million pixels
        const auto document = tall(count);
        QTextEdit editor;
        editor.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        LayoutPacer::layOutOnce(document.get(), 400, [&] { editor.setDocument(document.get()); });
        QCOMPARE(document->pageSize().height(), LayoutPacer::pageHeight);
        const qreal height = document->documentLayout()->documentSize().height();
        const QTextBlock last = document->lastBlock();
        QVERIFY(isLaidOut(last));
        const qreal lastTop = document->documentLayout()->blockBoundingRect(last).top();
        QVERIFY2(lastTop >= (count - 1) * 2112.0, qPrintable(QString::number(lastTop)));
        QVERIFY(height > lastTop);
    }

    void layOutFor_movesOnFromTheLaidOutPart()
    {
        const auto document = read(rows(600));
        document->documentLayout();
        LayoutPacer pacer;
        pacer.watch(document.get());
        document->setTextWidth(500);
        QVERIFY(pacer.isBehind());
        // Called in a loop without the event loop, it gets to the end.
        int calls = 0;
        // The return value means that work remains. The bound on calls turns a pacer that makes no
        // progress into a failure instead of an endless loop.
        while (pacer.layOutFor(LayoutPacer::sliceMs))
            QVERIFY(++calls < 100000);
        QVERIFY(!pacer.isBehind());
        QVERIFY(isLaidOut(document->lastBlock()));
    }

    void otherLayouts_leftAlone()
    {
        // A document with no layout gets none from the pacer.
        const auto bare = read(paragraphs(3000));
        LayoutPacer pacer;
        pacer.watch(bare.get());
        QVERIFY(!pacer.isBehind());
        QVERIFY(!pacer.layOutFor(LayoutPacer::sliceMs));
        // A QTextDocument makes its layout on the first call of documentLayout(), so the test
        // looks among the children instead; asking the document itself would create the very
        // object that must be absent.
        QVERIFY(!bare->findChild<QAbstractTextDocumentLayout *>());

        // The plain-text layout lays a block out when it is shown.
        QTextDocument plain;
        plain.setDocumentLayout(new QPlainTextDocumentLayout(&plain));
        plain.setPlainText(QString(u"line\n"_qs).repeated(5000));
        pacer.watch(&plain);
        QVERIFY(!pacer.isBehind());
        QVERIFY(!pacer.layOutFor(LayoutPacer::sliceMs));

        // Watching null lets go of the former document and leaves the pacer idle.
        pacer.watch(nullptr);
        QVERIFY(!pacer.isBehind());
    }

    void documentGone_pacerIdle()
    {
        LayoutPacer pacer;
        {
            // The inner scope destroys the document while the pacer is still behind and still
            // watching it; the pacer outlives it and must notice.
            const auto document = read(rows(300));
            document->documentLayout();
            pacer.watch(document.get());
            document->setTextWidth(400);
            QVERIFY(pacer.isBehind());
        }
        QVERIFY(!pacer.isBehind());
        QVERIFY(!pacer.layOutFor(LayoutPacer::sliceMs));
        // Runs the event loop for a while, so that a slice still pending for the destroyed
        // document would get its turn within the test.
        QTest::qWait(30);
    }

    // A document the pacer watched and let go (still alive elsewhere, say on
    // the clipboard) is not laid out in the background: Qt's own steps would
    // take seconds on a dictionary of tables, for nobody to see.
    void letGo_notLaidOutInTheBackground()
    {
        const auto document = read(rows(600));
        document->documentLayout();
        LayoutPacer pacer;
        pacer.watch(document.get());
        document->setTextWidth(500);
        QVERIFY(pacer.isBehind());
        const auto other = read(paragraphs(10));
        pacer.watch(other.get());
        QTest::qWait(300);
        QVERIFY(!isLaidOut(document->lastBlock()));
        // Watched again, it is laid out to its end.
        pacer.watch(document.get());
        QTRY_VERIFY_WITH_TIMEOUT(isLaidOut(document->lastBlock()), 30000);
    }

    void reader_midTable_data()
    {
        QTest::addColumn<QByteArray>("rtf");
        QTest::addColumn<bool>("midTable");
        const int part = Rtf::TableBuilder::partRows;
        QTest::newRow("no table") << QByteArray("{\\rtf1 text\\par more") << false;
        QTest::newRow("in the first row") << QByteArray("{\\rtf1 \\trowd\\cellx1000\\pard\\intbl a\\cell b") << false;
        QTest::newRow("in the third row") << rows(2, false) + "\\trowd\\cellx2000\\cellx5000\\pard\\intbl c" << true;
        QTest::newRow("a part full, the next row not begun") << rows(part, false) << true;
        QTest::newRow("in the first row of the next part")
            << rows(part, false) + "\\trowd\\cellx2000\\cellx5000\\pard\\intbl c" << false;
        // Where the outer table can go on below, its parts stay small, and a
        // read run on through a long nested table took in a dozen parts as
        // one change (250 ms of layout); where it cannot, its part grows.
        QTest::newRow("in a nested table")
            << QByteArray("{\\rtf1 \\trowd\\cellx3000\\pard\\intbl a\\par\\itap2 n1\\nestcell n2") << false;
        QTest::newRow("in a nested table, its outer row without boundaries")
            << QByteArray("{\\rtf1 \\trowd\\pard\\intbl a\\par\\itap2 n1\\nestcell n2") << true;
        QTest::newRow("after the table") << rows(5) << false;
    }

    void reader_midTable()
    {
        QFETCH(QByteArray, rtf);
        QFETCH(bool, midTable);
        QTextDocument document;
        RtfReader reader(&document);
        QVERIFY(reader.addData(rtf));
        QCOMPARE(reader.midTable(), midTable);
    }
};

TALVIR_TEST_MAIN(TestLayoutPacer)
#include "tst_layoutpacer.moc"
