/*
 * Opens the application's windows and widgets, asks Qt's accessibility interfaces about them and
 * compares the answers with the view's own state and with fixed texts. Before each test init()
 * makes a new working folder with a few small files and sends error boxes to m_boxes; cleanup()
 * undoes both. The view tests write a file, load it through ShownFile, which waits for the load to
 * end, and then read the interface that accessibleView() returns. Two ways of counting meet here,
 * document positions on the view's side and offsets in the one plain text on the interface's side,
 * and for tables they must be converted.
 */
#include "document/documenttext.h"
#include "ui/aboutwindow.h"
#include "ui/errorbox.h"
#include "ui/fontdialog.h"
#include "ui/mainwindow.h"
#include "ui/tearofftoolbar.h"
#include "ui/textview.h"
#include "support/testmain.h"
#include "support/workingfolder.h"

#include "talvirversion.h"

#include <QAbstractScrollArea>
#include <QAccessible>
#include <QComboBox>
#include <QFile>
#include <QFontDialog>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

namespace {

// What a screen reader reads: the interface of the widget with the focus
// when the view has it (one of its editors).
QAccessibleInterface *accessibleView(TextView &view)
{
    // The view has more than one editor, so the proxy is looked up at each call. Tests call this
    // again after loading something else instead of keeping the old interface.
    QWidget *editor = view.focusProxy();
    return editor ? QAccessible::queryAccessibleInterface(editor) : nullptr;
}

QString spokenName(QWidget *widget)
{
    // A widget without an interface gives an empty name, so a comparison with the expected name
    // fails instead of dereferencing null.
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(widget);
    return accessible ? accessible->text(QAccessible::Name) : QString();
}

// The document position where text first stands.
qsizetype positionOf(const TextView &view, const QString &text)
{
    // find() gives a null cursor when the text is absent, reported as -1. The result counts the
    // document's own characters, table marks included, so it is fit for TextView::select() but not
    // for the text interface.
    const QTextCursor found = view.document()->find(text);
    return found.isNull() ? -1 : found.selectionStart();
}

// A paragraph, a table of two rows with two cells each, and a closing paragraph. As the one text
// it has 24 characters: "before", "A1 B1", "A2 B2" and "after", with a tab between cells and a
// newline between lines.
const QByteArray tableRtf = "{\\rtf1\\ansi before\\par"
                            "\\trowd\\cellx2000\\cellx4000\\pard\\intbl A1\\cell B1\\cell\\row"
                            "\\trowd\\cellx2000\\cellx4000\\pard\\intbl A2\\cell B2\\cell\\row"
                            "\\pard after\\par}";

} // namespace

// The view, the about window's title, the font dialog's fields and the
// toolbar's extension button, read through Qt's accessibility interfaces as a
// screen reader reads them.
class TestViewAccessible : public QObject
{
    Q_OBJECT

    std::unique_ptr<WorkingFolder> m_folder;
    // The texts of the error boxes raised since init(), in order.
    QStringList m_boxes;

    // A view in a window of its own that shows file.
    struct ShownFile
    {
        // Declared before view, whose initializer takes its address. As the parent it also deletes
        // the view, so view needs no delete of its own.
        QWidget window;
        TextView *view = new TextView(&window);

        explicit ShownFile(const QString &file)
        {
            (new QVBoxLayout(&window))->addWidget(view);
            // A fixed size, shown before the load, gives the text a real layout for the tests that
            // ask for rectangles on the screen.
            window.resize(400, 300);
            window.show();
            // This load() takes the path as bytes in the file system's encoding, not as a QString.
            view->load(QFile::encodeName(file));
            // Loading goes on in the event loop. Waiting here lets the test bodies compare the
            // whole text at once.
            QTRY_VERIFY(!view->isLoading());
        }
    };

private slots:
    void init()
    {
        // The folder comes first: the files below, and those the tests write and load later, are
        // given by bare names.
        m_folder = std::make_unique<WorkingFolder>();
        m_boxes.clear();
        ErrorBox::setRecorder([this](const QString &text) { m_boxes << text; });
        writeFile("font.dat", "Arial\r\n12\r\n");
        writeFile("zelmos.txt", "start page\r\n");
        // names.txt and files.txt belong together line by line: this name is the section whose
        // text is in a.txt.
        writeFile("names.txt", "\xcf\xee\xf1\xeb\xee\xe2\xe8\xf6\xfb\r\n"); // "Пословицы" in Windows-1251
        writeFile("files.txt", "a.txt\r\n");
        writeFile("a.txt", "text of a");
    }

    void cleanup()
    {
        // The recorder holds this, so it is taken back after each test, a failed one too, before
        // the folder goes.
        ErrorBox::setRecorder({});
        m_folder.reset();
    }

    // The view is named after what it shows; a load that fails keeps the name
    // of what stays shown.
    void viewName_saysWhatItShows()
    {
        MainWindow window;
        window.show();
        QAccessibleInterface *accessible = accessibleView(*window.view());
        QVERIFY(accessible);
        QCOMPARE(accessible->text(QAccessible::Name), QStringLiteral("Начальная страница"));
        QCOMPARE(QAccessible::queryAccessibleInterface(&window)->role(), QAccessible::Window);
        // Together the two states describe a text to be read over many lines, not a field to type
        // in.
        QVERIFY(accessible->state().readOnly);
        QVERIFY(accessible->state().multiLine);

        // The section from names.txt stands at index 2, behind two other entries. The test calls
        // showChosenSection() itself to have the choice shown.
        window.sectionChooser()->setCurrentIndex(2);
        window.showChosenSection();
        // The section's text comes in later, so the name is read only after the text has arrived.
        QTRY_COMPARE(DocumentText::text(*window.view()->document()), QStringLiteral("text of a"));
        QCOMPARE(accessibleView(*window.view())->text(QAccessible::Name), QStringLiteral("Пословицы"));

        // No help text: the error box, and the section stays shown and named.
        window.showHelp();
        // Exactly one box also proves that neither the start page nor the section raised one
        // before. There is no wait, so showHelp() must report the failure before it returns.
        QCOMPARE(m_boxes.size(), 1);
        QCOMPARE(accessibleView(*window.view())->text(QAccessible::Name), QStringLiteral("Пословицы"));

        // With the file in place the same call succeeds. The name is compared without running the
        // event loop, so it must change within showHelp().
        writeFile(QStringLiteral("Риид ми.txt"), "help\r\n");
        window.showHelp();
        QCOMPARE(accessibleView(*window.view())->text(QAccessible::Name), QStringLiteral("Справка"));
    }

    // The text interface gives the one text, never Qt's internal characters,
    // for plain text (lines joined by U+2028 inside the document) and for
    // RTF with a table (cells framed by U+FDD0 and U+FDD1).
    void viewText_isTheOneText_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        // Each CR LF counts as one character and the empty line is kept: 17 bytes become 14
        // characters.
        QTest::newRow("plain lines") << "lines.txt" << QByteArray("one\r\ntwo\r\n\r\nthree")
                                     << "one\ntwo\n\nthree";
        // The last \par adds no newline at the end of the text.
        QTest::newRow("rtf table") << "table.rtf" << tableRtf << "before\nA1\tB1\nA2\tB2\nafter";
    }

    void viewText_isTheOneText()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        writeFile(file, bytes);
        ShownFile shown(file);
        QAccessibleTextInterface *textInterface = accessibleView(*shown.view)->textInterface();
        QVERIFY(textInterface);
        // The count is checked apart from the text: internal characters left out of text() but
        // still counted would shift every offset a screen reader uses.
        QCOMPARE(textInterface->characterCount(), int(text.size()));
        QCOMPARE(textInterface->text(0, textInterface->characterCount()), text);
        QCOMPARE(DocumentText::text(*shown.view->document()), text);
        // A file loaded by its path, outside the main window's sections, is named by its file
        // name.
        QCOMPARE(accessibleView(*shown.view)->text(QAccessible::Name), file);
        // The view's other editor, hidden, shows nothing and is named nothing.
        for (auto *editor : shown.view->findChildren<QAbstractScrollArea *>())
            if (editor != shown.view->focusProxy())
                QCOMPARE(QAccessible::queryAccessibleInterface(editor)->text(QAccessible::Name), QString());
    }

    // The caret and the selection are where the view has them, counted in
    // that text; a selection made through the interface selects the same text.
    void viewSelection_samePlacesAsTheText_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("selectedThroughInterface");
        QTest::newRow("plain second line") << "lines.txt" << QByteArray("one\r\ntwo\r\nthree") << "two"
                                           << "three";
        // In the one text "B2" starts at offset 16: 7 characters for "before" and its newline, 6
        // for the first row, 3 for "A2" and the tab. The table's marks count only in the document,
        // so both directions of the conversion are tried across them.
        QTest::newRow("rtf cell of the second row") << "table.rtf" << tableRtf << "B2" << "after";
        QTest::newRow("rtf cell of the first row") << "table.rtf" << tableRtf << "B1" << "A2";
    }

    void viewSelection_samePlacesAsTheText()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, selected);
        QFETCH(QString, selectedThroughInterface);
        writeFile(file, bytes);
        ShownFile shown(file);
        TextView &view = *shown.view;
        QAccessibleTextInterface *textInterface = accessibleView(view)->textInterface();
        const QString text = textInterface->text(0, textInterface->characterCount());

        // select() takes a document position and a length, while the interface must answer with
        // the offset of the same text, checked below through indexOf().
        const qsizetype position = positionOf(view, selected);
        QVERIFY(position >= 0);
        view.select(position, selected.size());
        QCOMPARE(view.selectedText(), selected);
        QCOMPARE(textInterface->selectionCount(), 1);
        // Starting from -1, an output the interface leaves untouched fails the comparison.
        int start = -1;
        int end = -1;
        textInterface->selection(0, &start, &end);
        QCOMPARE(start, int(text.indexOf(selected)));
        QCOMPARE(textInterface->text(start, end), selected);
        // The caret stands at the end of a selection the view makes, not at its start.
        QCOMPARE(textInterface->cursorPosition(), end);

        const int from = int(text.indexOf(selectedThroughInterface));
        // The interface takes a start and an end offset, not a length: "three" in the plain row
        // goes from 8 to 13.
        textInterface->setSelection(0, from, from + int(selectedThroughInterface.size()));
        QCOMPARE(view.selectedText(), selectedThroughInterface);

        // Placing the caret must drop the selection altogether: the count becomes 0, not 1 with an
        // empty range.
        textInterface->setCursorPosition(from);
        QCOMPARE(view.selectionLength(), 0);
        QCOMPARE(textInterface->selectionCount(), 0);
        QCOMPARE(textInterface->cursorPosition(), from);
    }

    // A screen reader reads the line, the word and the character at the caret;
    // a table's row is one line.
    void viewTextAtOffset_linesWordsCharacters_data()
    {
        // The boundary type travels as an int and is cast back in the test.
        QTest::addColumn<int>("boundary");
        QTest::addColumn<QString>("atTwo");
        QTest::addColumn<QString>("beforeTwo");
        QTest::addColumn<QString>("afterTwo");
        // A line includes its newline, and the table's row after it is one line with a tab between
        // the cells.
        QTest::newRow("line") << int(QAccessible::LineBoundary) << "second line\n" << "first\n"
                              << "A1\tB1\n";
        // Neighbouring words are given without the space or newline that separates them.
        QTest::newRow("word") << int(QAccessible::WordBoundary) << "second" << "first" << "line";
        QTest::newRow("character") << int(QAccessible::CharBoundary) << "s" << "\n" << "e";
    }

    void viewTextAtOffset_linesWordsCharacters()
    {
        QFETCH(int, boundary);
        QFETCH(QString, atTwo);
        QFETCH(QString, beforeTwo);
        QFETCH(QString, afterTwo);
        writeFile("lines.rtf", "{\\rtf1\\ansi first\\par second line\\par"
                               "\\trowd\\cellx2000\\cellx4000\\pard\\intbl A1\\cell B1\\cell\\row"
                               "\\pard last\\par}");
        ShownFile shown("lines.rtf");
        QAccessibleTextInterface *textInterface = accessibleView(*shown.view)->textInterface();
        const auto type = QAccessible::TextBoundaryType(boundary);
        // Offset 6 begins a line, a word and a character alike, so one offset serves all three
        // rows.
        const int second = int(QStringLiteral("first\n").size());
        int start = -1;
        int end = -1;
        QCOMPARE(textInterface->textAtOffset(second, type, &start, &end), atTwo);
        QCOMPARE(start, second);
        // The end is exclusive: for the line, 6 + 12 = 18.
        QCOMPARE(end, second + int(atTwo.size()));
        const QString text = textInterface->text(0, textInterface->characterCount());
        QCOMPARE(textInterface->textBeforeOffset(second, type, &start, &end), beforeTwo);
        QCOMPARE(text.mid(start, end - start), beforeTwo);
        // The unit before need not touch the offset: the word "first" ends at 5, with the newline
        // between. In the same way "line" starts at 13, though "second" ends at 12.
        QVERIFY(end <= second);
        QCOMPARE(textInterface->textAfterOffset(second, type, &start, &end), afterTwo);
        QCOMPARE(text.mid(start, end - start), afterTwo);
        QVERIFY(start >= second + int(atTwo.size()));
    }

    // The caret's character is where the view draws it, and a point there
    // gives the caret's offset back.
    void viewCharacterRect_andOffsetAtPoint_agree()
    {
        writeFile("lines.txt", "one\r\ntwo\r\nthree");
        ShownFile shown("lines.txt");
        QAccessibleTextInterface *textInterface = accessibleView(*shown.view)->textInterface();
        // Offset 6 is the "o" of "two", neither on the first line nor at a line's start, so a
        // wrong row or column would show.
        const int offset = int(QStringLiteral("one\ntw").size());
        const QRect rect = textInterface->characterRect(offset);
        QVERIFY(rect.isValid());
        // In this plain text the offset and the document position are the same number, so both
        // calls may take it.
        QCOMPARE(rect.topLeft(), shown.view->characterRect(offset).topLeft());
        // The centre is used because a corner lies on the border with the neighbouring character.
        // A point outside the text gives -1.
        QCOMPARE(textInterface->offsetAtPoint(rect.center()), offset);
        QCOMPARE(textInterface->offsetAtPoint(QPoint(-1000, -1000)), -1);
    }

    // A table of rich text is also a child of the view: a table of cells,
    // each named by its text; a merged cell is one cell wherever it is asked
    // for. The table ends with its document.
    void viewTable_isATableOfCells_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("cells");
        // How many columns the cell at row 0, column 0 covers.
        QTest::addColumn<int>("firstColumnExtent");
        QTest::newRow("two by two") << tableRtf << QStringList{"A1", "B1", "A2", "B2"} << 1;
        // \clmgf begins a merged cell and \clmrg continues it. "AB" is listed twice because both
        // places of the first row must give that cell.
        QTest::newRow("first row merged")
            << QByteArray("{\\rtf1\\ansi before\\par"
                          "\\trowd\\clmgf\\cellx2000\\clmrg\\cellx4000\\pard\\intbl AB\\cell\\cell\\row"
                          "\\trowd\\cellx2000\\cellx4000\\pard\\intbl A2\\cell B2\\cell\\row"
                          "\\pard after\\par}")
            << QStringList{"AB", "AB", "A2", "B2"} << 2;
    }

    void viewTable_isATableOfCells()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, cells);
        QFETCH(int, firstColumnExtent);
        writeFile("table.rtf", bytes);
        ShownFile shown("table.rtf");
        QAccessibleInterface *view = accessibleView(*shown.view);
        QAccessibleInterface *table = nullptr;
        for (int i = 0; i < view->childCount(); ++i) {
            if (QAccessibleInterface *child = view->child(i); child && child->role() == QAccessible::Table) {
                // Fails on a second table child, so the loop ends with exactly one or none.
                QVERIFY(!table);
                table = child;
                QCOMPARE(view->indexOfChild(table), i);
            }
        }
        QVERIFY(table);
        QCOMPARE(table->parent(), view);
        QAccessibleTableInterface *grid = table->tableInterface();
        QVERIFY(grid);
        QCOMPARE(grid->rowCount(), 2);
        QCOMPARE(grid->columnCount(), 2);
        // Children are counted by place in the grid: the merged table also has 4, though only 3
        // different cells.
        QCOMPARE(table->childCount(), 4);
        for (int row = 0; row < 2; ++row) {
            for (int column = 0; column < 2; ++column) {
                QAccessibleInterface *cell = grid->cellAt(row, column);
                QVERIFY(cell);
                QCOMPARE(cell->role(), QAccessible::Cell);
                // The expected names run row by row: row 1, column 1 is entry 3, "B2".
                QCOMPARE(cell->text(QAccessible::Name), cells[row * 2 + column]);
                QCOMPARE(cell->parent(), table);
                QVERIFY(table->rect().contains(cell->rect()));
                QAccessibleTableCellInterface *place = cell->tableCellInterface();
                QCOMPARE(place->rowIndex(), row);
                // The cell's own column is used, not the loop's: the merged cell is reached from
                // two columns but has a single index.
                QCOMPARE(table->indexOfChild(cell), row * 2 + place->columnIndex());
            }
        }
        // The pointers themselves are compared: a merged cell must be the same interface in both
        // places, not two equal ones.
        QCOMPARE(grid->cellAt(0, 1) == grid->cellAt(0, 0), firstColumnExtent == 2);
        QCOMPARE(grid->cellAt(0, 0)->tableCellInterface()->columnExtent(), firstColumnExtent);
        // Rows 0 and 1 exist, so row 2 is past the end and gives null.
        QVERIFY(!grid->cellAt(2, 0));

        // Another file: the table went with its document.
        const QPointer<QObject> tableObject = table->object();
        writeFile("plain.txt", "no table");
        shown.view->load("plain.txt");
        QTRY_VERIFY(!shown.view->isLoading());
        // The QPointer turns null when the table's object is destroyed, which may come after the
        // load has ended. From here on table must not be used.
        QTRY_VERIFY(!tableObject);
        view = accessibleView(*shown.view);
        // The view may have children of other kinds, so their roles are checked and not their
        // number.
        for (int i = 0; i < view->childCount(); ++i)
            QVERIFY(view->child(i)->role() != QAccessible::Table);
    }

    void aboutTitle_isNamedStaticText()
    {
        AboutWindow about;
        // Found by object name as a plain QWidget, so the test does not depend on the title's
        // class.
        QWidget *title = about.findChild<QWidget *>("title");
        QVERIFY(title);
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(title);
        QCOMPARE(accessible->role(), QAccessible::StaticText);
        QCOMPARE(accessible->text(QAccessible::Name),
                 QStringLiteral("Тальвир версии ") + QLatin1String(talvirVersion));
    }

    void fontDialogFields_areNamed_data()
    {
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("name");
        // The number is the field's place among the font chooser's line edits, and equally among
        // its list views.
        QTest::newRow("family") << 0 << "Шрифт";
        QTest::newRow("style") << 1 << "Начертание";
        QTest::newRow("size") << 2 << "Размер";
    }

    void fontDialogFields_areNamed()
    {
        QFETCH(int, field);
        QFETCH(QString, name);
        FontDialog dialog;
        auto *chooser = dialog.findChild<QFontDialog *>("fontChooser");
        QVERIFY(chooser);
        // value() gives null when there are fewer fields than expected, which the check below
        // catches; at() would assert.
        QLineEdit *edit = chooser->findChildren<QLineEdit *>().value(field);
        QListView *list = chooser->findChildren<QListView *>().value(field);
        QVERIFY(edit && list);
        QCOMPARE(spokenName(edit), name);
        QCOMPARE(spokenName(list), name);
    }

    void toolbarExtensionButton_isNamed()
    {
        MainWindow window;
        // Qt itself gives the extension button this object name. It is found although the window
        // is never shown.
        auto *extension = window.toolBar()->findChild<QToolButton *>("qt_toolbar_ext_button");
        QVERIFY(extension);
        QCOMPARE(spokenName(extension), QStringLiteral("Остальные кнопки"));
    }
};

TALVIR_TEST_MAIN(TestViewAccessible)
#include "tst_viewaccessible.moc"
