/*
 * Drives an AddDictionaryDialog with simulated keys and clicks, then checks its widgets, the error
 * texts it reported, its in-memory catalogue and the bytes of names.txt and files.txt. Before a
 * test row runs, init() lays out a two-entry catalogue in a new working folder and starts
 * recording error boxes in m_boxes; cleanup() undoes both. The dialog loads when it is
 * constructed, so a test prepares its files before that point. "addButton" changes the dialog's
 * own lists, and the disk changes when "okButton" succeeds. Most slots come in pairs: the _data
 * function fills a table, and the slot of the same name fetches one row with QFETCH.
 */
#include "catalogue/catalogue.h"
#include "common/cp1251.h"
#include "common/failure.h"
#include "ui/adddictionarydialog.h"
#include "ui/errorbox.h"
#include "ui/filenameedit.h"
#include "ui/sectionchooser.h"
#include "support/workingfolder.h"
#include "support/testmain.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLockFile>
#include <QTimer>
#include <QGroupBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using Lines = QList<QByteArray>;

namespace {

const QByteArray &missing = missingFile; // a shorter name for the tables

// Looks a widget up by object name among all descendants, not just direct children. A missing part
// ends the run through qFatal(), so callers may use the result without a null check.
template<typename T = QWidget>
T *part(const AddDictionaryDialog &dialog, const char *name)
{
    // The class has to match as well as the name: a widget called "okButton" that is not a T
    // counts as not found.
    auto *found = dialog.findChild<T *>(name);
    if (!found)
        qFatal("no part %s", name);
    return found;
}

// The file edit is a compound widget. Keys and focus go to its inner lineEdit(), whose object name
// is "pathEdit", so the focus tables below use that name and not "fileEdit".
FileNameEdit *fileEdit(const AddDictionaryDialog &dialog) { return part<FileNameEdit>(dialog, "fileEdit"); }
QLineEdit *nameEdit(const AddDictionaryDialog &dialog) { return part<QLineEdit>(dialog, "nameEdit"); }
QPushButton *button(const AddDictionaryDialog &dialog, const char *name) { return part<QPushButton>(dialog, name); }

// Key presses carrying each character (keyClicks() takes Latin-1 only).
void typeText(QWidget *widget, const QString &text)
{
    // Goes by UTF-16 unit, so a character outside the basic plane would arrive as two key events.
    for (const QChar c : text) {
        // With Key_unknown the key code says nothing; the edit inserts the text that the event
        // carries.
        QTest::sendKeyEvent(QTest::Press, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

// Types a pair into the edits as a user would.
void type(const AddDictionaryDialog &dialog, const QString &path, const QString &name)
{
    // Clearing first makes a second call replace the earlier pair instead of adding to it. An
    // empty string sends no keys and leaves that edit empty.
    fileEdit(dialog)->clear();
    typeText(fileEdit(dialog)->lineEdit(), path);
    nameEdit(dialog)->clear();
    typeText(nameEdit(dialog), name);
}

void click(const AddDictionaryDialog &dialog, const char *name)
{
    QTest::mouseClick(button(dialog, name), Qt::LeftButton);
}

} // namespace

// Qt Test runs init() and cleanup() around each data row, not once per slot, so rows cannot see
// one another's files or messages.
class TestAddDictionaryDialog : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<WorkingFolder> m_folder;
    // Texts of the reported error boxes, oldest first. Comparing the whole list also proves that
    // no extra box appeared.
    QStringList m_boxes;

private slots:
    void init()
    {
        // The folder comes first because the files written below have relative names.
        m_folder = std::make_unique<WorkingFolder>();
        m_boxes.clear();
        ErrorBox::setRecorder([this](const QString &text) { m_boxes << text; });
        writeFile("names.txt", "A\r\nB\r\n");
        writeFile("files.txt", "a.txt\r\nb.txt\r\n");
    }

    void cleanup()
    {
        // The recorder captures this fixture, so it is taken out again before the fixture can go
        // away.
        ErrorBox::setRecorder({});
        m_folder.reset();
    }

    void creation_loadsItsOwnCopy_data()
    {
        QTest::addColumn<QStringList>("removed");
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<int>("names");
        QTest::addColumn<int>("files");
        QTest::newRow("both read") << QStringList{} << QStringList{} << 2 << 2;
        // Loading stops at the first failure: files.txt is still there with two lines, yet its
        // count is 0. The next row shows the reverse case, where names already read are kept.
        QTest::newRow("names.txt missing: files.txt is not read either")
            << QStringList{"names.txt"} << QStringList{"Cannot open file names.txt."} << 0 << 0;
        QTest::newRow("files.txt missing: the names stay")
            << QStringList{"files.txt"} << QStringList{"Cannot open file files.txt."} << 2 << 0;
    }

    void creation_loadsItsOwnCopy()
    {
        QFETCH(QStringList, removed);
        QFETCH(QStringList, boxes);
        QFETCH(int, names);
        QFETCH(int, files);
        for (const QString &name : removed)
            QVERIFY(QFile::remove(name));
        // Construction alone reads the files and reports the failure; the dialog is never shown
        // here.
        AddDictionaryDialog dialog;
        QCOMPARE(m_boxes, boxes);
        QCOMPARE(dialog.catalogue().names().count(), names);
        QCOMPARE(dialog.catalogue().files().count(), files);
        QVERIFY(!dialog.isVisible());
    }

    void layout_followsTheDesign_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("hint");
        // QWidget::geometry() is relative to the parent widget, so these rectangles need not share
        // one origin.
        QTest::addColumn<QRect>("geometry");
        QTest::newRow("group") << "dictionaryBox" << "Словарь" << "" << QRect(8, 8, 257, 113);
        QTest::newRow("file edit") << "fileEdit" << "" << "Файл" << QRect(8, 16, 233, 21);
        QTest::newRow("name edit") << "nameEdit" << "" << "Название" << QRect(8, 48, 233, 21);
        QTest::newRow("add") << "addButton" << "Добавить" << "" << QRect(24, 80, 75, 25);
        QTest::newRow("clear") << "clearButton" << "Очистить" << "" << QRect(152, 80, 75, 25);
        QTest::newRow("OK") << "okButton" << "OK" << "" << QRect(48, 128, 75, 25);
        QTest::newRow("cancel") << "cancelButton" << "Отмена" << "" << QRect(144, 128, 75, 25);
    }

    void layout_followsTheDesign()
    {
        QFETCH(QString, name);
        QFETCH(QString, text);
        QFETCH(QString, hint);
        QFETCH(QRect, geometry);
        AddDictionaryDialog dialog;
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Добавление словаря"));
        QCOMPARE(dialog.size(), QSize(275, 158));
        QCOMPARE(dialog.pos(), QPoint(202, 113));
        auto *widget = part(dialog, qPrintable(name));
        QCOMPARE(widget->geometry(), geometry);
        QCOMPARE(widget->toolTip(), hint);
        // The two casts pick the check that fits the part. For the edits both give null, so their
        // empty text column is not compared and only hint and geometry count.
        if (auto *box = qobject_cast<QGroupBox *>(widget))
            QCOMPARE(box->title(), text);
        if (auto *pushButton = qobject_cast<QPushButton *>(widget)) {
            QCOMPARE(pushButton->text(), text);
            // A default button would answer Enter pressed in an edit, which
            // keys_pressOnlyTheFocusedButton() rules out.
            QVERIFY(!pushButton->isDefault());
        }
    }

    void tab_visitsTheControlsInDesignOrder()
    {
        AddDictionaryDialog dialog;
        dialog.show();
        // Without an active window QApplication::focusWidget() can be null, and the key clicks
        // below need a receiver.
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        QCOMPARE(QApplication::focusWidget(), fileEdit(dialog)->lineEdit());
        QStringList visited;
        // Five presses reach the other five stops and the sixth must come back to "pathEdit",
        // which shows that the ring is closed and has no further stop.
        for (int i = 0; i < 6; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            visited << QApplication::focusWidget()->objectName();
        }
        QCOMPARE(visited, (QStringList{"nameEdit", "addButton", "clearButton", "okButton", "cancelButton",
                                       "pathEdit"}));
    }

    // Enter presses the focused button and nothing else; Esc does nothing.
    void keys_pressOnlyTheFocusedButton_data()
    {
        QTest::addColumn<QString>("focus");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("names");  // in the dialog's list afterwards
        QTest::addColumn<bool>("cleared"); // the edits were emptied
        QTest::addColumn<bool>("visible");
        QTest::addColumn<QByteArray>("namesOnDisk");
        // This is what "OK" writes here: the two loaded names with CR LF. The typed pair C is not
        // among them because it was never added.
        const QByteArray before = "A\r\nB\r\n";
        // Return and Enter on the keypad are different Qt keys, so the two edit rows cover one
        // each.
        QTest::newRow("Enter in the file edit") << "pathEdit" << int(Qt::Key_Return) << 2 << false << true << before;
        QTest::newRow("Enter in the name edit") << "nameEdit" << int(Qt::Key_Enter) << 2 << false << true << before;
        QTest::newRow("Enter on Добавить") << "addButton" << int(Qt::Key_Return) << 3 << true << true << before;
        QTest::newRow("Enter on Очистить") << "clearButton" << int(Qt::Key_Return) << 2 << true << true << before;
        QTest::newRow("Enter on OK") << "okButton" << int(Qt::Key_Return) << 2 << false << false << before;
        QTest::newRow("Enter on Отмена") << "cancelButton" << int(Qt::Key_Return) << 2 << false << false << before;
        QTest::newRow("Space on Добавить") << "addButton" << int(Qt::Key_Space) << 3 << true << true << before;
        QTest::newRow("Esc in the name edit") << "nameEdit" << int(Qt::Key_Escape) << 2 << false << true << before;
        QTest::newRow("Esc on Отмена") << "cancelButton" << int(Qt::Key_Escape) << 2 << false << true << before;
    }

    void keys_pressOnlyTheFocusedButton()
    {
        QFETCH(QString, focus);
        QFETCH(int, key);
        QFETCH(int, names);
        QFETCH(bool, cleared);
        QFETCH(bool, visible);
        QFETCH(QByteArray, namesOnDisk);
        // The different line ends make a rewrite visible. With nothing added, writing "A\r\nB\r\n"
        // over the same bytes would look like no write at all. The two lines still load as two
        // names.
        writeFile("names.txt", "A\nB"); // "OK" rewrites it with CR LF
        AddDictionaryDialog dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        type(dialog, "c.txt", "C");
        auto *target = part(dialog, qPrintable(focus));
        target->setFocus();
        // If the focus had not moved, the result of the key would say nothing about the focused
        // part.
        QCOMPARE(QApplication::focusWidget(), target);

        QTest::keyClick(target, Qt::Key(key));
        QCOMPARE(dialog.catalogue().names().count(), names);
        QCOMPARE(nameEdit(dialog)->text().isEmpty(), cleared);
        QCOMPARE(dialog.isVisible(), visible);
        // The namesOnDisk column applies to the "okButton" row alone. In the other rows the file
        // must still hold the bytes written above, even where a pair was added to the list.
        QCOMPARE(readFile("names.txt"), focus == "okButton" ? namesOnDisk : QByteArray("A\nB"));
        QCOMPARE(m_boxes, QStringList());
    }

    void ok_writesThePairsAdded_data()
    {
        QTest::addColumn<QStringList>("paths");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QByteArray>("namesAfter");
        QTest::addColumn<QByteArray>("filesAfter");
        QTest::newRow("one pair, last")
            << QStringList{"c.txt"} << QStringList{"C"}
            << QByteArray("A\r\nB\r\nC\r\n") << QByteArray("a.txt\r\nb.txt\r\nc.txt\r\n");
        QTest::newRow("nothing added: the lists as loaded")
            << QStringList{} << QStringList{} << QByteArray("A\r\nB\r\n") << QByteArray("a.txt\r\nb.txt\r\n");
        // An empty pair is not refused: it adds one empty line to each file, so the two files
        // still match line by line.
        QTest::newRow("an empty pair is appended")
            << QStringList{""} << QStringList{""}
            << QByteArray("A\r\nB\r\n\r\n") << QByteArray("a.txt\r\nb.txt\r\n\r\n");
        // The trailing space after "Англ" survives, and the second "A" becomes a new entry instead
        // of merging with the first. In the literals a \x escape runs on through any hex digits
        // after it; here a space or a dot ends it.
        QTest::newRow("Windows-1251, duplicates, spaces kept")
            << QStringList{"/d/Англ.rtf", "x.txt"} << QStringList{"Англ ", "A"}
            << QByteArray("A\r\nB\r\n\xc0\xed\xe3\xeb \r\nA\r\n")
            << QByteArray("a.txt\r\nb.txt\r\n/d/\xc0\xed\xe3\xeb.rtf\r\nx.txt\r\n");
    }

    void ok_writesThePairsAdded()
    {
        QFETCH(QStringList, paths);
        QFETCH(QStringList, names);
        QFETCH(QByteArray, namesAfter);
        QFETCH(QByteArray, filesAfter);
        AddDictionaryDialog dialog;
        dialog.show();
        // The two lists must have the same length, since names is indexed by the position in
        // paths.
        for (qsizetype i = 0; i < paths.size(); ++i) {
            type(dialog, paths.at(i), names.at(i));
            click(dialog, "addButton");
            // Adding empties both edits, ready for the next pair.
            QCOMPARE(fileEdit(dialog)->text(), QString());
            QCOMPARE(nameEdit(dialog)->text(), QString());
        }
        click(dialog, "okButton");
        QCOMPARE(m_boxes, QStringList());
        QVERIFY(!dialog.isVisible());
        QCOMPARE(readFile("names.txt"), namesAfter);
        QCOMPARE(readFile("files.txt"), filesAfter);
    }

    void closing_keepsPairsForTheNextOk_data()
    {
        QTest::addColumn<QString>("closedBy");
        QTest::newRow("Отмена") << "cancel";
        QTest::newRow("close box") << "close box";
    }

    void closing_keepsPairsForTheNextOk()
    {
        QFETCH(QString, closedBy);
        // QPointer turns null when its object is deleted, so the check after closing can tell a
        // hidden dialog from a destroyed one.
        QPointer<AddDictionaryDialog> dialog = new AddDictionaryDialog;
        dialog->show();
        type(*dialog, "c.txt", "C");
        click(*dialog, "addButton");
        type(*dialog, "left.txt", "Left"); // never added
        // Both ways of closing must have the same effect: the dialog is hidden, nothing is
        // written, and the added pair stays in memory.
        if (closedBy == "cancel")
            click(*dialog, "cancelButton");
        else
            dialog->close();
        QVERIFY(dialog);
        QVERIFY(!dialog->isVisible());
        QCOMPARE(readFile("names.txt"), QByteArray("A\r\nB\r\n"));

        dialog->show();
        // Text that was typed but not added survives the closing as well, though it never reaches
        // the lists.
        QCOMPARE(fileEdit(*dialog)->text(), QStringLiteral("left.txt"));
        QCOMPARE(nameEdit(*dialog)->text(), QStringLiteral("Left"));
        type(*dialog, "d.txt", "D");
        click(*dialog, "addButton");
        // Typed once more without adding, to show that "OK" neither writes nor clears what is
        // still in the edits.
        type(*dialog, "left.txt", "Left");
        click(*dialog, "okButton");
        // C was added before the dialog was closed and D after it was shown again; one "OK" writes
        // both, in the order they were added.
        QCOMPARE(readFile("names.txt"), QByteArray("A\r\nB\r\nC\r\nD\r\n"));
        QCOMPARE(readFile("files.txt"), QByteArray("a.txt\r\nb.txt\r\nc.txt\r\nd.txt\r\n"));
        QCOMPARE(nameEdit(*dialog)->text(), QStringLiteral("Left"));
        delete dialog;
    }

    void nameEdit_takesOneLineOfAtMost29Characters_data()
    {
        QTest::addColumn<bool>("pasted");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("kept");
        // 26 letters and 4 digits make 30 characters, so the limit of 29 drops the final "4". The
        // Cyrillic string also has 30 and loses its last letter, which shows that characters are
        // counted and not UTF-8 bytes.
        const QString thirty = QStringLiteral("abcdefghijklmnopqrstuvwxyz1234");
        const QString cyrillic = QStringLiteral("абвгдеёжзийклмнопрстуфхцчшщъыэ");
        QTest::newRow("typed 30") << false << thirty << thirty.left(29);
        QTest::newRow("typed 30 Cyrillic") << false << cyrillic << cyrillic.left(29);
        QTest::newRow("pasted 30") << true << thirty << thirty.left(29);
        QTest::newRow("pasted two lines") << true << "abc\ndef" << "abc";
        QTest::newRow("pasted CR LF") << true << "abc\r\ndef" << "abc";
        // Both rules at once: the text is cut at the line break, which leaves 30 characters, and
        // then at the limit, which leaves 29.
        QTest::newRow("pasted 30 before a break") << true << thirty + "\nx" << thirty.left(29);
    }

    void nameEdit_takesOneLineOfAtMost29Characters()
    {
        QFETCH(bool, pasted);
        QFETCH(QString, input);
        QFETCH(QString, kept);
        AddDictionaryDialog dialog;
        dialog.show();
        // Pasting hands over the whole text at once, line breaks included, while typing brings one
        // character at a time; the limit must hold for both.
        if (pasted) {
            QGuiApplication::clipboard()->setText(input);
            QTest::keyClick(nameEdit(dialog), Qt::Key_V, Qt::ControlModifier);
        } else {
            typeText(nameEdit(dialog), input);
        }
        QCOMPARE(nameEdit(dialog)->text(), kept);

        // The catalogue stays in step: one line per entry in both files.
        fileEdit(dialog)->setText("f.txt");
        click(dialog, "addButton");
        click(dialog, "okButton");
        // If "abc\ndef" were kept whole, names.txt would gain two lines against one in files.txt,
        // and later names would stand beside the wrong paths.
        QCOMPARE(readFile("names.txt"), "A\r\nB\r\n" + Cp1251::encodeLossy(kept) + "\r\n");
        QCOMPARE(readFile("files.txt"), QByteArray("a.txt\r\nb.txt\r\nf.txt\r\n"));
    }

    void add_appendsThePickedPathWithoutQuotes()
    {
        // The space in the folder name is what makes the file edit put quotes around the picked
        // path.
        QVERIFY(QDir().mkdir("my dicts"));
        writeFile("my dicts/big one.txt", "text");
        // As the system writes it (C:\work\my dicts\big one.txt on Windows).
        const QString picked = QDir::toNativeSeparators(QDir::current().absoluteFilePath("my dicts/big one.txt"));
        AddDictionaryDialog dialog;
        dialog.show();
        // Stands in for running the file dialog modally, which would block the test: it selects
        // the file, presses Enter in the dialog's own name field and hands back the result.
        fileEdit(dialog)->setDialogRunner([&](QFileDialog &fileDialog) {
            fileDialog.selectFile(picked);
            fileDialog.show();
            QTest::keyClick(fileDialog.findChild<QLineEdit *>("fileNameEdit"), Qt::Key_Return);
            return fileDialog.result();
        });
        // Alt+Down in the edit opens the file dialog, and so calls the runner set above.
        QTest::keyClick(fileEdit(dialog)->lineEdit(), Qt::Key_Down, Qt::AltModifier);
        // The edit's text carries the quotes, but the line stored in files.txt below must not.
        QCOMPARE(fileEdit(dialog)->text(), u'"' + picked + u'"');
        nameEdit(dialog)->setText("Big");
        click(dialog, "addButton");
        click(dialog, "okButton");
        QCOMPARE(readFile("files.txt"), "a.txt\r\nb.txt\r\n" + picked.toUtf8() + "\r\n");
    }

    void ok_readOnlyTarget_keepsFilesAndDialog_data()
    {
        QTest::addColumn<QString>("readOnly");
        QTest::newRow("names.txt") << "names.txt";
        // In this row names.txt could be written, yet it must stay as it was: the two files change
        // together or not at all.
        QTest::newRow("files.txt") << "files.txt";
    }

    void ok_readOnlyTarget_keepsFilesAndDialog()
    {
        QFETCH(QString, readOnly);
        AddDictionaryDialog dialog;
        dialog.show();
        type(dialog, "c.txt", "C");
        click(dialog, "addButton");
        type(dialog, "left.txt", "Left");
        // The file becomes read-only after the dialog has loaded it, so the failure belongs to
        // "OK" and not to construction. It stays readable for the comparisons below.
        QVERIFY(QFile::setPermissions(readOnly, QFileDevice::ReadOwner | QFileDevice::ReadUser));

        click(dialog, "okButton");
        // Restored before the comparisons, because a failed one leaves the function at once.
        QFile::setPermissions(readOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QCOMPARE(m_boxes, QStringList{"Cannot create file " + readOnly + '.'});
        QCOMPARE(readFile("names.txt"), QByteArray("A\r\nB\r\n"));
        QCOMPARE(readFile("files.txt"), QByteArray("a.txt\r\nb.txt\r\n"));
        // The failed attempt leaves no helper file behind in the folder.
        QCOMPARE(WorkingFolder::entries(), (QStringList{"files.txt", "names.txt"}));
        QVERIFY(dialog.isVisible());
        // The added pair stays in the list after the failure, so the second "OK" writes C without
        // adding it again, and writes it once.
        QCOMPARE(dialog.catalogue().names().items(), (Lines{"A", "B", "C"}));
        QCOMPARE(fileEdit(dialog)->text(), QStringLiteral("left.txt"));
        QCOMPARE(nameEdit(dialog)->text(), QStringLiteral("Left"));

        // Once the file may be written again, "OK" goes through.
        click(dialog, "okButton");
        QVERIFY(!dialog.isVisible());
        QCOMPARE(readFile("names.txt"), QByteArray("A\r\nB\r\nC\r\n"));
        QCOMPARE(readFile("files.txt"), QByteArray("a.txt\r\nb.txt\r\nc.txt\r\n"));
    }

    void ok_afterFailedStart_refusesWhileACatalogueFileIsThere_data()
    {
        QTest::addColumn<QByteArray>("namesBefore");
        QTest::addColumn<QByteArray>("filesBefore");
        QTest::addColumn<QString>("refusedFor"); // empty: written
        // Writing here would replace a files.txt whose lines the dialog never loaded, so "OK"
        // refuses. With neither file on disk there is nothing to lose, and the last row is
        // written.
        QTest::newRow("names.txt missing, files.txt there") << missing << QByteArray("a.txt\r\n") << "names.txt";
        QTest::newRow("files.txt missing, names read") << QByteArray("A\r\n") << missing << "files.txt";
        QTest::newRow("neither there: a new catalogue") << missing << missing << "";
    }

    void ok_afterFailedStart_refusesWhileACatalogueFileIsThere()
    {
        QFETCH(QByteArray, namesBefore);
        QFETCH(QByteArray, filesBefore);
        QFETCH(QString, refusedFor);
        // init() has already created both files, so they must go first for the rows that start
        // without one.
        QFile::remove("names.txt");
        QFile::remove("files.txt");
        writeFile("names.txt", namesBefore);
        writeFile("files.txt", filesBefore);
        AddDictionaryDialog dialog;
        // Dropped so that m_boxes holds just what "OK" reports.
        m_boxes.clear(); // the start-up message
        dialog.show();
        type(dialog, "n.txt", "N");
        click(dialog, "addButton");
        click(dialog, "okButton");

        if (refusedFor.isEmpty()) {
            QCOMPARE(m_boxes, QStringList());
            QVERIFY(!dialog.isVisible());
            QCOMPARE(readFile("names.txt"), QByteArray("N\r\n"));
            QCOMPARE(readFile("files.txt"), QByteArray("n.txt\r\n"));
        } else {
            QCOMPARE(m_boxes, QStringList{errorBoxText(Messages::catalogueFileMissing(refusedFor))});
            QVERIFY(dialog.isVisible());
            // For an absent file both sides are the missing marker, so this also proves that the
            // refused "OK" did not create it.
            QCOMPARE(readFile("names.txt"), namesBefore);
            QCOMPARE(readFile("files.txt"), filesBefore);
            // "Отмена" still closes it.
            click(dialog, "cancelButton");
            QVERIFY(!dialog.isVisible());
        }
    }

    // A path that Windows-1251 cannot hold would be stored with "?" and the
    // section would never open: "Добавить" refuses it, and both edits keep
    // their text so the user can correct it.
    void add_pathOutsideWindows1251_isRefusedAndKept_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("CJK folder") << QStringLiteral("/d/\u65e5\u672c/a.txt");
        QTest::newRow("Latin with a diacritic outside 1251") << QStringLiteral("/d/\u0107.txt");
        QTest::newRow("emoji (a surrogate pair)") << QStringLiteral("/d/\U0001F600.rtf");
    }

    void add_pathOutsideWindows1251_isRefusedAndKept()
    {
        QFETCH(QString, path);
        AddDictionaryDialog dialog;
        dialog.show();
        type(dialog, QString(), QStringLiteral("Словарь"));
        fileEdit(dialog)->lineEdit()->setText(path); // as a pick in the file dialog leaves it
        click(dialog, "addButton");

        QCOMPARE(m_boxes, QStringList{errorBoxText(Messages::pathNotInWindows1251(path))});
        QCOMPARE(fileEdit(dialog)->path(), path);
        QCOMPARE(nameEdit(dialog)->text(), QStringLiteral("Словарь"));
        // Neither list has grown: a name appended before its path was refused would leave the
        // lists out of step.
        QCOMPARE(dialog.catalogue().names().items(), (Lines{"A", "B"}));
        QCOMPARE(dialog.catalogue().files().items(), (Lines{"a.txt", "b.txt"}));

        // A Cyrillic path is Windows-1251 and goes in.
        m_boxes.clear();
        type(dialog, QStringLiteral("/d/словарь.txt"), QStringLiteral("Словарь"));
        click(dialog, "addButton");
        QCOMPARE(m_boxes, QStringList());
        QCOMPARE(dialog.catalogue().files().items().last(), QByteArray("/d/\xf1\xeb\xee\xe2\xe0\xf0\xfc.txt"));
    }

    // Start-up reads the catalogue once: the dialog built from that reading
    // holds the same pairs and shows the same failure as one that reads.
    void creation_fromStartReading_keepsItsOwnCopy()
    {
        const Catalogue atStart = Catalogue::readAtStart();
        // With names.txt gone, a dialog that read the disk again would report an error and hold no
        // names; the checks below would catch both.
        QFile::remove("names.txt"); // read already: the dialog does not read again
        AddDictionaryDialog dialog(atStart);
        QCOMPARE(m_boxes, QStringList());
        QCOMPARE(dialog.catalogue().names().items(), (Lines{"A", "B"}));
        QCOMPARE(dialog.catalogue().files().items(), (Lines{"a.txt", "b.txt"}));

        writeFile("names.txt", "A\r\nB\r\n");
        QFile::remove("files.txt");
        const Catalogue withoutFiles = Catalogue::readAtStart();
        AddDictionaryDialog second(withoutFiles);
        // The failure is kept with the reading and comes up once in all, not once for the reading
        // and again for the dialog.
        QCOMPARE(m_boxes, QStringList{"Cannot open file files.txt."});
        QCOMPARE(second.catalogue().names().items(), (Lines{"A", "B"}));
        QCOMPARE(second.catalogue().files().count(), 0);
    }

    // The chooser and the dialog keep copies of one reading: the lines that
    // the chooser's list made are the dialog's too, the pairs the dialog adds
    // are its own, and "OK" writes the bytes a dialog that read alone writes.
    void ok_afterTheChooserShowedTheSameReading_writesTheSameBytes()
    {
        const Catalogue atStart = Catalogue::readAtStart();
        SectionChooser chooser;
        chooser.setNames(atStart.names());
        // Two names give four rows in the chooser: the second name, "B", is at index 3, so names
        // start at index 2.
        QCOMPARE(chooser.itemText(3), QStringLiteral("B"));
        AddDictionaryDialog dialog(atStart);
        dialog.show();
        type(dialog, "c.txt", "C");
        click(dialog, "addButton");
        // The pair just added went into the dialog's copy; the chooser still has its four rows.
        QCOMPARE(chooser.count(), 4);
        click(dialog, "okButton");
        QCOMPARE(m_boxes, QStringList());
        QCOMPARE(readFile("names.txt"), QByteArray("A\r\nB\r\nC\r\n"));
        QCOMPARE(readFile("files.txt"), QByteArray("a.txt\r\nb.txt\r\nc.txt\r\n"));
        // The reading itself is unchanged too, although the dialog built from it has added a pair
        // and written it.
        QCOMPARE(atStart.names().items(), (Lines{"A", "B"}));
        QCOMPARE(chooser.itemText(3), QStringLiteral("B"));
    }
    // Another copy of the program is writing the catalogue: "OK" returns at
    // once and tries again from the event loop, the dialog answering all the
    // while, until the lock is free (the pairs written, the dialog closed) or
    // the wait is over (the busy message, nothing written, the dialog open);
    // "Отмена" meanwhile writes nothing.
    void ok_whileAnotherCopyWrites_waitsWithTheDialogAnswering_data()
    {
        QTest::addColumn<int>("heldFor"); // milliseconds; -1: past the wait
        QTest::addColumn<bool>("cancelled");
        QTest::newRow("lock freed soon: written") << 300 << false;
        QTest::newRow("lock held past the wait: busy") << -1 << false;
        QTest::newRow("cancelled while waiting") << 300 << true;
    }

    void ok_whileAnotherCopyWrites_waitsWithTheDialogAnswering()
    {
        QFETCH(int, heldFor);
        QFETCH(bool, cancelled);
        AddDictionaryDialog dialog;
        dialog.show();
        type(dialog, "c.txt", "C");
        click(dialog, "addButton");
        // QLockFile also keeps out a second lock object in the same process, so this one can play
        // the other program. Destroying it frees the lock.
        auto other = std::make_unique<QLockFile>(QStringLiteral("catalogue.lock"));
        QVERIFY(other->tryLock(0));

        // The click returns while the lock is still held, which a blocking wait inside "OK" would
        // not allow.
        click(dialog, "okButton");
        QVERIFY(dialog.waitingForLock());
        QVERIFY(dialog.isVisible());
        // The event loop runs while "OK" waits: a timer set now fires long
        // before the lock is free.
        bool answered = false;
        QTimer::singleShot(0, &dialog, [&] { answered = true; });
        // 200 ms is less than the shortest hold of 300 ms, and that timer has not been started
        // yet, so the answer cannot be due to a freed lock.
        QTRY_VERIFY_WITH_TIMEOUT(answered, 200);
        QVERIFY(dialog.waitingForLock());
        if (cancelled)
            click(dialog, "cancelButton");
        // The lambda refers to the local lock pointer, so the test has to stay in this function
        // until the timer has fired. In the row with -1 no timer is set and the lock is held past
        // the wait.
        if (heldFor >= 0)
            QTimer::singleShot(heldFor, [&] { other.reset(); });

        // Twice the dialog's own wait leaves room for the slowest outcome, where it gives up after
        // lockWait. A cancel ends the waiting sooner.
        QTRY_VERIFY_WITH_TIMEOUT(!dialog.waitingForLock(), 2 * AddDictionaryDialog::lockWait);
        if (heldFor >= 0 && !cancelled) {
            QCOMPARE(m_boxes, QStringList());
            QVERIFY(!dialog.isVisible());
            QCOMPARE(readFile("names.txt"), QByteArray("A\r\nB\r\nC\r\n"));
            QCOMPARE(readFile("files.txt"), QByteArray("a.txt\r\nb.txt\r\nc.txt\r\n"));
            return;
        }
        if (cancelled) {
            // Freed after the cancel: still nothing is written.
            QTRY_VERIFY(!other);
            // Several retry intervals with the lock free: a retry that outlived the cancel would
            // write the files in this time and fail the checks below.
            QTest::qWait(4 * AddDictionaryDialog::lockRetry);
        }
        // Frees the lock in the row that held it past the wait; after a cancel the timer has
        // already done so.
        other.reset();
        QCOMPARE(m_boxes, cancelled ? QStringList() : QStringList{errorBoxText(Messages::catalogueBusy())});
        QCOMPARE(dialog.isVisible(), !cancelled);
        QCOMPARE(readFile("names.txt"), QByteArray("A\r\nB\r\n"));
        QCOMPARE(readFile("files.txt"), QByteArray("a.txt\r\nb.txt\r\n"));
        // Whether cancelled or refused as busy, the added pair stays in memory although nothing
        // reached the disk.
        QCOMPARE(dialog.catalogue().names().items(), (Lines{"A", "B", "C"}));
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so the moc output is included at the end,
// where the class is already complete.
TALVIR_TEST_MAIN(TestAddDictionaryDialog)
#include "tst_adddictionarydialog.moc"
