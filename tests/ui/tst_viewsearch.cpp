#include "ui/finddialog.h"
#include "ui/notfoundwarning.h"
#include "ui/textview.h"
#include "ui/viewsearch.h"
#include "support/stallingdevice.h"
#include "support/testmain.h"

#include <QCheckBox>
#include <QClipboard>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <QtTest>

Q_DECLARE_METATYPE(ReadingMode)

// A find-next while a big file is still being read answers for the whole file.
class TestViewSearch : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QByteArray m_bigPath;
    qsizetype m_lastLineStart = 0; // where "последнее слово" starts in the view
    QStringList m_warnings;        // the not-found warnings, and whether the view was loading

    // About 4 MB in Windows-1251, "последнее слово" on its last line only.
    void writeBigFile()
    {
        QByteArray bytes;
        QString text;
        for (int i = 0; i < 150000; ++i)
            bytes += "entry " + QByteArray::number(i) + " - \xf1\xeb\xee\xe2\xee\r\n"; // слово
        // Must be taken before the last line is appended. Windows-1251 uses one byte per
        // character, so only the line ends differ: "entry 0" makes a line of 17 bytes but 16
        // characters. In all, 3188890 bytes less 150000 give 3038890.
        m_lastLineStart = bytes.size() - 150000; // the CR of each CR LF is no character
        bytes += "\xef\xee\xf1\xeb\xe5\xe4\xed\xe5\xe5 \xf1\xeb\xee\xe2\xee\r\n"; // последнее слово
        QFile file(m_dir.filePath("big.txt"));
        // The size check also catches a short write. qFatal ends the whole run, since the tests
        // all load this file.
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write the big file");
        m_bigPath = QFile::encodeName(file.fileName());
    }

    struct Viewer
    {
        TextView view;
        // Uses the address of view, so view has to stay declared above it.
        ViewSearch *search = new ViewSearch(&view);
        FindDialog *dialog = nullptr;

        explicit Viewer(QStringList *warnings)
        {
            // Puts each new selection on the clipboard, which lets a test see that a search result
            // was announced by the signal and not just set.
            QObject::connect(&view, &TextView::selectionChanged, &view, &TextView::copySelection);
            // The suffix records the loading state at the moment of the warning; a test looking
            // later could no longer tell.
            QObject::connect(search, &ViewSearch::textNotFound, search, [this, warnings](const QString &text) {
                *warnings << text + (view.isLoading() ? u" (loading)"_qs : QString());
            });
            view.resize(500, 300);
            view.show();
        }

        void find(const QString &text, bool wholeWord = false, bool matchCase = false)
        {
            dialog = search->showFindDialog(text);
            // Both boxes are set on every call, so a search does not depend on what the dialog
            // held before.
            dialog->findChild<QCheckBox *>("wholeWordBox")->setChecked(wholeWord);
            dialog->findChild<QCheckBox *>("matchCaseBox")->setChecked(matchCase);
            QTest::keyClick(dialog->findChild<QLineEdit *>("findField"), Qt::Key_Return);
        }
    };

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        writeBigFile();
    }

    void init()
    {
        // The list outlives each Viewer, so without this a warning from one row would count in the
        // next.
        m_warnings.clear();
    }

    void findNext_rightAfterPick_findsOnTheLastLine_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("wholeWord");
        QTest::addColumn<bool>("matchCase");
        QTest::addColumn<qsizetype>("offset"); // from the last line's start
        QTest::newRow("any case") << u"ПОСЛЕДНЕЕ"_qs << false << false << qsizetype(0);
        QTest::newRow("whole word") << u"последнее"_qs << true << false << qsizetype(0);
        // The second word ends every line of the file, so only the pair together is unique to the
        // last line.
        QTest::newRow("two words") << u"Последнее Слово"_qs << false << false << qsizetype(0);
        // The match begins inside the word: п, о, с and л take offsets 0 to 3, so "едн" starts at
        // 4.
        QTest::newRow("match case") << u"едн"_qs << false << true << qsizetype(4);
    }

    void findNext_rightAfterPick_findsOnTheLastLine()
    {
        QFETCH(QString, text);
        QFETCH(bool, wholeWord);
        QFETCH(bool, matchCase);
        QFETCH(qsizetype, offset);
        Viewer viewer(&m_warnings);
        viewer.view.load(m_bigPath);
        // Guards the test's premise: if the file were already in, the search would have nothing to
        // wait for.
        QVERIFY(viewer.view.isLoading());
        viewer.find(text, wholeWord, matchCase);
        QVERIFY(m_warnings.isEmpty());
        // Selected as soon as it is in.
        QTRY_VERIFY_WITH_TIMEOUT(viewer.view.selectionLength() > 0, 60000);
        QCOMPARE(viewer.view.selectionStart(), m_lastLineStart + offset);
        QCOMPARE(viewer.view.selectedText().toLower(), text.toLower());
        QCOMPARE(QGuiApplication::clipboard()->text().toLower(), text.toLower());
        // The match may be selected before loading ends, so the test waits on to catch a warning
        // that comes late.
        QTRY_VERIFY_WITH_TIMEOUT(!viewer.view.isLoading(), 60000);
        QVERIFY(m_warnings.isEmpty());
        QVERIFY(!viewer.search->isWaiting());
    }

    void findNext_rightAfterPick_absent_warnsOnceTheWholeFileIsIn_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("wholeWord");
        QTest::newRow("not in the file") << u"отсутствует"_qs << false;
        // The letters do occur, in "последнее", but not as a word of their own, so this must end
        // in a warning too.
        QTest::newRow("only inside a word") << u"последн"_qs << true;
    }

    void findNext_rightAfterPick_absent_warnsOnceTheWholeFileIsIn()
    {
        QFETCH(QString, text);
        QFETCH(bool, wholeWord);
        Viewer viewer(&m_warnings);
        viewer.view.load(m_bigPath);
        viewer.find(text, wholeWord);
        QVERIFY(m_warnings.isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(m_warnings.size(), 1, 60000);
        // An equal text means no " (loading)" suffix, so the warning came after loading had
        // finished.
        QCOMPARE(m_warnings.first(), text); // not while loading
        QCOMPARE(viewer.view.selectionLength(), 0);
        QCOMPARE(viewer.view.selectionStart(), 0);
    }

    void findNext_backwardWhileLoading_answersAtOnce()
    {
        Viewer viewer(&m_warnings);
        viewer.view.load(m_bigPath);
        // Places the caret past the match. The first ten lines have 16 characters each, so "entry
        // 1 " starts at 16; the trailing space keeps "entry 10" and its like from matching first.
        viewer.view.select(200, 0);
        viewer.dialog = viewer.search->showFindDialog(u"entry 1 "_qs);
        viewer.dialog->findChild<QWidget *>("upButton")->setProperty("checked", true);
        QTest::keyClick(viewer.dialog->findChild<QLineEdit *>("findField"), Qt::Key_Return);
        QVERIFY(!viewer.search->isWaiting());
        QCOMPARE(viewer.view.selectedText(), u"entry 1 "_qs);
        // Text still to come can only lie after the caret, so a backward search from the start can
        // fail without waiting.
        viewer.view.select(0, 0);
        QTest::keyClick(viewer.dialog->findChild<QLineEdit *>("findField"), Qt::Key_Return);
        QCOMPARE(m_warnings, QStringList{u"entry 1  (loading)"_qs}); // nothing before the start
    }

    // The first read ends right after a whole word's letters: the next
    // character decides whether it is a word of its own. (The plain builder
    // holds the text after the last space back, unless it runs over some
    // thousand characters: a long run is what ends the text in a word's
    // letters. The RTF reader keeps a paragraph or a cell until its end.)
    void findNext_wholeWordWhereTheFirstReadEnds_waitsForTheNextCharacter_data()
    {
        QTest::addColumn<QByteArray>("before"); // what the first read takes
        QTest::addColumn<QByteArray>("after");
        QTest::addColumn<ReadingMode>("mode");
        QTest::newRow("plain, the word goes on")
            << QByteArray("a \xf1\xeb\xee\xe2\xee") << QByteArray("\xf0\xfc b \xf1\xeb\xee\xe2\xee c\r\n")
            << ReadingMode::PlainText;
        QTest::newRow("plain, the word ends there")
            << QByteArray("a \xf1\xeb\xee\xe2\xee") << QByteArray(" b \xf1\xeb\xee\xe2\xee c\r\n")
            << ReadingMode::PlainText;
        QTest::newRow("plain, a long run, the word goes on")
            << QByteArray(5000, ',') + "\xf1\xeb\xee\xe2\xee" << QByteArray("\xf0\xfc b \xf1\xeb\xee\xe2\xee c\r\n")
            << ReadingMode::PlainText;
        QTest::newRow("plain, a long run, the word ends there")
            << QByteArray(5000, ',') + "\xf1\xeb\xee\xe2\xee" << QByteArray(" b \xf1\xeb\xee\xe2\xee c\r\n")
            << ReadingMode::PlainText;
        QTest::newRow("rich table cell, the word goes on")
            << QByteArray("{\\rtf1\\ansi\\ansicpg1251 \\trowd\\cellx3000\\pard\\intbl a \xf1\xeb\xee\xe2\xee")
            << QByteArray("\xf0\xfc\\cell\\row\\pard b \xf1\xeb\xee\xe2\xee c\\par}") << ReadingMode::RichText;
    }

    void findNext_wholeWordWhereTheFirstReadEnds_waitsForTheNextCharacter()
    {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        QFETCH(ReadingMode, mode);
        Viewer viewer(&m_warnings);
        viewer.view.load(std::make_unique<StallingDevice>(before + after, before.size()), mode,
                         u"словарь"_qs);
        QVERIFY(viewer.view.isLoading());
        viewer.find(u"слово"_qs, true);
        QCOMPARE(viewer.view.selectionLength(), 0); // not before the next character is in
        QTRY_VERIFY_WITH_TIMEOUT(viewer.view.selectionLength() > 0, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!viewer.view.isLoading(), 10000);
        const QTextCursor expected = viewer.view.document()->find(
            u"слово"_qs, 0, QTextDocument::FindWholeWords);
        QVERIFY(!expected.isNull());
        QCOMPARE(viewer.view.selectionStart(), expected.selectionStart());
        QCOMPARE(viewer.view.selectedText(), u"слово"_qs);
        QVERIFY(m_warnings.isEmpty());
    }

    // The first read brings in no text at all (an RTF paragraph, or plain
    // text with no break, not ended yet): the caret at 0 in the empty view is
    // carried along as the text comes in at 0, which is no move of the user's.
    void findNext_beforeAnyTextIsIn_findsOnceItIs_data()
    {
        QTest::addColumn<QByteArray>("before"); // what the first read takes
        QTest::addColumn<QByteArray>("after");
        QTest::addColumn<ReadingMode>("mode");
        // The caret put back at 0 as the text comes in, as Ctrl+Home would.
        QTest::addColumn<bool>("backToStart");
        const QByteArray rtfStart = QByteArray("{\\rtf1\\ansi\\ansicpg1251 ") + QByteArray(300, 'a');
        const QByteArray rtfRest = " b \xf1\xeb\xee\xe2\xee c\\par d \xf1\xeb\xee\xe2\xee\\par}";
        QTest::newRow("rich, one long first paragraph")
            << rtfStart << rtfRest << ReadingMode::RichText << false;
        QTest::newRow("plain, no break yet")
            << QByteArray(300, 'a') << QByteArray(" b \xf1\xeb\xee\xe2\xee c\r\nd \xf1\xeb\xee\xe2\xee\r\n")
            << ReadingMode::PlainText << false;
        QTest::newRow("rich, the caret put back at the start")
            << rtfStart << rtfRest << ReadingMode::RichText << true;
    }

    void findNext_beforeAnyTextIsIn_findsOnceItIs()
    {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        QFETCH(ReadingMode, mode);
        QFETCH(bool, backToStart);
        Viewer viewer(&m_warnings);
        viewer.view.load(std::make_unique<StallingDevice>(before + after, before.size()), mode,
                         u"словарь"_qs);
        QVERIFY(viewer.view.isLoading());
        QVERIFY(viewer.view.document()->isEmpty()); // the fault's condition
        if (backToStart)
            connect(&viewer.view, &TextView::grown, &viewer.view, [&viewer] { viewer.view.select(0, 0); });
        viewer.find(u"слово"_qs);
        QVERIFY(viewer.search->isWaiting());
        QTRY_VERIFY_WITH_TIMEOUT(!viewer.view.isLoading(), 10000);
        QVERIFY(m_warnings.isEmpty());
        // The first occurrence, found from the start.
        const QTextCursor expected = viewer.view.document()->find(u"слово"_qs);
        QVERIFY(!expected.isNull());
        QCOMPARE(viewer.view.selectionStart(), expected.selectionStart());
        QCOMPARE(viewer.view.selectedText(), u"слово"_qs);
        QVERIFY(!viewer.search->isWaiting());
    }

    // The caret put at the end of what is in is carried along by the text
    // that comes in there: the search still looks in the rest of the file.
    void findNext_fromTheEndOfWhatIsIn_findsInTheRest()
    {
        const QByteArray before = "a b\r\nc d\r\n";
        const QByteArray after = "e \xf1\xeb\xee\xe2\xee\r\n"; // слово
        Viewer viewer(&m_warnings);
        viewer.view.load(std::make_unique<StallingDevice>(before + after, before.size()),
                         ReadingMode::PlainText, u"словарь"_qs);
        QVERIFY(viewer.view.isLoading());
        const qsizetype end = viewer.view.document()->characterCount() - 1;
        QCOMPARE(end, 8);
        viewer.view.select(end, 0);
        viewer.find(u"слово"_qs);
        QVERIFY(viewer.search->isWaiting());
        QTRY_VERIFY_WITH_TIMEOUT(!viewer.view.isLoading(), 10000);
        QVERIFY(m_warnings.isEmpty());
        QCOMPARE(viewer.view.selectionStart(), 10);
        QCOMPARE(viewer.view.selectedText(), u"слово"_qs);
    }

    void findNext_waiting_droppedWhenTheUserMovesOn()
    {
        Viewer viewer(&m_warnings);
        viewer.view.load(m_bigPath);
        viewer.find(u"отсутствует"_qs);
        QVERIFY(viewer.search->isWaiting());
        // Selecting text by another route while the search waits is what has to cancel it.
        viewer.view.select(10, 3);
        QTRY_VERIFY_WITH_TIMEOUT(!viewer.view.isLoading(), 60000);
        QVERIFY(!viewer.search->isWaiting());
        QVERIFY(m_warnings.isEmpty());
        // A search still alive would have warned or moved the selection by now.
        QCOMPARE(viewer.view.selectionStart(), 10);
    }
};

TALVIR_TEST_MAIN(TestViewSearch)
#include "tst_viewsearch.moc"
