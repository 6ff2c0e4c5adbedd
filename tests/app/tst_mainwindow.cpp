/*
 * Runs the real main form against small files in a temporary folder and checks what it shows,
 * which error boxes it raises and what it writes on closing. Before each test a full set of
 * start-up files is written and a recorder collects error texts into a list, so a test damages one
 * file, builds the form and compares the list. The form works with relative names in the current
 * directory, so that directory has to be set before any file is written or any form is built.
 */
#include "errorbox.h"
#include "tearofftoolbar.h"
#include "textview.h"
#include "unit1.h"
#include "unit4.h"

#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QToolButton>
#include <QtTest>

#include <memory>

namespace {

// Windows-1251 bytes of the help file's name, "Риид ми.txt".
const QString helpName = QStringLiteral("Риид ми.txt");

// A failed QVERIFY2 here returns from this helper only: the test is marked as failed, but its next
// lines still run.
void writeFile(const QString &name, const QByteArray &bytes)
{
    QFile file(name);
    QVERIFY2(file.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(name));
    file.write(bytes);
}

// The marker text keeps a file that cannot be opened apart from an empty one in a comparison.
QByteArray readFile(const QString &name)
{
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Plain text from a QTextDocument separates lines with a single line feed, so expected texts use
// \n although the files hold CR LF.
QString viewText(const TForm1 &form)
{
    return form.memo1->document()->toPlainText();
}

} // namespace

class TestMainWindow : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_previousDir;
    QStringList m_boxes;

    // A working directory with every start-up file; tests remove or change some.
    void writeStartupFiles()
    {
        writeFile("font.dat", "Arial\r\n12\r\n");
        writeFile("zelmos.txt", "start page\r\nsecond line\r\n");
        writeFile("names.txt", "A\r\nB\r\n");
        writeFile("files.txt", "a.txt\r\nb.txt\r\n");
        writeFile("a.txt", "text of a");
        writeFile("b.txt", "text of b");
    }

private slots:
    // The folder becomes current before the files are written by relative name, and the recorder
    // is in place before the test can build a form.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_previousDir = QDir::currentPath();
        QDir::setCurrent(m_dir->path());
        m_boxes.clear();
        ErrorBox::setRecorder([this](const QString &text) { m_boxes << text; });
        writeStartupFiles();
    }

    // The recorder captures this object, so it is taken out first. The current directory moves
    // back before the temporary folder is deleted.
    void cleanup()
    {
        ErrorBox::setRecorder({});
        QDir::setCurrent(m_previousDir);
        m_dir.reset();
    }

    // The chooser holds two fixed entries, an empty one and a space, before the section names. Two
    // names give 4 entries; 2 means that no name was loaded.
    void startup_reportsFailuresInOrder_data()
    {
        QTest::addColumn<QStringList>("missing");
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("chooserEntries");

        QTest::newRow("all present") << QStringList{} << QStringList{}
                                     << "start page\nsecond line\n" << 4;
        // A failure ends the form's start-up: without font.dat neither the start page nor the
        // names are loaded, and only one box appears.
        QTest::newRow("font.dat missing")
            << QStringList{"font.dat"} << QStringList{"Cannot open file font.dat."} << "" << 2;
        QTest::newRow("start page missing")
            << QStringList{"zelmos.txt"} << QStringList{"Cannot open file zelmos.txt."} << "" << 2;
        // The test builds both the form and TDB, and two boxes with the same text are expected.
        // The start page is already shown by then, but no names reach the chooser.
        QTest::newRow("names.txt missing")
            << QStringList{"names.txt"}
            << QStringList{"Cannot open file names.txt.", "Cannot open file names.txt."}
            << "start page\nsecond line\n" << 2;
        // The names are in the chooser before files.txt is tried, so all 4 entries stay.
        QTest::newRow("files.txt missing")
            << QStringList{"files.txt"}
            << QStringList{"Cannot open file files.txt.", "Cannot open file files.txt."}
            << "start page\nsecond line\n" << 4;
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

        TForm1 form;
        // Built after the form, so boxes raised by this object come later in the list than those
        // raised by the form.
        TDB db(&form);
        QCOMPARE(m_boxes, boxes);
        QCOMPARE(viewText(form), shown);
        QCOMPARE(form.c1->count(), chooserEntries);
        QCOMPARE(form.c1->currentText(), QStringLiteral("Выбери раздел - Смайлики"));
        // The prompt is only text in the edit field, not an entry: no index is selected.
        QCOMPARE(form.c1->currentIndex(), -1);
        QCOMPARE(form.c1->itemText(0), QString());
        QCOMPARE(form.c1->itemText(1), QStringLiteral(" "));
    }

    void startup_badFontSize_keepsNameAndStops()
    {
        // The space after 12 makes the number invalid. The font name from the first line is
        // already applied and stays, while the steps after the size, the start page and the names,
        // do not happen.
        writeFile("font.dat", "Arial\r\n12 \r\n");
        TForm1 form;
        QCOMPARE(m_boxes, QStringList{"'12 ' is not a valid integer value."});
        QCOMPARE(form.memo1->viewFont().family(), QStringLiteral("Arial"));
        QCOMPARE(viewText(form), QString());
        QCOMPARE(form.c1->count(), 2);
    }

    void close_writesFontFile()
    {
        // Closing must keep lines after the first two, so the file comes back byte for byte.
        writeFile("font.dat", "Arial\r\n12\r\nextra\r\n");
        TForm1 form;
        form.show();
        QVERIFY(form.close());
        QCOMPARE(readFile("font.dat"), QByteArray("Arial\r\n12\r\nextra\r\n"));
    }

    void close_missingFontFile_repairsIt()
    {
        QFile::remove("font.dat");
        TForm1 form;
        QVERIFY(form.close());
        const QByteArray written = readFile("font.dat");
        // With no file to read, closing writes a default name and a size, each ended by CR LF,
        // which makes exactly two line breaks.
        QVERIFY2(written.startsWith("Lucida Console\r\n"), written.constData());
        QVERIFY(written.endsWith("\r\n"));
        QCOMPARE(written.count("\r\n"), 2);
    }

    void close_exitButton_writesFontFile()
    {
        QFile::remove("font.dat");
        TForm1 form;
        form.show();
        form.ToolButton3->click();
        QVERIFY(!form.isVisible());
        QVERIFY(QFile::exists("font.dat"));
    }

    void close_readOnlyFontFile_keepsWindowOpen()
    {
        QVERIFY(QFile::setPermissions("font.dat", QFileDevice::ReadOwner | QFileDevice::ReadUser));
        TForm1 form;
        form.show();
        // A font file that cannot be written makes the form refuse to close, so the window stays
        // visible and the user sees one box.
        QVERIFY(!form.close());
        QVERIFY(form.isVisible());
        QCOMPARE(m_boxes, QStringList{"Cannot create file font.dat."});
        QCOMPARE(viewText(form), QStringLiteral("start page\nsecond line\n"));
        QCOMPARE(readFile("font.dat"), QByteArray("Arial\r\n12\r\n"));
        // Gives write permission back before cleanup deletes the folder.
        QFile::setPermissions("font.dat", QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }

    void selection_isCopiedToClipboard()
    {
        TForm1 form;
        form.memo1->select(0, 5);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("start"));
        // The second argument is a length: from position 6, 11 characters are the 4 of "page", the
        // line break and the 6 of "second". The break must reach the clipboard as \n.
        form.memo1->select(6, 11);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("page\nsecond"));
    }

    void chooser_pickAndEdit_loadSections()
    {
        TForm1 form;
        form.show();
        form.c1->setCurrentIndex(3); // "B"
        // Setting the index from code does not emit activated, which Qt sends only for a user's
        // choice, so the test emits it itself. Entry 3 is the second section, because entries 0
        // and 1 are the fixed ones.
        emit form.c1->activated(3);
        QCOMPARE(viewText(form), QStringLiteral("text of b"));
        form.c1->setCurrentIndex(2);
        emit form.c1->activated(2);
        QCOMPARE(viewText(form), QStringLiteral("text of a"));

        // Typing: "B" loads b; "BX" matches nothing and keeps it.
        form.c1->lineEdit()->clear();
        form.c1->lineEdit()->setFocus();
        QTest::keyClicks(form.c1->lineEdit(), "B");
        QCOMPARE(viewText(form), QStringLiteral("text of b"));
        QTest::keyClicks(form.c1->lineEdit(), "X");
        QCOMPARE(viewText(form), QStringLiteral("text of b"));
        // Text that matches no section is not an error: it raises no box.
        QVERIFY(m_boxes.isEmpty());
    }

    void chooser_fewerNamesThanFiles_reportsPositionEveryChange()
    {
        // Three files stand against two names. The names have indexes 0 and 1, so the third file
        // asks for index 2, which the message reports; the chosen section is loaded all the same.
        writeFile("files.txt", "a.txt\r\nb.txt\r\nc.txt\r\n");
        TForm1 form;
        form.c1->setCurrentIndex(2);
        emit form.c1->activated(2);
        QCOMPARE(viewText(form), QStringLiteral("text of a"));
        QCOMPARE(m_boxes, QStringList{"List index out of bounds (2)"});
    }

    void chooser_missingSectionFile_reportsAndKeepsView()
    {
        QFile::remove("b.txt");
        TForm1 form;
        form.c1->setCurrentIndex(3);
        emit form.c1->activated(3);
        QCOMPARE(m_boxes, QStringList{"Cannot open file b.txt."});
        // A failed load must not clear the view: the page shown before stays.
        QCOMPARE(viewText(form), QStringLiteral("start page\nsecond line\n"));
    }

    void help_loadsHelpText()
    {
        writeFile(helpName, "help\r\ntext");
        TForm1 form;
        form.ToolButton1->click();
        QCOMPARE(viewText(form), QStringLiteral("help\ntext"));
        // The file is removed between two clicks to show that each click reads it anew, and that a
        // failed read reports the name and keeps the old text.
        QVERIFY(QFile::remove(helpName));
        form.ToolButton1->click();
        QCOMPARE(m_boxes, QStringList{"Cannot open file " + helpName + "."});
        QCOMPARE(viewText(form), QStringLiteral("help\ntext"));
    }

    void stayOnTop_keepsWhatTheWindowHolds()
    {
        TForm1 form;
        form.show();
        form.showMaximized();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.c1->setEditText("typed");
        // Qt hides a window when its flags change, so the form has to show itself again. The
        // checks below make sure that it also keeps its maximized state, page, typed text and
        // chooser entries.
        form.st1->click();
        QVERIFY(form.windowFlags() & Qt::WindowStaysOnTopHint);
        QVERIFY(form.isVisible());
        QVERIFY(form.windowState() & Qt::WindowMaximized);
        QCOMPARE(viewText(form), QStringLiteral("start page\nsecond line\n"));
        QCOMPARE(form.c1->currentText(), QStringLiteral("typed"));
        QCOMPARE(form.c1->count(), 4);
        form.st1->click();
        QVERIFY(!(form.windowFlags() & Qt::WindowStaysOnTopHint));
        QVERIFY(form.isVisible());
    }

    void toolbar_tearOff_floatsAndClosingHidesIt()
    {
        TForm1 form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        const int viewHeight = form.memo1->height();

        // A press and release on the free right-hand end of the toolbar.
        const QPoint freeSpot(form.ToolBar2->width() - 3, form.ToolBar2->height() / 2);
        // Makes sure that no button lies at this point; otherwise the press would not test the
        // free part of the toolbar.
        QVERIFY(form.ToolBar2->childAt(freeSpot) == nullptr);
        QTest::mousePress(form.ToolBar2, Qt::LeftButton, {}, freeSpot);
        QTest::mouseRelease(form.ToolBar2, Qt::LeftButton, {}, freeSpot);

        QVERIFY(form.ToolBar2->isFloating());
        QWidget *floating = form.ToolBar2->floatWindow();
        QCOMPARE(floating->windowTitle(), QStringLiteral("Системная панель"));
        QVERIFY(floating->isVisible());
        QCOMPARE(form.ToolBar2->window(), floating);
        // The layout gives the freed space to the view only when events are processed, so the
        // check is retried instead of made once.
        QTRY_VERIFY(form.memo1->height() > viewHeight);
        QVERIFY(form.Bevel1->isVisible());

        // The buttons still work while it floats.
        writeFile(helpName, "help");
        form.ToolButton1->click();
        QCOMPARE(viewText(form), QStringLiteral("help"));

        // Closing the floating window hides the toolbar with it and leaves the main form open.
        floating->close();
        QVERIFY(!floating->isVisible());
        QVERIFY(!form.ToolBar2->isVisible());
        QVERIFY(form.isVisible());
    }

    void toolbar_pressOnButton_doesNotTearOff()
    {
        TForm1 form;
        form.show();
        const QPoint onButton = form.about1->geometry().center();
        // The events go straight to the toolbar, not to the button, so the toolbar has to tell
        // from the position that a button is there.
        QTest::mousePress(form.ToolBar2, Qt::LeftButton, {}, onButton);
        QTest::mouseRelease(form.ToolBar2, Qt::LeftButton, {}, onButton);
        QVERIFY(!form.ToolBar2->isFloating());
    }
};

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
