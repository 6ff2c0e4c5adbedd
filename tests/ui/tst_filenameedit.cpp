/*
 * Tests FileNameEdit from outside: text is set, pasted or typed, and the checks read text() and
 * path(), which differ when the text is quoted. For browsing, each test installs a runner with
 * setDialogRunner; browse() hands it the prepared QFileDialog, the runner inspects or operates
 * that dialog, and the int it returns stands for the user's answer. One temporary folder tree is
 * built before the first test and shared by them all, and the working directory is set again
 * before each run because some expected folders depend on it.
 */
#include "ui/filenameedit.h"
#include "support/testmain.h"

#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QListView>
#include <QStyleOptionViewItem>
#include <QScreen>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeView>
#include <QtTest>

#include <optional>

namespace {

// An existing file would be emptied, since WriteOnly truncates. A failed QVERIFY2 leaves only this
// helper: the test is marked as failed, but the caller carries on with its next line.
void touch(const QString &path)
{
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
}

// The dialog's own name box, where the user types or sees the file name.
QLineEdit *nameBox(QFileDialog &dialog)
{
    // The lookup goes by object name inside Qt's widget dialog, so it gives null for a dialog that
    // has no such widgets. The dialog keeps ownership of the box.
    return dialog.findChild<QLineEdit *>("fileNameEdit");
}

// The width the widest entry of a column of a view asks for (its header's too).
int widestItem(QTreeView *view, int column)
{
    // The option carries the view's font and style, which the delegate needs to measure text as
    // the view would draw it.
    QStyleOptionViewItem option;
    option.initFrom(view);
    option.widget = view;
    int widest = view->header()->sectionSizeHint(column);
    // Rows are counted under the view's root index, the folder on display, and not from the top of
    // the file system model.
    const QModelIndex root = view->rootIndex();
    for (int row = 0; row < view->model()->rowCount(root); ++row)
        widest = std::max(widest, view->itemDelegate()->sizeHint(option, view->model()->index(row, column, root)).width());
    return widest;
}

// What a user sees in the file dialog once it is shown.
struct DialogView
{
    QString title;
    QStringList filters;
    QStringList listed;
    QString folder;
    QString nameBoxText;
    // Starts at a mode no test expects, so a comparison with AnyFile fails if look() never filled
    // the view in.
    QFileDialog::FileMode fileMode = QFileDialog::ExistingFiles;
};

// Shows the dialog, waits until it lists at least expectedEntries files and then copies everything
// out, so that the checks can run after the dialog has closed. With 0 the condition holds at once
// and there is no wait for entries.
DialogView look(QFileDialog &dialog, qsizetype expectedEntries)
{
    DialogView view;
    dialog.show();
    auto *list = dialog.findChild<QListView *>("listView");
    // Read afresh on each call, because the file system model fills itself in the background while
    // the event loop runs.
    const auto listed = [&] {
        QStringList names;
        for (int row = 0; row < list->model()->rowCount(list->rootIndex()); ++row)
            names << list->model()->index(row, 0, list->rootIndex()).data().toString();
        return names;
    };
    // A timeout only warns. The snapshot is still taken, so the caller's own comparison fails and
    // shows which entries were there.
    if (!QTest::qWaitFor([&] { return listed().size() >= expectedEntries; }))
        qWarning("the file dialog listed %lld entries", qlonglong(listed().size()));
    view.title = dialog.windowTitle();
    auto *filterBox = dialog.findChild<QComboBox *>("fileTypeCombo");
    for (int i = 0; i < filterBox->count(); ++i)
        view.filters << filterBox->itemText(i);
    view.listed = listed();
    // Sorted so that the expected lists need not follow the order in which the view happens to
    // show the files.
    view.listed.sort();
    view.folder = dialog.directory().absolutePath();
    view.nameBoxText = nameBox(dialog)->text();
    view.fileMode = dialog.fileMode();
    return view;
}

// Types name into the dialog's name box and confirms it, as a user would.
int confirm(QFileDialog &dialog, const QString &name)
{
    // show() does not block, and the key click is delivered before keyClick returns, so result()
    // already holds the outcome: Accepted if Return closed the dialog with a file, otherwise 0,
    // which is Rejected.
    dialog.show();
    nameBox(dialog)->setText(name);
    QTest::keyClick(nameBox(dialog), Qt::Key_Return);
    return dialog.result();
}

} // namespace

class TestFileNameEdit : public QObject
{
    Q_OBJECT

private:
    // Lives as long as the test object and deletes the whole tree when destroyed.
    QTemporaryDir m_dir;
    // The directory the process started in. It is put back at the end, so that the process no
    // longer stands inside the tree when that is removed.
    QString m_previousDir;

    // Only joins the names; nothing has to exist there. The result has forward slashes, so
    // comparisons with text the edit filled in itself go through toNativeSeparators.
    QString at(const QString &name) const { return m_dir.filePath(name); }

private slots:
    void initTestCase()
    {
        // dicts/: a.txt, "b c.rtf", noext; other/x.txt; work/ is the working directory.
        QVERIFY(QDir(m_dir.path()).mkpath("dicts"));
        QVERIFY(QDir(m_dir.path()).mkpath("other"));
        QVERIFY(QDir(m_dir.path()).mkpath("work"));
        touch(at("dicts/a.txt"));
        touch(at("dicts/b c.rtf"));
        touch(at("dicts/noext"));
        touch(at("other/x.txt"));
        // Must be read here: initTestCase runs once before the first init(), which changes the
        // directory.
        m_previousDir = QDir::currentPath();
    }

    // Runs before every data row. The row with no previous pick and the row with a relative path
    // both take "work" as their starting point.
    void init() { QDir::setCurrent(at("work")); }
    void cleanupTestCase() { QDir::setCurrent(m_previousDir); }

    // The rows pin down the rule: a quote is dropped only when a second one stands at the other
    // end, and only one pair goes. A single quote character is both first and last, yet it stays,
    // so the text has to be at least two characters long.
    void path_dropsSurroundingQuotes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("path");
        QTest::newRow("plain") << "/d/a.txt" << "/d/a.txt";
        QTest::newRow("quoted") << "\"/d/a b.txt\"" << "/d/a b.txt";
        QTest::newRow("opening quote only") << "\"/d/a b.txt" << "\"/d/a b.txt";
        QTest::newRow("closing quote only") << "/d/a b.txt\"" << "/d/a b.txt\"";
        QTest::newRow("two quotes") << "\"\"" << "";
        QTest::newRow("one quote") << "\"" << "\"";
        QTest::newRow("quote inside kept") << "\"a\"b\"" << "a\"b";
    }

    void path_dropsSurroundingQuotes()
    {
        QFETCH(QString, text);
        QFETCH(QString, path);
        FileNameEdit edit;
        edit.setText(text);
        QCOMPARE(edit.path(), path);
    }

    // Each row pastes at a cursor position into existing text. What follows the first break in the
    // pasted text is lost, while the edit's own text on both sides of the cursor is kept.
    void paste_stopsAtTheFirstLineBreak_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<int>("cursor");
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("after");
        QTest::newRow("LF") << "" << 0 << "abc\ndef" << "abc";
        QTest::newRow("CR LF") << "" << 0 << "abc\r\ndef\r\n" << "abc";
        QTest::newRow("lone CR") << "" << 0 << "abc\rdef" << "abc";
        QTest::newRow("paragraph separator") << "" << 0 << u"abc\u2029def"_qs << "abc";
        // The cursor stands between "xy" and "z", so "abc" goes in there and gives "xyabcz"; "def"
        // is dropped but "z" is not.
        QTest::newRow("inside text, the rest stays") << "xyz" << 2 << "abc\ndef" << "xyabcz";
        QTest::newRow("break first adds nothing") << "xyz" << 3 << "\nabc" << "xyz";
        QTest::newRow("no break") << "xy" << 2 << "a b" << "xya b";
    }

    void paste_stopsAtTheFirstLineBreak()
    {
        QFETCH(QString, before);
        QFETCH(int, cursor);
        QFETCH(QString, pasted);
        QFETCH(QString, after);
        FileNameEdit edit;
        edit.setText(before);
        // Set after the text, because setText moves the cursor to the end.
        edit.lineEdit()->setCursorPosition(cursor);
        QGuiApplication::clipboard()->setText(pasted);
        // Goes through the real shortcut and clipboard, so the line edit's own paste handling is
        // covered and not just a function call.
        QTest::keyClick(edit.lineEdit(), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(edit.text(), after);
        // Return must not bring back the dropped part or change the text in any other way.
        QTest::keyClick(edit.lineEdit(), Qt::Key_Return);
        QCOMPARE(edit.text(), after);
    }

    void browse_showsEveryFileUnderOneFilter()
    {
        FileNameEdit edit;
        edit.setText(at("dicts/a.txt"));
        DialogView view;
        edit.setDialogRunner([&](QFileDialog &dialog) {
            // Waits for all three files in dicts/. "noext" is the telling one: a filter that
            // demanded a dot in the name would leave it out.
            view = look(dialog, 3);
            return int(QDialog::Rejected);
        });
        // The runner is called within click(), so view is filled by the time the checks below read
        // it.
        edit.findChild<QToolButton *>("browseButton")->click();

        QCOMPARE(view.title, QStringLiteral("Список"));
        QCOMPARE(view.filters, QStringList{QStringLiteral("Все файлы (*.*)")});
        QCOMPARE(view.listed, (QStringList{"a.txt", "b c.rtf", "noext"}));
        QCOMPARE(view.fileMode, QFileDialog::AnyFile); // one file, which need not exist
    }

    // Windows gets the system's own open-file dialog, titled and filtered
    // alike (its *.* matches every file); every other platform Qt's own,
    // which shows the same text over the pattern that matches every file.
    void browse_systemDialogOrQtsOwn_data()
    {
        QTest::addColumn<FileNameEdit::DialogKind>("kind");
        QTest::addColumn<bool>("qtsOwn");
        QTest::addColumn<QStringList>("filters");
        QTest::newRow("the system's") << FileNameEdit::DialogKind::System << false
                                      << QStringList{u"Все файлы (*.*)"_qs};
        // This row also expects the filter details to be hidden. The dialog then leaves off the
        // last bracket, so "Все файлы (*.*) (*)" reads "Все файлы (*.*)" while the pattern in
        // force is "*".
        QTest::newRow("Qt's own") << FileNameEdit::DialogKind::Own << true
                                  << QStringList{u"Все файлы (*.*) (*)"_qs};
    }

    void browse_systemDialogOrQtsOwn()
    {
        QFETCH(FileNameEdit::DialogKind, kind);
        QFETCH(bool, qtsOwn);
        QFETCH(QStringList, filters);
        FileNameEdit edit;
        edit.setDialogKind(kind);
        edit.setText(at("dicts/a.txt"));
        // The defaults for the file and accept modes differ from the expected values, so a setting
        // that was not copied shows up as a failure. The runner fills this in by position, so its
        // list must keep the order of these fields.
        struct Prepared
        {
            QString title;
            bool native = false, detailsHidden = false;
            QStringList filters;
            QFileDialog::FileMode fileMode = QFileDialog::ExistingFiles;
            QFileDialog::AcceptMode acceptMode = QFileDialog::AcceptSave;
            QString folder;
        };
        // Stays empty if browse() never calls the runner, which the QVERIFY after the call reports
        // before anything is dereferenced.
        std::optional<Prepared> prepared;
        // Reads the settings without showing the dialog, so the system's kind can be checked
        // without its native window opening.
        edit.setDialogRunner([&](QFileDialog &dialog) {
            prepared = Prepared{dialog.windowTitle(), !dialog.testOption(QFileDialog::DontUseNativeDialog),
                                dialog.testOption(QFileDialog::HideNameFilterDetails), dialog.nameFilters(),
                                dialog.fileMode(), dialog.acceptMode(), dialog.directory().absolutePath()};
            return int(QDialog::Rejected);
        });
        edit.browse();
        QVERIFY(prepared);
        QCOMPARE(prepared->title, u"Список"_qs);
        QCOMPARE(prepared->native, !qtsOwn);
        QCOMPARE(prepared->detailsHidden, qtsOwn);
        QCOMPARE(prepared->filters, filters);
        QCOMPARE(prepared->fileMode, QFileDialog::AnyFile); // one file, which need not exist
        QCOMPARE(prepared->acceptMode, QFileDialog::AcceptOpen);
        QCOMPARE(prepared->folder, at("dicts"));
        // A rejected dialog must leave the text alone, even though it was opened at that very
        // path.
        QCOMPARE(edit.text(), at("dicts/a.txt"));
    }

    // The dialog opens over the window of the edit, not in the screen's
    // corner, and shows every column of its detail view whole: the size, the
    // type and the date of the files it lists.
    void browse_opensOverItsWindowWithEveryColumnWhole()
    {
        QWidget window;
        window.resize(275, 158);
        // 137 and 79 are half of 275 and 158, rounded down, which puts the window in the middle of
        // the screen. A dialog left in the corner would then be far off.
        window.move(window.screen()->geometry().center() - QPoint(137, 79));
        auto *edit = new FileNameEdit(&window);
        edit->setGeometry(8, 16, 233, 21);
        edit->setText(at("dicts/a.txt"));
        window.show();
        // Frame positions are compared later, so the window has to be on the screen first.
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        QPoint dialogCentre;
        QList<std::pair<int, int>> columnEnds; // the column's right edge, the view's width
        QList<std::pair<int, int>> columnWidths; // the column's width, its widest entry
        edit->setDialogRunner([&](QFileDialog &dialog) {
            // The three files have to be listed first; otherwise the widths would be measured
            // against an empty view.
            look(dialog, 3);
            dialogCentre = dialog.frameGeometry().center();
            auto *details = dialog.findChild<QTreeView *>("treeView");
            QHeaderView *header = details->header();
            // Starts at 1 to skip the name column; only the columns after it are checked for being
            // shown whole.
            for (int column = 1; column < header->count(); ++column) {
                if (header->isSectionHidden(column))
                    continue;
                // The position is counted from the viewport's left edge. A column at 300 that is
                // 80 wide ends at 380 and is whole in a view of 380 or more.
                columnEnds.append({header->sectionViewportPosition(column) + header->sectionSize(column),
                                   details->viewport()->width()});
                columnWidths.append({header->sectionSize(column), widestItem(details, column)});
            }
            return int(QDialog::Rejected);
        });
        edit->browse();

        const QPoint windowCentre = window.frameGeometry().center();
        // QRect::center() rounds to whole pixels, so each axis may be one pixel off, which makes 2
        // in Manhattan length.
        QVERIFY2((dialogCentre - windowCentre).manhattanLength() <= 2,
                 qPrintable(QStringLiteral("centre %1,%2, window's %3,%4")
                                .arg(dialogCentre.x()).arg(dialogCentre.y())
                                .arg(windowCentre.x()).arg(windowCentre.y())));
        // Makes sure the two loops have something to check; with empty lists they would pass
        // without testing anything.
        QCOMPARE(columnEnds.size(), 3);
        for (const auto &[end, viewWidth] : columnEnds)
            QVERIFY2(end <= viewWidth, qPrintable(QStringLiteral("%1 > %2").arg(end).arg(viewWidth)));
        for (const auto &[width, widest] : columnWidths)
            QVERIFY2(width >= widest, qPrintable(QStringLiteral("%1 < %2").arg(width).arg(widest)));
    }

    void browse_startsAtThePathOrThePreviousPick_data()
    {
        QTest::addColumn<QString>("previousPick"); // in the folder of the temporary tree; empty: none
        QTest::addColumn<QString>("text");         // the edit's text; {dir} is the temporary tree
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("nameBoxText");

        QTest::newRow("empty, no pick yet: the working directory") << "" << "" << "work" << "";
        QTest::newRow("empty: the folder of the previous pick") << "other/x.txt" << "" << "other" << "";
        QTest::newRow("a path: its folder and its name")
            << "other/x.txt" << "{dir}/dicts/a.txt" << "dicts" << "a.txt";
        QTest::newRow("a quoted path with a space")
            << "" << "\"{dir}/dicts/b c.rtf\"" << "dicts" << "b c.rtf";
        QTest::newRow("a file that is not there, in a folder that is")
            << "" << "{dir}/dicts/new.txt" << "dicts" << "new.txt";
        // init() has made "work" the current directory, so "../dicts/a.txt" leads from there to
        // dicts/a.txt.
        QTest::newRow("a relative path: against the working directory")
            << "" << "../dicts/a.txt" << "dicts" << "a.txt";
        // With no folder to open, the dialog falls back to "other", and the whole path stays in
        // the name box instead of just "a.txt".
        QTest::newRow("a folder that is not there: the previous pick, the path kept")
            << "other/x.txt" << "{dir}/gone/a.txt" << "other" << "{dir}/gone/a.txt";
    }

    void browse_startsAtThePathOrThePreviousPick()
    {
        QFETCH(QString, previousPick);
        QFETCH(QString, text);
        QFETCH(QString, folder);
        QFETCH(QString, nameBoxText);
        FileNameEdit edit;
        // A first round with an accepted dialog creates the previous pick. The comparison at its
        // end stops the row early if the pick did not go through.
        if (!previousPick.isEmpty()) {
            edit.setDialogRunner([&](QFileDialog &dialog) { return confirm(dialog, at(previousPick)); });
            edit.browse();
            QCOMPARE(edit.path(), QDir::toNativeSeparators(at(previousPick)));
        }
        // Overwrites the text the pick left behind. In the rows with empty text the remembered
        // folder is then all that can lead the dialog to "other".
        edit.setText(QString(text).replace("{dir}", m_dir.path()));
        DialogView view;
        edit.setDialogRunner([&](QFileDialog &dialog) {
            // Asks for no entries because "work" is empty, and waiting for a file there would run
            // into the timeout.
            view = look(dialog, 0);
            return int(QDialog::Rejected);
        });
        edit.browse();
        QCOMPARE(view.folder, at(folder));
        QCOMPARE(view.nameBoxText, QString(nameBoxText).replace("{dir}", m_dir.path()));
    }

    void browse_confirmedPathFillsTheEdit_data()
    {
        QTest::addColumn<QString>("typed"); // in the dialog's name box; empty: cancelled
        QTest::addColumn<QString>("shown"); // {dir} is the temporary tree
        QTest::addColumn<QString>("path");
        QTest::newRow("a plain path") << "a.txt" << "{dir}/dicts/a.txt" << "{dir}/dicts/a.txt";
        QTest::newRow("no extension") << "noext" << "{dir}/dicts/noext" << "{dir}/dicts/noext";
        QTest::newRow("a space: between quotes")
            << "b c.rtf" << "\"{dir}/dicts/b c.rtf\"" << "{dir}/dicts/b c.rtf";
        QTest::newRow("a file that is not there")
            << "new one.txt" << "\"{dir}/dicts/new one.txt\"" << "{dir}/dicts/new one.txt";
        // The text contains a space but comes back without quotes: cancelling must not rewrite it
        // in any way.
        QTest::newRow("cancelled: the text stays") << "" << "previous text" << "previous text";
    }

    void browse_confirmedPathFillsTheEdit()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(QString, path);
        FileNameEdit edit;
        // Ends in a slash, so it names a folder and no file. The dialog opens in dicts/, and the
        // bare names typed later are resolved there.
        edit.setText(at("dicts/"));
        if (typed.isEmpty())
            edit.setText("previous text");
        edit.setDialogRunner([&](QFileDialog &dialog) {
            if (typed.isEmpty()) {
                dialog.show();
                dialog.reject();
                return dialog.result();
            }
            return confirm(dialog, typed);
        });
        edit.browse();
        // The path is shown as the system writes it (C:\dicts\a.txt on Windows).
        QCOMPARE(edit.text(), QDir::toNativeSeparators(shown.replace("{dir}", m_dir.path())));
        QCOMPARE(edit.path(), QDir::toNativeSeparators(path.replace("{dir}", m_dir.path())));
        // Browsing elsewhere leaves the working directory where it was.
        QCOMPARE(QDir::currentPath(), at("work"));
    }

    // Key and modifier are both needed: Down without Alt and Alt with Up each leave the dialog
    // closed.
    void altDown_opensTheDialog_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("opened");
        QTest::newRow("Alt+Down") << int(Qt::Key_Down) << int(Qt::AltModifier) << 1;
        QTest::newRow("Down alone") << int(Qt::Key_Down) << int(Qt::NoModifier) << 0;
        QTest::newRow("Alt+Up") << int(Qt::Key_Up) << int(Qt::AltModifier) << 0;
    }

    void altDown_opensTheDialog()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, opened);
        FileNameEdit edit;
        int runs = 0;
        // Counts the calls instead of setting a flag, so a key that opened the dialog twice would
        // fail too.
        edit.setDialogRunner([&](QFileDialog &) {
            ++runs;
            return int(QDialog::Rejected);
        });
        // Sent to the inner line edit, which has the focus when a user types, and not to the
        // FileNameEdit around it.
        QTest::keyClick(edit.lineEdit(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(runs, opened);
    }
};

// The Q_OBJECT class is defined in a .cpp file, so its .moc file has to be included here, after
// the class. It holds the slot table by which QtTest finds the tests.
TALVIR_TEST_MAIN(TestFileNameEdit)
#include "tst_filenameedit.moc"
