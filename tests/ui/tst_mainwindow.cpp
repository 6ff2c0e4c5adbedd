#include "common/failure.h"
#include "common/messages.h"
#include "document/documentloader.h"
#include "ui/errorbox.h"
#include "ui/tearofftoolbar.h"
#include "ui/textview.h"
#include "ui/mainwindow.h"
#include "ui/adddictionarydialog.h"
#include "ui/finddialog.h"
#include "ui/notfoundwarning.h"
#include "ui/quietmoment.h"
#include "support/failingdevice.h"
#include "support/testmain.h"

#include <QAbstractItemView>
#include <QBuffer>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFrame>
#include <QFile>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QToolButton>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// How a test ends an edit of the chooser's text, beside the keys that do.
enum EditFinish { FocusToView = -1, OpenList = -2 };

// Windows-1251 bytes of the help file's name, "Риид ми.txt".
const QString helpName = QStringLiteral("Риид ми.txt");

// Opened without text translation, so the CR LF pairs reach the disk as given. The file closes
// when the function ends, ready for the window to read. A failed open ends only this function.
void writeFile(const QString &name, const QByteArray &bytes)
{
    QFile file(name);
    QVERIFY2(file.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(name));
    file.write(bytes);
}

QByteArray readFile(const QString &name)
{
    QFile file(name);
    // The marker keeps a file that cannot be opened apart from an empty one in a comparison.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Ends the whole program when the name is unknown, so callers can use the result without a null
// check.
QToolButton *button(const MainWindow &window, const char *name)
{
    auto *found = window.findChild<QToolButton *>(name);
    if (!found)
        qFatal("no tool button %s", name);
    return found;
}

// Shows the window, makes it active and gives the chooser the focus, as a
// click into its field does; null when the focus did not get there.
QComboBox *focusedChooser(MainWindow &window)
{
    window.show();
    window.activateWindow();
    // A widget can hold the keyboard focus only in the active window, and activation comes from
    // the window system later, hence both waits.
    if (!QTest::qWaitForWindowActive(&window))
        return nullptr;
    QComboBox *chooser = window.sectionChooser();
    chooser->setFocus();
    return QTest::qWaitFor([chooser] { return chooser->hasFocus(); }) ? chooser : nullptr;
}

QString viewText(const MainWindow &window)
{
    // Plain text has a single "\n" per line break, so the CR LF of the files counts as one
    // character in expected texts and positions.
    return window.view()->document()->toPlainText();
}

// A file that the view reports on once its load has returned: one whose
// reading fails halfway, or one longer than the view holds. Lines of 98
// letters and CR LF: 99 characters each.
std::unique_ptr<QIODevice> lateReportingFile(bool failsHalfway)
{
    QByteArray line(98, 'w');
    line += "\r\n";
    if (failsHalfway) {
        const QByteArray bytes = line.repeated(40'000);
        return std::make_unique<FailingDevice>(bytes, bytes.size() / 2);
    }
    auto buffer = std::make_unique<QBuffer>();
    buffer->setData(line.repeated(DocumentLoader::capacity / 99 + 1000));
    buffer->open(QIODevice::ReadOnly);
    return buffer;
}

} // namespace

class TestMainWindow : public QObject
{
    Q_OBJECT

private:
    // The current directory during a test; destroying it removes the files.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Where the process was before init(), restored by cleanup().
    QString m_previousDir;
    // Texts of the error boxes in the order they were reported; emptied before each test, so
    // comparing the whole list also proves that nothing else was reported.
    QStringList m_boxes;

    // A working directory with every start-up file; tests remove or change some.
    void writeStartupFiles()
    {
        writeFile("font.dat", "Arial\r\n12\r\n");
        writeFile("zelmos.txt", "start page\r\nsecond line\r\n");
        // Names and files pair up by position: "A" stands for a.txt and "B" for b.txt.
        writeFile("names.txt", "A\r\nB\r\n");
        writeFile("files.txt", "a.txt\r\nb.txt\r\n");
        writeFile("a.txt", "text of a");
        writeFile("b.txt", "text of b");
    }

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_previousDir = QDir::currentPath();
        // The files are written and read by relative name, so the directory must change before
        // writeStartupFiles() and before a window is built.
        QDir::setCurrent(m_dir->path());
        m_boxes.clear();
        ErrorBox::setRecorder([this](const QString &text) { m_boxes << text; });
        writeStartupFiles();
    }

    void cleanup()
    {
        // The recorder holds a pointer to this object and is taken out after each test.
        ErrorBox::setRecorder({});
        // The directory is left before it is deleted, since some systems refuse to remove the
        // current one.
        QDir::setCurrent(m_previousDir);
        m_dir.reset();
    }

    void startup_reportsFailuresInOrder_data()
    {
        QTest::addColumn<QStringList>("missing");
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("chooserEntries");

        // Four entries are the empty one, the one-space one, "A" and "B"; a start that stops
        // before the names leaves the first two.
        QTest::newRow("all present") << QStringList{} << QStringList{}
                                     << "start page\nsecond line\n" << 4;
        QTest::newRow("font.dat missing")
            << QStringList{"font.dat"} << QStringList{"Cannot open file font.dat."} << "" << 2;
        QTest::newRow("start page missing")
            << QStringList{"zelmos.txt"} << QStringList{"Cannot open file zelmos.txt."} << "" << 2;
        // The start page is read before the names, so it is shown here although the chooser stays
        // at two entries.
        QTest::newRow("names.txt missing")
            << QStringList{"names.txt"}
            << QStringList{"Cannot open file names.txt.", "Cannot open file names.txt."}
            << "start page\nsecond line\n" << 2;
        // The names are already in the chooser when files.txt fails, hence four entries despite
        // the two boxes.
        QTest::newRow("files.txt missing")
            << QStringList{"files.txt"}
            << QStringList{"Cannot open file files.txt.", "Cannot open file files.txt."}
            << "start page\nsecond line\n" << 4;
        // A failure ends the reading that met it: zelmos.txt and files.txt are missing as well but
        // are never reported.
        QTest::newRow("none of the four")
            << QStringList{"font.dat", "zelmos.txt", "names.txt", "files.txt"}
            << QStringList{"Cannot open file font.dat.", "Cannot open file names.txt."} << "" << 2;
    }

    void startup_reportsFailuresInOrder()
    {
        QFETCH(QStringList, missing);
        QFETCH(QStringList, boxes);
        QFETCH(QString, shown);
        QFETCH(int, chooserEntries);
        for (const QString &name : missing)
            QVERIFY(QFile::remove(name));

        MainWindow window;
        // Built after the window and before the comparison, so the expected list holds the boxes
        // of both, in that order.
        AddDictionaryDialog dialog(&window);
        QCOMPARE(m_boxes, boxes);
        QCOMPARE(viewText(window), shown);
        QCOMPARE(window.sectionChooser()->count(), chooserEntries);
        QCOMPARE(window.sectionChooser()->currentText(), QStringLiteral("Выбери раздел - Смайлики"));
        // The prompt is only text in the edit field and not an entry, so no index is current.
        QCOMPARE(window.sectionChooser()->currentIndex(), -1);
        QCOMPARE(window.sectionChooser()->itemText(0), QString());
        QCOMPARE(window.sectionChooser()->itemText(1), QStringLiteral(" "));
    }

    void startup_badFontSize_keepsNameAndStops()
    {
        // The space after 12 makes the size invalid. The name on the line before has been taken by
        // then, while the start page and the section names are not loaded any more.
        writeFile("font.dat", "Arial\r\n12 \r\n");
        MainWindow window;
        QCOMPARE(m_boxes, QStringList{"'12 ' is not a valid integer value."});
        QCOMPARE(window.view()->viewFont().family(), QStringLiteral("Arial"));
        QCOMPARE(viewText(window), QString());
        QCOMPARE(window.sectionChooser()->count(), 2);
    }

    void close_writesFontFile()
    {
        // A third line that is neither name nor size must survive closing, byte for byte.
        writeFile("font.dat", "Arial\r\n12\r\nextra\r\n");
        MainWindow window;
        window.show();
        QVERIFY(window.close());
        QCOMPARE(readFile("font.dat"), QByteArray("Arial\r\n12\r\nextra\r\n"));
    }

    // Zoom is for the run only: closing writes the chosen font.
    void close_zoomed_writesChosenFont()
    {
        writeFile("font.dat", "Arial\r\n12\r\nextra\r\n");
        MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.view()->setFocus();
        QTest::keyClick(window.view()->focusProxy(), Qt::Key_Equal, Qt::ControlModifier);
        QTest::keyClick(window.view()->focusProxy(), Qt::Key_Equal, Qt::ControlModifier);
        QCOMPARE(window.view()->zoomSteps(), 2);
        QVERIFY(window.view()->shownFont() != window.view()->viewFont());
        QVERIFY(window.close());
        QCOMPARE(readFile("font.dat"), QByteArray("Arial\r\n12\r\nextra\r\n"));
    }

    // The start-up page is the program's own file, Windows-1251 byte for
    // byte; a dictionary is read in the encoding its bytes show.
    void encodings_startPageWindows1251_dictionaryFromContent()
    {
        const QByteArray utf8 = "\xD0\x81\xD0\xB6\xD0\xB8\xD0\xBA"; // "Ёжик"
        writeFile("zelmos.txt", utf8);
        writeFile("a.txt", utf8);
        MainWindow window;
        QCOMPARE(viewText(window), QStringLiteral("РЃР¶РёРє")); // the bytes as Windows-1251
        window.sectionChooser()->setCurrentIndex(2); // "A"
        emit window.sectionChooser()->activated(2);
        QCOMPARE(viewText(window), QStringLiteral("Ёжик"));
    }

    void close_missingFontFile_repairsIt()
    {
        QFile::remove("font.dat");
        MainWindow window;
        QVERIFY(window.close());
        const QByteArray written = readFile("font.dat");
        // With no file to read, the default face is written. The size is not pinned down; the two
        // line ends only require one line for the name and one for the size.
        QVERIFY2(written.startsWith("Lucida Console\r\n"), written.constData());
        QVERIFY(written.endsWith("\r\n"));
        QCOMPARE(written.count("\r\n"), 2);
    }

    void close_exitButton_writesFontFile()
    {
        // Removed first, so that its presence afterwards proves the exit button goes through the
        // same writing as close().
        QFile::remove("font.dat");
        MainWindow window;
        window.show();
        button(window, "exitButton")->click();
        QVERIFY(!window.isVisible());
        QVERIFY(QFile::exists("font.dat"));
    }

    void close_readOnlyFontFile_keepsWindowOpen()
    {
        QVERIFY(QFile::setPermissions("font.dat", QFileDevice::ReadOwner | QFileDevice::ReadUser));
        MainWindow window;
        window.show();
        // A font file that cannot be written refuses the close: the window stays open with its
        // text, and the file keeps its old content.
        QVERIFY(!window.close());
        QVERIFY(window.isVisible());
        QCOMPARE(m_boxes, QStringList{"Cannot create file font.dat."});
        QCOMPARE(viewText(window), QStringLiteral("start page\nsecond line\n"));
        QCOMPARE(readFile("font.dat"), QByteArray("Arial\r\n12\r\n"));
        // Made writable again so that the temporary directory can be removed on systems that
        // protect read-only files from deletion.
        QFile::setPermissions("font.dat", QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }

    void selection_isCopiedToClipboard()
    {
        MainWindow window;
        window.view()->select(0, 5);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("start"));
        // The arguments are start and length: "page" is 4, the line break 1 and "second" 6,
        // together 11. The clipboard must hold an ordinary "\n", not the paragraph separator
        // QTextCursor uses in selected text.
        window.view()->select(6, 11);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("page\nsecond"));
    }

    // The search button opens the find dialog with the selection; each find
    // puts its match on the clipboard, a failed one shows the warning and
    // leaves the clipboard alone.
    void search_buttonFindsAndWarns()
    {
        QStringList warnings;
        NotFoundWarning::setRecorder([&warnings](const QString &text) { warnings << text; });
        MainWindow window;
        window.show();
        window.view()->select(6, 4); // "page"
        button(window, "findButton")->click();
        auto *dialog = window.findChild<FindDialog *>("findDialog");
        QVERIFY(dialog);
        QVERIFY(dialog->isVisible());
        auto *field = dialog->findChild<QLineEdit *>("findField");
        QCOMPARE(field->text(), QStringLiteral("page"));
        // The search goes on after the selection, which covers 6 to 9, so the "e" of "page" is
        // passed over. The next ones are at 12 in "second" and 21 in "line"; then none is left and
        // the search does not wrap.
        field->setText(QStringLiteral("e"));
        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(window.view()->selectionStart(), 12); // "second line"
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("e"));
        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(window.view()->selectionStart(), 21);
        QVERIFY(warnings.isEmpty());
        // Replaces the "e" of the last match, which a failed find could otherwise write again
        // unnoticed.
        QGuiApplication::clipboard()->setText(QStringLiteral("kept"));
        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(warnings, QStringList{Messages::textNotFound(u"e"_qs)});
        QCOMPARE(window.view()->selectionStart(), 21);
        QCOMPARE(window.view()->selectionLength(), 1);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("kept"));
        QVERIFY(dialog->isVisible());
        // The recorder refers to the local list and must go before that list does.
        NotFoundWarning::setRecorder({});
    }

    void chooser_pickAndEdit_loadSections()
    {
        MainWindow window;
        window.show();
        window.sectionChooser()->setCurrentIndex(3); // "B"
        // setCurrentIndex() does not emit activated(), which Qt keeps for choices by the user, so
        // the test emits it.
        emit window.sectionChooser()->activated(3);
        QCOMPARE(viewText(window), QStringLiteral("text of b"));
        window.sectionChooser()->setCurrentIndex(2);
        emit window.sectionChooser()->activated(2);
        QCOMPARE(viewText(window), QStringLiteral("text of a"));

        // Typing: "B" loads b; "BX" matches nothing and keeps it.
        window.sectionChooser()->lineEdit()->clear();
        window.sectionChooser()->lineEdit()->setFocus();
        QTest::keyClicks(window.sectionChooser()->lineEdit(), "B");
        QCOMPARE(viewText(window), QStringLiteral("text of b"));
        // The field now holds "BX"; a text without an entry changes nothing and reports nothing.
        QTest::keyClicks(window.sectionChooser()->lineEdit(), "X");
        QCOMPARE(viewText(window), QStringLiteral("text of b"));
        QVERIFY(m_boxes.isEmpty());
    }

    // Qt's editable combo box activates the entry that equals the typed text
    // when editing finishes; the text was looked up while it was typed, so a
    // second lookup would reload the section (the view jumps to the top) and
    // repeat its messages.
    void chooser_finishingAnEdit_doesNotLookUpAgain_data()
    {
        QTest::addColumn<int>("finish");
        // The two special ways are negative, so they share a column with Qt key codes, which are
        // positive.
        QTest::newRow("focus moves to the view") << int(FocusToView);
        QTest::newRow("Return") << int(Qt::Key_Return);
        QTest::newRow("Enter") << int(Qt::Key_Enter);
        QTest::newRow("list opened and closed") << int(OpenList);
    }

    void chooser_finishingAnEdit_doesNotLookUpAgain()
    {
        QFETCH(int, finish);
        // Three files for two names: every lookup ends with the position message.
        writeFile("files.txt", "a.txt\r\nb.txt\r\nc.txt\r\n");
        MainWindow window;
        QComboBox *chooser = focusedChooser(window);
        QVERIFY(chooser);
        // The prompt has to go first, or the typed letter would join its text.
        chooser->lineEdit()->clear();
        QTest::keyClicks(chooser, "A");
        QCOMPARE(viewText(window), QStringLiteral("text of a"));
        // Position 2 has a file but no name. This box therefore counts lookups: one for the typed
        // "A", and a second one would show as a second box.
        QCOMPARE(m_boxes, QStringList{"List index out of bounds (2)"});
        window.view()->select(2, 3); // a reload would put the selection back at 0

        if (finish == FocusToView) {
            window.view()->setFocus();
            // Focus changes and the popup settle through events, so each step is awaited before
            // the state is checked.
            QTRY_VERIFY(!chooser->hasFocus());
        } else if (finish == OpenList) {
            chooser->showPopup();
            QTRY_VERIFY(chooser->view()->isVisible());
            chooser->hidePopup();
            QTRY_VERIFY(!chooser->view()->isVisible());
        } else {
            QTest::keyClick(chooser, Qt::Key(finish));
        }
        QCOMPARE(chooser->currentText(), QStringLiteral("A"));
        QCOMPARE(m_boxes.size(), 1);
        QCOMPARE(window.view()->selectionStart(), 2);
        QCOMPARE(window.view()->selectionLength(), 3);
    }

    // The gestures that pick an entry: each pick looks its text up, also a pick
    // of the entry already shown.
    void chooser_picks_lookUp()
    {
        MainWindow window;
        QComboBox *chooser = focusedChooser(window);
        QVERIFY(chooser);

        // Down from the prompt: the empty entry, the one-space entry, then "A".
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(chooser, Qt::Key_Down);
        // From index -1 the three presses lead to 0, 1 and 2, and 2 is "A".
        QCOMPARE(chooser->currentText(), QStringLiteral("A"));
        QCOMPARE(viewText(window), QStringLiteral("text of a"));
        QTest::keyClick(chooser, Qt::Key_Down);
        QCOMPARE(viewText(window), QStringLiteral("text of b"));
        QTest::keyClick(chooser, Qt::Key_Up);
        QCOMPARE(viewText(window), QStringLiteral("text of a"));

        // A click on the entry already shown in the open list loads it anew.
        writeFile("a.txt", "a changed");
        // The current entry is "A" again and a.txt has new content, so only a fresh load can show
        // "a changed".
        chooser->showPopup();
        QTRY_VERIFY(chooser->view()->isVisible());
        // Row 2 is "A". Its rectangle is taken after the list is visible, when the rows have been
        // laid out.
        const QModelIndex shown = chooser->model()->index(2, 0);
        const QRect entry = chooser->view()->visualRect(shown);
        QTest::mouseClick(chooser->view()->viewport(), Qt::LeftButton, {}, entry.center());
        QTRY_COMPARE(viewText(window), QStringLiteral("a changed"));
        QVERIFY(m_boxes.isEmpty());
    }

    void chooser_fewerNamesThanFiles_reportsPositionEveryChange()
    {
        writeFile("files.txt", "a.txt\r\nb.txt\r\nc.txt\r\n");
        MainWindow window;
        window.sectionChooser()->setCurrentIndex(2);
        emit window.sectionChooser()->activated(2);
        QCOMPARE(viewText(window), QStringLiteral("text of a"));
        // The matching section is loaded although the lookup ends with the message about position
        // 2.
        QCOMPARE(m_boxes, QStringList{"List index out of bounds (2)"});
    }

    void chooser_missingSectionFile_reportsAndKeepsView()
    {
        // A missing section file goes unnoticed at start-up; the only box comes from picking its
        // entry.
        QFile::remove("b.txt");
        MainWindow window;
        window.sectionChooser()->setCurrentIndex(3);
        emit window.sectionChooser()->activated(3);
        QCOMPARE(m_boxes, QStringList{"Cannot open file b.txt."});
        QCOMPARE(viewText(window), QStringLiteral("start page\nsecond line\n"));
    }

    // What the view reports once its load has returned reaches the error
    // box: a read error halfway (the view shows again what it showed) and a
    // file longer than the view holds (its beginning stays shown).
    void load_lateReports_shownInErrorBox_data()
    {
        QTest::addColumn<bool>("failsHalfway");
        QTest::addColumn<QString>("shown");
        QTest::newRow("read error halfway") << true << errorBoxText(Messages::failedToLoadStream());
        QTest::newRow("over the capacity")
            << false
            << errorBoxText(Messages::fileCut(u"словарь.txt"_qs, DocumentLoader::capacity));
    }

    void load_lateReports_shownInErrorBox()
    {
        QFETCH(bool, failsHalfway);
        QFETCH(QString, shown);
        MainWindow window;
        const QString before = viewText(window);
        window.view()->load(lateReportingFile(failsHalfway), ReadingMode::PlainText, u"словарь.txt"_qs);
        QVERIFY(m_boxes.isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(!window.view()->isLoading(), 120000);
        QTRY_COMPARE(m_boxes, QStringList{shown});
        if (failsHalfway)
            QCOMPARE(viewText(window), before);
        else
            QCOMPARE(window.view()->document()->characterCount() - 1, DocumentLoader::capacity);
    }

    // A late report comes while the user may be at the next pick: its box
    // waits until the keys have stopped for a while, so that none of them
    // goes to the box, and several come in the order of their loads.
    void load_lateReports_waitWhileTheUserTypes_data()
    {
        QTest::addColumn<QByteArray>("loads"); // f: fails halfway, c: over the capacity
        QTest::addColumn<QStringList>("shown");
        const QString failed = errorBoxText(Messages::failedToLoadStream());
        const QString cut = errorBoxText(Messages::fileCut(u"словарь.txt"_qs, DocumentLoader::capacity));
        QTest::newRow("read error halfway") << QByteArray("f") << QStringList{failed};
        QTest::newRow("over the capacity") << QByteArray("c") << QStringList{cut};
        QTest::newRow("cut, then the next load fails") << QByteArray("cf") << QStringList{cut, failed};
        QTest::newRow("fails, then the next load is cut") << QByteArray("fc") << QStringList{failed, cut};
    }

    void load_lateReports_waitWhileTheUserTypes()
    {
        QFETCH(QByteArray, loads);
        QFETCH(QStringList, shown);
        MainWindow window;
        window.show();
        QElapsedTimer sinceLastKey;
        sinceLastKey.start();
        QList<qint64> quietBeforeBox;
        ErrorBox::setRecorder([&](const QString &text) {
            m_boxes << text;
            quietBeforeBox << sinceLastKey.elapsed();
        });
        // A key in the view every 100 ms: the caret goes down a line.
        const auto typeFor = [&](const std::function<bool()> &going) {
            while (going()) {
                QTest::keyClick(window.view(), Qt::Key_Down);
                sinceLastKey.start();
                QTest::qWait(100);
                if (!m_boxes.isEmpty())
                    return false;
            }
            return true;
        };
        for (const char load : loads) {
            window.view()->load(lateReportingFile(load == 'f'), ReadingMode::PlainText,
                                u"словарь.txt"_qs);
            QElapsedTimer loading;
            loading.start();
            QVERIFY2(typeFor([&] { return window.view()->isLoading() && loading.elapsed() < 120000; }),
                     qPrintable(m_boxes.join(u'|')));
            QVERIFY(!window.view()->isLoading());
        }
        QElapsedTimer typing;
        typing.start();
        QVERIFY2(typeFor([&] { return typing.elapsed() < 2 * QuietMoment::quietMs; }),
                 qPrintable(m_boxes.join(u'|')));
        QTRY_COMPARE_WITH_TIMEOUT(m_boxes, shown, 10 * QuietMoment::quietMs);
        QVERIFY(quietBeforeBox.front() >= QuietMoment::quietMs);
    }

    void help_loadsHelpText()
    {
        writeFile(helpName, "help\r\ntext");
        MainWindow window;
        button(window, "helpButton")->click();
        QCOMPARE(viewText(window), QStringLiteral("help\ntext"));
        // With the file gone the second click must fail, which shows that the help is read at each
        // click; the text from the first click stays.
        QVERIFY(QFile::remove(helpName));
        button(window, "helpButton")->click();
        QCOMPARE(m_boxes, QStringList{"Cannot open file " + helpName + "."});
        QCOMPARE(viewText(window), QStringLiteral("help\ntext"));
    }

    void stayOnTop_keepsWhatTheWindowHolds()
    {
        MainWindow window;
        window.show();
        window.showMaximized();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.sectionChooser()->setEditText("typed");
        // Changing window flags in Qt hides the window, so it has to be shown again with its
        // maximized state, text and chooser content intact.
        button(window, "stayOnTopButton")->click();
        QVERIFY(window.windowFlags() & Qt::WindowStaysOnTopHint);
        QVERIFY(window.isVisible());
        QVERIFY(window.windowState() & Qt::WindowMaximized);
        QCOMPARE(viewText(window), QStringLiteral("start page\nsecond line\n"));
        QCOMPARE(window.sectionChooser()->currentText(), QStringLiteral("typed"));
        QCOMPARE(window.sectionChooser()->count(), 4);
        button(window, "stayOnTopButton")->click();
        QVERIFY(!(window.windowFlags() & Qt::WindowStaysOnTopHint));
        QVERIFY(window.isVisible());
    }

    // The frame the window manager really draws is centred (none here, so the
    // window itself); after that the window stays where it was put.
    void firstPosition_centresTheOuterFrame()
    {
        MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QRect desktop = window.screen()->geometry();
        const QRect frame = window.frameGeometry();
        QCOMPARE(frame.topLeft(), desktop.topLeft()
                                      + QPoint((desktop.width() - frame.width()) / 2,
                                               (desktop.height() - frame.height()) / 2));

        // A spot that is clearly not the centre: hiding and showing again must not centre the
        // window a second time.
        const QPoint moved = desktop.topLeft() + QPoint(5, 7);
        window.move(moved);
        window.hide();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.frameGeometry().topLeft(), moved);
    }

    void toolbar_tearOff_floatsAndClosingHidesIt()
    {
        MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Measured while the toolbar is docked, to compare once it has left its place.
        const int viewHeight = window.view()->height();

        // A press and release on the free right-hand end of the toolbar.
        const QPoint freeSpot(window.toolBar()->width() - 3, window.toolBar()->height() / 2);
        // The spot must hold no child widget, since a press on a button does not tear the toolbar
        // off.
        QVERIFY(window.toolBar()->childAt(freeSpot) == nullptr);
        QTest::mousePress(window.toolBar(), Qt::LeftButton, {}, freeSpot);
        QTest::mouseRelease(window.toolBar(), Qt::LeftButton, {}, freeSpot);

        QVERIFY(window.toolBar()->isFloating());
        QWidget *floating = window.toolBar()->floatWindow();
        QCOMPARE(floating->windowTitle(), QStringLiteral("Системная панель"));
        QVERIFY(floating->isVisible());
        // The toolbar now belongs to the floating window, so its widgets have changed their
        // top-level window. The view grows only after a new layout pass, hence the wait.
        QCOMPARE(window.toolBar()->window(), floating);
        QTRY_VERIFY(window.view()->height() > viewHeight);
        // The chooser keeps the window's design font while it floats.
        QCOMPARE(window.sectionChooser()->font(), window.font());
        QVERIFY(window.findChild<QFrame *>("bevel")->isVisible());

        // The buttons still work while it floats.
        writeFile(helpName, "help");
        button(window, "helpButton")->click();
        QCOMPARE(viewText(window), QStringLiteral("help"));

        // Closing the floating window hides the toolbar with it; it does not go back into the main
        // window.
        floating->close();
        QVERIFY(!floating->isVisible());
        QVERIFY(!window.toolBar()->isVisible());
        QVERIFY(window.isVisible());
    }

    // Narrower than its buttons, the floating toolbar offers the ones that no
    // longer fit behind its extension button, each with its picture and hint,
    // and choosing one there does what the button does.
    void toolbar_floatingNarrow_offersHiddenButtonsBehindTheExtension()
    {
        MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.toolBar()->tearOff(window.geometry().topLeft());
        QWidget *floating = window.toolBar()->floatWindow();
        floating->resize(300, floating->height());
        auto *extension = window.toolBar()->findChild<QToolButton *>("qt_toolbar_ext_button");
        QVERIFY(extension);
        QTRY_VERIFY(extension->isVisible());
        QTRY_VERIFY(!button(window, "helpButton")->isVisible());

        QMenu *hidden = extension->menu();
        QVERIFY(hidden);
        QAction *help = nullptr;
        for (QAction *action : hidden->actions()) {
            QVERIFY2(!action->text().isEmpty() && !action->icon().isNull(), qPrintable(action->objectName()));
            if (action->objectName() == u"helpAction")
                help = action;
        }
        QVERIFY(help);
        QCOMPARE(help->text(), QStringLiteral("Справка"));
        writeFile(helpName, "help");
        help->trigger();
        QCOMPARE(viewText(window), QStringLiteral("help"));
    }

    // The search through every section has a button after the eight of the
    // design: at the window's first width there is no room for it, and the
    // eight keep their places and the free end its width; wider, it follows
    // the last of them; floating, it is there.
    void toolbar_searchAllButton_onlyWhereThereIsRoom()
    {
        MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        TearOffToolBar *toolBar = window.toolBar();
        QToolButton *searchAll = button(window, "searchAllButton");
        QCOMPARE(searchAll->toolTip(), QStringLiteral("Поиск по всем словарям"));
        const QList<std::pair<const char *, int>> places = {
            {"findButton", 0}, {"aboutButton", 249}, {"helpButton", 272}, {"exitButton", 295},
            {"stayOnTopButton", 318}, {"fontButton", 341}, {"addDictionaryButton", 364}};
        const auto checkPlaces = [&] {
            for (const auto &[name, left] : places) {
                QToolButton *placed = button(window, name);
                QVERIFY2(placed->isVisible(), name);
                QCOMPARE(placed->x() - toolBar->layout()->contentsMargins().left(), left);
            }
        };
        QCOMPARE(window.width(), 400);
        QTRY_VERIFY(!searchAll->isVisible());
        checkPlaces();
        QVERIFY(toolBar->childAt(toolBar->width() - 8, toolBar->height() / 2) == nullptr);

        window.resize(window.width() + 40, window.height());
        QTRY_VERIFY(searchAll->isVisible());
        checkPlaces();
        QCOMPARE(searchAll->x(), button(window, "addDictionaryButton")->geometry().right() + 1);
        QVERIFY(toolBar->childAt(toolBar->width() - 3, toolBar->height() / 2) == nullptr);

        window.resize(400, window.height());
        QTRY_VERIFY(!searchAll->isVisible());
        toolBar->tearOff(window.geometry().topLeft());
        QTRY_VERIFY(searchAll->isVisible());
    }

    void toolbar_pressOnButton_doesNotTearOff()
    {
        MainWindow window;
        window.show();
        const QPoint onButton = button(window, "aboutButton")->geometry().center();
        // The press is sent to the toolbar itself, at the centre of a button, so the toolbar has
        // to notice what lies under the pointer.
        QTest::mousePress(window.toolBar(), Qt::LeftButton, {}, onButton);
        QTest::mouseRelease(window.toolBar(), Qt::LeftButton, {}, onButton);
        QVERIFY(!window.toolBar()->isFloating());
    }
};

TALVIR_TEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
