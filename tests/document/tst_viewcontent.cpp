#include "common/failure.h"
#include "common/viewcapacity.h"
#include "document/viewcontent.h"
#include "support/failingdevice.h"
#include "support/failureof.h"
#include "support/stallingdevice.h"
#include "support/testmain.h"

#include <QBuffer>
#include <QSignalSpy>
#include <QTextDocument>
#include <QtTest>

Q_DECLARE_METATYPE(ViewContent::Place)
Q_DECLARE_METATYPE(ReadingMode)

namespace {

// A dictionary of many pieces: its load goes on after load() returns.
QByteArray bigText(int lines = 60000, const QByteArray &word = "entry")
{
    QByteArray bytes;
    // The number makes each line unlike the others, so a piece lost, repeated or out of order
    // shows when texts are compared. bigText(2) gives "entry 0 - word" and "entry 1 - word", each
    // ended by CR LF.
    for (int i = 0; i < lines; ++i)
        bytes += word + ' ' + QByteArray::number(i) + " - word\r\n";
    return bytes;
}

// The text a document should return for these bytes: CR LF counts as one line feed, since
// toPlainText() separates paragraphs that way. Latin-1 is enough because callers pass ASCII only.
QString textOf(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes).replace(QLatin1String("\r\n"), QLatin1String("\n"));
}

std::unique_ptr<QIODevice> bufferOf(const QByteArray &bytes)
{
    auto buffer = std::make_unique<QBuffer>();
    // The data must be set before open(): QBuffer ignores setData() while it is open. The buffer
    // holds its own QByteArray, so a load that reads on after load() returns does not depend on
    // the caller's.
    buffer->setData(bytes);
    buffer->open(QIODevice::ReadOnly);
    return buffer;
}

} // namespace

class TestViewContent : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        qRegisterMetaType<ViewContent::Place>();
    }

    void start_emptyPlainDocument()
    {
        ViewContent content;
        QVERIFY(content.document());
        QVERIFY(content.document()->isEmpty());
        QCOMPARE(content.mode(), ReadingMode::PlainText);
        QVERIFY(!content.isLoading());
    }

    void load_big_firstScreenAtOnceRestFromEventLoop()
    {
        ViewContent content;
        QSignalSpy shown(&content, &ViewContent::documentShown);
        QSignalSpy loading(&content, &ViewContent::loadingChanged);
        QSignalSpy grown(&content, &ViewContent::grown);
        const QByteArray bytes = bigText();
        content.load(bufferOf(bytes), ReadingMode::PlainText, "big.txt", {});
        QVERIFY(content.isLoading());
        QCOMPARE(shown.count(), 1);
        QCOMPARE(shown.at(0).at(0).value<std::shared_ptr<QTextDocument>>(), content.document());
        const qsizetype first = content.document()->characterCount();
        // An empty document already counts 1 character, its closing paragraph mark, so more than 1
        // means that some text is there.
        QVERIFY(first > 1);
        QVERIFY(first < textOf(bytes).size());

        QTRY_VERIFY_WITH_TIMEOUT(!content.isLoading(), 30000);
        QCOMPARE(content.document()->toPlainText(), textOf(bytes));
        QCOMPARE(shown.count(), 1); // the same document grew
        QVERIFY(grown.count() > 0);
        QCOMPARE(loading.count(), 2);
        QCOMPARE(loading.at(0).at(0).toBool(), true);
        QCOMPARE(loading.at(1).at(0).toBool(), false);
    }

    // How much of its file a load has read, from the first screen to the
    // end: a rich document's height is extrapolated by it while it is read.
    void readShare_followsTheReading()
    {
        ViewContent content;
        QCOMPARE(content.readShare(), 1.0);
        const QByteArray bytes = bigText();
        content.load(bufferOf(bytes), ReadingMode::PlainText, "big.txt", {});
        QVERIFY(content.isLoading());
        const double first = content.readShare();
        const double shown = double(content.document()->characterCount()) / textOf(bytes).size();
        QVERIFY2(first > 0 && first < 1 && std::abs(first - shown) < 0.1,
                 qPrintable(QStringLiteral("%1 read, %2 shown").arg(first).arg(shown)));
        double last = first;
        bool backwards = false;
        connect(&content, &ViewContent::grown, this, [&] {
            backwards = backwards || content.readShare() < last;
            last = content.readShare();
        });
        QTRY_VERIFY_WITH_TIMEOUT(!content.isLoading(), 30000);
        QVERIFY(!backwards);
        QVERIFY(last > first);
        QCOMPARE(content.readShare(), 1.0);
    }

    void load_small_endsWithinLoad()
    {
        ViewContent content;
        QSignalSpy loading(&content, &ViewContent::loadingChanged);
        content.load(bufferOf("{\\rtf1 rich}"), ReadingMode::RichText, "a.rtf", {});
        QVERIFY(!content.isLoading());
        QCOMPARE(content.mode(), ReadingMode::RichText);
        QCOMPARE(content.document()->toPlainText(), "rich");
        // Both changes, to loading and back, were sent before load() returned; no event loop has
        // run here.
        QCOMPARE(loading.count(), 2);
    }

    void load_unreadable_throwsAndKeepsEverything()
    {
        ViewContent content;
        content.load(bufferOf(bigText()), ReadingMode::PlainText, "first.txt", {});
        QVERIFY(content.isLoading());
        const std::shared_ptr<QTextDocument> loading = content.document();
        // The spies start after the first load, so a count of 0 speaks of the failing call alone.
        QSignalSpy shown(&content, &ViewContent::documentShown);
        QSignalSpy changed(&content, &ViewContent::loadingChanged);

        QCOMPARE(failureOf([&] {
                     content.load(std::make_unique<FailingDevice>(bigText(), 10),
                                  ReadingMode::PlainText, "bad.txt", {});
                 }),
                 "Failed to Load Stream");
        QCOMPARE(content.document(), loading);
        QVERIFY(content.isLoading());
        QCOMPARE(shown.count(), 0);
        QCOMPARE(changed.count(), 0);
        // The load under way goes on to its end.
        QTRY_VERIFY_WITH_TIMEOUT(!content.isLoading(), 30000);
        QCOMPARE(content.document()->toPlainText(), textOf(bigText()));
    }

    // A late failure hands back what was shown before, at the place the view
    // stood; after a replaced load, what was shown before the first one.
    void load_failsLate_restoresBefore_data()
    {
        QTest::addColumn<bool>("replacing");
        QTest::newRow("one load") << false;
        QTest::newRow("a load replacing one under way") << true;
    }

    void load_failsLate_restoresBefore()
    {
        QFETCH(bool, replacing);
        ViewContent content;
        content.load(bufferOf("{\\rtf1 shown before}"), ReadingMode::RichText, "a.rtf", {});
        const std::shared_ptr<QTextDocument> before = content.document();
        // Three different numbers, so that a default or mixed-up Place cannot pass for this one.
        const ViewContent::Place place{3, 7, 42};
        QSignalSpy restored(&content, &ViewContent::documentRestored);
        QSignalSpy failed(&content, &ViewContent::loadFailed);
        QSignalSpy loading(&content, &ViewContent::loadingChanged);

        if (replacing) {
            content.load(bufferOf(bigText()), ReadingMode::PlainText, "first.txt", place);
            QVERIFY(content.isLoading());
        }
        const QByteArray bytes = bigText(60000, "late");
        // Half the text is readable, so the first piece succeeds and load() returns; the failure
        // comes later, as a signal instead of an exception. When replacing, this load gets a
        // default Place, and the one expected back is that given to the first load.
        content.load(std::make_unique<FailingDevice>(bytes, bytes.size() / 2),
                     ReadingMode::PlainText, "late.txt", replacing ? ViewContent::Place{} : place);
        QVERIFY(content.isLoading());
        QVERIFY(content.document() != before);

        QTRY_COMPARE_WITH_TIMEOUT(failed.count(), 1, 30000);
        QCOMPARE(failed.at(0).at(0).toString(), "Failed to Load Stream");
        QVERIFY(!content.isLoading());
        QCOMPARE(restored.count(), 1);
        QCOMPARE(restored.at(0).at(0).value<std::shared_ptr<QTextDocument>>(), before);
        QCOMPARE(restored.at(0).at(1).value<ReadingMode>(), ReadingMode::RichText);
        QCOMPARE(restored.at(0).at(2).value<ViewContent::Place>(), place);
        QCOMPARE(content.document(), before);
        QCOMPARE(content.mode(), ReadingMode::RichText);
        QCOMPARE(content.document()->toPlainText(), "shown before");
        QCOMPARE(loading.count(), 2); // one reading, from the first load to the failure
    }

    void load_replacesOneUnderWay_nothingOfTheFirstArrives()
    {
        ViewContent content;
        QSignalSpy loading(&content, &ViewContent::loadingChanged);
        content.load(bufferOf(bigText()), ReadingMode::PlainText, "first.txt", {});
        QVERIFY(content.isLoading());
        const QByteArray next = bigText(30000, "item");
        content.load(bufferOf(next), ReadingMode::PlainText, "next.txt", {});
        QTRY_VERIFY_WITH_TIMEOUT(!content.isLoading(), 30000);
        // Gives any step left over from the first load time to run and spoil the text.
        QTest::qWait(50);
        QCOMPARE(content.document()->toPlainText(), textOf(next));
        // Two loads, yet one start and one end: replacing does not report an end in between.
        QCOMPARE(loading.count(), 2);
        QCOMPARE(loading.at(1).at(0).toBool(), false);
    }

    // The view still shows the replaced document when it is handed the new one.
    void load_replacing_previousDocumentLivesUntilShown()
    {
        ViewContent content;
        content.load(bufferOf(bigText()), ReadingMode::PlainText, "first.txt", {});
        QVERIFY(content.isLoading());
        // A weak pointer watches the document without keeping it alive, which would make the check
        // meaningless.
        const std::weak_ptr<QTextDocument> first = content.document();
        bool aliveWhenShown = false;
        connect(&content, &ViewContent::documentShown, this,
                [&] { aliveWhenShown = !first.expired(); });
        content.load(bufferOf("next"), ReadingMode::PlainText, "next.txt", {});
        QVERIFY(aliveWhenShown);
        // Once load() has returned, nothing may still hold the replaced document.
        QVERIFY(first.expired());
    }

    void finishLoading_readsTheRestAtOnce()
    {
        ViewContent content;
        QSignalSpy loading(&content, &ViewContent::loadingChanged);
        const QByteArray bytes = bigText();
        content.load(bufferOf(bytes), ReadingMode::PlainText, "big.txt", {});
        QVERIFY(content.isLoading());
        // Made after load(), so it counts only the growth caused by finishLoading(), which adds
        // the rest in one step.
        QSignalSpy grown(&content, &ViewContent::grown);
        content.finishLoading();
        QCOMPARE(content.document()->toPlainText(), textOf(bytes));
        QCOMPARE(grown.count(), 1);
        // The end is reported from the event loop, not to whoever asked.
        QCOMPARE(loading.count(), 1);
        QTRY_VERIFY(!content.isLoading());
        QCOMPARE(loading.count(), 2);
        QCOMPARE(content.document()->toPlainText(), textOf(bytes));
    }

    // Someone waits for the whole text: the rest comes from the event loop,
    // the rich layout held back until it is in and let go afterwards.
    void waitForWholeText_readsTheRestFromTheEventLoop_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<ReadingMode>("mode");
        QTest::newRow("plain") << bigText() << ReadingMode::PlainText;
        QByteArray rtf("{\\rtf1\\ansi ");
        for (int i = 0; i < 4000; ++i)
            rtf += "\\trowd\\cellx2000\\cellx5000\\pard\\intbl w" + QByteArray::number(i)
                   + "\\cell meaning\\cell\\row\n";
        QTest::newRow("rich, a long table") << rtf + "\\pard last\\par}" << ReadingMode::RichText;
    }

    void waitForWholeText_readsTheRestFromTheEventLoop()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(ReadingMode, mode);
        ViewContent content;
        content.load(bufferOf(bytes), mode, "big", {});
        QVERIFY(content.isLoading());
        const std::shared_ptr<QTextDocument> document = content.document();
        QObject waiter;
        bool whole = false;
        content.whenTextThrough(ViewContent::wholeText, &waiter, [&] { whole = !content.isLoading(); });
        QVERIFY(content.isWholeTextWanted());
        QVERIFY(content.isLoading()); // nothing is read in the caller's turn
        QVERIFY(!whole);
        QCOMPARE(document->isLayoutEnabled(), mode == ReadingMode::PlainText);
        QTRY_VERIFY_WITH_TIMEOUT(!content.isLoading(), 30000);
        QVERIFY(whole);
        QVERIFY(!content.isWholeTextWanted());
        QVERIFY(document->isLayoutEnabled());
        QCOMPARE(content.document(), document);
        if (mode == ReadingMode::PlainText)
            QCOMPARE(document->toPlainText(), textOf(bytes));
        else
            QVERIFY(document->toPlainText().contains("w3999"));
    }

    // What is in counts, up to the character after the position waited for.
    void whenTextThrough_readyAtOnceWhenIn_elseAsSoonAsRead()
    {
        ViewContent content;
        QByteArray bytes = "first line\r\n";
        const qsizetype stallAt = bytes.size();
        bytes += bigText();
        content.load(std::make_unique<StallingDevice>(bytes, stallAt), ReadingMode::PlainText,
                     "big.txt", {});
        QVERIFY(content.isLoading());
        const qsizetype end = content.document()->characterCount() - 1;
        QCOMPARE(end, qsizetype(11)); // "first line\n"
        QObject waiter;
        int inAtOnce = 0;
        content.whenTextThrough(end - 1, &waiter, [&] { ++inAtOnce; });
        QCOMPARE(inAtOnce, 1);
        QVERIFY(content.hasTextThrough(end - 1));
        QVERIFY(!content.hasTextThrough(end));
        qsizetype charactersWhenReady = -1;
        bool loadingWhenReady = false;
        content.whenTextThrough(end, &waiter, [&] {
            charactersWhenReady = content.document()->characterCount() - 1;
            loadingWhenReady = content.isLoading();
        });
        QCOMPARE(charactersWhenReady, -1);
        QTRY_VERIFY(charactersWhenReady > end);
        QVERIFY(loadingWhenReady); // as soon as it is in, not at the end
        bool wholeWhenReady = false;
        content.whenTextThrough(ViewContent::wholeText, &waiter, [&] { wholeWhenReady = !content.isLoading(); });
        QTRY_VERIFY_WITH_TIMEOUT(!content.isLoading(), 30000);
        QVERIFY(wholeWhenReady);
        QCOMPARE(content.document()->toPlainText(), textOf(bytes));
        QVERIFY(content.hasTextThrough(ViewContent::wholeText));
    }

    // A wait for a position leaves the rich layout to keep up with the
    // reading, so that the position can be shown at once.
    void whenTextThrough_aPosition_layoutNotHeld()
    {
        QByteArray rtf("{\\rtf1\\ansi ");
        for (int i = 0; i < 4000; ++i)
            rtf += "\\trowd\\cellx2000\\cellx5000\\pard\\intbl w" + QByteArray::number(i)
                   + "\\cell meaning\\cell\\row\n";
        ViewContent content;
        content.load(bufferOf(rtf + "\\pard last\\par}"), ReadingMode::RichText, "big.rtf", {});
        QVERIFY(content.isLoading());
        const std::shared_ptr<QTextDocument> document = content.document();
        QObject waiter;
        bool ready = false;
        content.whenTextThrough(document->characterCount() + 1000, &waiter, [&] { ready = true; });
        QVERIFY(!content.isWholeTextWanted());
        QVERIFY(document->isLayoutEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(ready, 30000);
        QVERIFY(document->isLayoutEnabled());
    }

    void whenTextThrough_dropped_neverCalled_data()
    {
        QTest::addColumn<bool>("newLoad"); // else the waiter goes
        QTest::newRow("another file loaded") << true;
        QTest::newRow("the waiter gone") << false;
    }

    void whenTextThrough_dropped_neverCalled()
    {
        QFETCH(bool, newLoad);
        ViewContent content;
        content.load(bufferOf(bigText()), ReadingMode::PlainText, "big.txt", {});
        auto waiter = std::make_unique<QObject>();
        bool called = false;
        content.whenTextThrough(content.document()->characterCount(), waiter.get(), [&] { called = true; });
        content.whenTextThrough(ViewContent::wholeText, waiter.get(), [&] { called = true; });
        QVERIFY(!called);
        if (newLoad)
            content.load(bufferOf(bigText(60000, "next")), ReadingMode::PlainText, "next.txt", {});
        else
            waiter.reset();
        QTRY_VERIFY_WITH_TIMEOUT(!content.isLoading(), 30000);
        QVERIFY(!called);
        QVERIFY(!content.isWholeTextWanted());
    }

    // A load that replaces a reading someone waits for reads that one to its
    // end first: the waiter gets the whole file.
    void load_replacingAHurriedReading_finishesItFirst()
    {
        ViewContent content;
        const QByteArray bytes = bigText();
        content.load(bufferOf(bytes), ReadingMode::PlainText, "first.txt", {});
        const std::shared_ptr<QTextDocument> first = content.document();
        QObject waiter;
        bool called = false;
        content.whenTextThrough(ViewContent::wholeText, &waiter, [&] { called = true; });
        content.load(bufferOf("next"), ReadingMode::PlainText, "next.txt", {});
        QVERIFY(!content.isWholeTextWanted());
        QTest::qWait(50);
        QVERIFY(!called); // the wait went with the document it waited in
        QCOMPARE(first->toPlainText(), textOf(bytes));
        QCOMPARE(content.document()->toPlainText(), "next");
    }

    void load_overCapacity_cutAndReported()
    {
        // Lines of 98 letters and CR LF give 99 characters each.
        QByteArray line(98, 'w');
        line += "\r\n";
        ViewContent content;
        QSignalSpy cut(&content, &ViewContent::loadCut);
        content.load(bufferOf(line.repeated(ViewCapacity::characters / 99 + 1000)),
                     ReadingMode::PlainText, "словарь.txt", {});
        content.finishLoading();
        QCOMPARE(content.document()->characterCount() - 1, ViewCapacity::characters);
        QCOMPARE(cut.count(), 0);
        QTRY_COMPARE(cut.count(), 1);
        QCOMPARE(cut.at(0).at(0).toString(),
                 "Файл словарь.txt длиннее, чем вмещает окно (16\u00a0777\u00a0215 знаков): "
                 "показано только его начало");
    }

    // An RTF file that would be laid out taller than the view's layout ever
    // ends is cut there, and the message says so for its height; the content
    // keeps the estimate of what it shows.
    void load_tooTallRtf_cutAndReportedForItsHeight()
    {
        QByteArray rtf = "{\\rtf1\\ansi \\pard\\sb31680 ";
        for (int i = 0; i < 12'000; ++i)
            rtf += "a\\par\n";
        ViewContent content;
        QSignalSpy cut(&content, &ViewContent::loadCut);
        content.load(bufferOf(rtf + "}"), ReadingMode::RichText, "высокий.rtf", {});
        content.finishLoading();
        QTRY_COMPARE(cut.count(), 1);
        QCOMPARE(cut.at(0).at(0).toString(),
                 "Файл высокий.rtf выше, чем вмещает окно (10\u00a0000\u00a0000 пикселей в высоту): "
                 "показано только его начало");
        // Paragraphs of a letter, 2,112 pixels apart: the 10 million fit some 4,700.
        const int shown = content.document()->blockCount();
        QVERIFY2(shown > 4'500 && shown < 5'000, qPrintable(QString::number(shown)));
        QVERIFY(content.estimatedHeight() > 0.99 * ViewCapacity::height);
        QVERIFY(content.estimatedHeight() < ViewCapacity::height + 2200);
    }

    // The estimate is the shown document's: a small RTF file's, none for plain
    // text, and the one before again when a load fails and puts it back.
    void estimatedHeight_ofTheShownDocument()
    {
        ViewContent content;
        QCOMPARE(content.estimatedHeight(), 0);
        content.load(bufferOf("{\\rtf1\\ansi \\pard\\sb1500 a\\par b\\par c\\par}"), ReadingMode::RichText,
                     "small.rtf", {});
        QTRY_VERIFY(!content.isLoading());
        // Three lines of 12 points and two gaps of 100 pixels.
        const qreal small = content.estimatedHeight();
        QVERIFY2(small > 200 + 3 * 16 && small < 200 + 3 * 20, qPrintable(QString::number(small)));
        content.load(bufferOf("plain\r\ntext"), ReadingMode::PlainText, "plain.txt", {});
        QTRY_VERIFY(!content.isLoading());
        QCOMPARE(content.estimatedHeight(), 0);
    }

    // A dictionary taken for UTF-8 on its first screen that turns out not to
    // be: the view shows it again from its start, read as Windows-1251.
    void load_utf8TurningInvalidLate_shownAgainAsWindows1251()
    {
        ViewContent content;
        QSignalSpy shown(&content, &ViewContent::documentShown);
        QByteArray bytes = "\xD0\x81\xD0\xB6\xD0\xB8\xD0\xBA\r\n" + bigText() + "\xA8\r\n";
        content.load(bufferOf(bytes), ReadingMode::PlainText, "utf8.txt", {});
        QCOMPARE(shown.count(), 1);
        QVERIFY(content.document()->toPlainText().startsWith(u"Ёжик\n"_qs));
        QTRY_VERIFY_WITH_TIMEOUT(!content.isLoading(), 30000);
        QCOMPARE(shown.count(), 2);
        QVERIFY(content.document()->toPlainText().startsWith(u"\u0420\u0403"_qs)); // "Ё" as Windows-1251
        QVERIFY(content.document()->toPlainText().endsWith(u"Ё\n"_qs));
    }
};

TALVIR_TEST_MAIN(TestViewContent)
#include "tst_viewcontent.moc"
