#include "common/cp1251.h"
#include "common/failure.h"
#include "common/messages.h"
#include "common/viewcapacity.h"
#include "document/blockmarks.h"
#include "document/documenttext.h"
#include "document/layoutpacer.h"
#include "document/rtf/rtfreader.h"
#include "support/failingdevice.h"
#include "support/failureof.h"
#include "support/layoutcount.h"
#include "ui/richzoom.h"
#include "ui/textview.h"
#include "ui/viewzoom.h"
#include "support/testmain.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextFrame>
#include <QToolTip>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QtTest>

class TestTextView : public QObject
{
    Q_OBJECT

private:
    // Shared by the tests, and deleted with its files when the test object goes. A fixture name
    // may be used twice, as "next.txt" is, because write() truncates.
    QTemporaryDir m_dir;

    // Returns the path in the file system's encoding, the form load() is given here. The local
    // QFile is closed on return, so the bytes are on disk before the caller loads them. A failed
    // or short write aborts the run through qFatal(), since QVERIFY cannot be used in a function
    // that returns a value.
    QByteArray write(const char *name, const QByteArray &bytes)
    {
        QFile file(m_dir.filePath(name));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
            || file.write(bytes) != bytes.size())
            qFatal("cannot write the fixture %s", name);
        return QFile::encodeName(file.fileName());
    }

    // Many lines, so that the view can scroll.
    QByteArray manyLines()
    {
        QByteArray bytes;
        for (int i = 0; i < 300; ++i)
            bytes += "line " + QByteArray::number(i) + "\r\n";
        return write("many.txt", bytes);
    }

    // The names the clipboard offers RTF under on this platform.
    static QStringList rtfFormats()
    {
#ifdef Q_OS_WIN
        return {u"Rich Text Format"_qs};
#else
        return {u"text/rtf"_qs, u"application/rtf"_qs};
#endif
    }

    // A dictionary of many pieces: its load goes on after load() returns.
    static QByteArray bigText(int lines = 60000)
    {
        // The five escaped bytes are the Windows-1251 letters of "слово". They make a wrong
        // decoding visible, and as one byte is one character, byte counts and character counts
        // agree until the line ends are converted.
        QByteArray bytes;
        for (int i = 0; i < lines; ++i)
            bytes += "entry " + QByteArray::number(i) + " - \xf1\xeb\xee\xe2\xee\r\n";
        return bytes;
    }

    // The text the view shows for the bytes of a plain file with CR LF line ends.
    static QString textOf(const QByteArray &bytes)
    {
        // Replaces CR LF pairs alone; a fixture with a lone CR needs its expected text written
        // out, as the text is in the select test.
        return Cp1251::decode(bytes).replace(QLatin1String("\r\n"), QLatin1String("\n"));
    }

    static QPlainTextEdit *plainEditor(TextView &view)
    {
        return view.findChild<QPlainTextEdit *>(QStringLiteral("plainEditor"));
    }

    // Chooses by the view's present mode, so ask again after a load that may switch between plain
    // and rich text. The result is null if no child has the expected name.
    static QAbstractScrollArea *shownEditor(TextView &view)
    {
        if (view.isRich())
            return view.findChild<QTextEdit *>(QStringLiteral("richEditor"));
        return plainEditor(view);
    }

    // The centre of the character at position, in viewport coordinates.
    static QPoint pointAt(QPlainTextEdit *editor, int position)
    {
        // Takes the caret rectangles before and after the character and goes halfway between their
        // left edges. Both positions must exist and lie on the same visual line, and the character
        // must be scrolled into view for the point to be of use in a click.
        QTextCursor cursor(editor->document());
        cursor.setPosition(position);
        const QRect left = editor->cursorRect(cursor);
        cursor.setPosition(position + 1);
        const QRect right = editor->cursorRect(cursor);
        return QPoint((left.x() + right.x()) / 2, left.center().y());
    }

    // A long line with a run of letters and no space far wider than a piece:
    // "start " + run + " end", shown in pieces cut inside the run.
    static constexpr int runStart = 6;
    static constexpr int runLength = 20000;
    static QByteArray unbrokenRun()
    {
        return QByteArray("abcdefghij").repeated(runLength / 10);
    }

    enum class LongLine {
        UnbrokenRun, // "start " + the run above + " end"
        Words,       // "word word ...": the pieces are cut after a space
        SpaceAtCut,  // "start ", letters to the first piece's end, then " end"
    };

    // Loads a long line into the view, plain or rich. Returns the text
    // offset of the first hidden break (the end of the first piece).
    int loadLongLine(TextView &view, bool rich, LongLine shape)
    {
        const qsizetype piece = rich ? 8192 : 4096;
        QByteArray line;
        switch (shape) {
        case LongLine::UnbrokenRun: line = "start " + unbrokenRun() + " end"; break;
        case LongLine::Words: line = QByteArray("word ").repeated(4000); break;
        case LongLine::SpaceAtCut: line = "start " + QByteArray(piece - 6, 'r') + " end"; break;
        }
        const QByteArray bytes = rich ? "{\\rtf1\\ansi " + line + "\\par}" : line + "\r\n";
        view.load(write(rich ? "long.rtf" : "long.txt", bytes));
        if (!QTest::qWaitFor([&] { return !view.isLoading(); }, 20000))
            return -1;
        const QTextDocument *document = view.document();
        for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
            if (block.blockFormat().boolProperty(BlockMarks::lineContinuation))
                return block.position() - 1;
        }
        return -1;
    }

    // The text offset of a cursor position (hidden breaks take none).
    static int textOffset(const TextView &view, qsizetype position)
    {
        return int(DocumentText::text(*view.document(), 0, position).size());
    }

    // The point a little inside the character at position, in viewport
    // coordinates; the position is scrolled into view first.
    static QPoint characterPoint(TextView &view, int position)
    {
        view.select(position, 0);
        const QRect rect = view.characterRect(position);
        return shownEditor(view)->viewport()->mapFromGlobal(rect.center() + QPoint(2, 0));
    }

    // Delivers the event at once through sendEvent(). The buttons argument is the state after the
    // event: the left button for a press or a move while dragging, none for the release.
    static void sendMouse(QWidget *widget, QEvent::Type type, QPoint pos, Qt::MouseButtons buttons)
    {
        QMouseEvent event(type, pos, widget->mapToGlobal(pos), Qt::LeftButton, buttons,
                          Qt::NoModifier);
        QApplication::sendEvent(widget, &event);
    }

    // A window holding the view and a line edit after it, shown and active.
    struct Window
    {
        // The layout makes this widget the parent of view and edit, so it deletes both; the two
        // plain pointers must not be deleted separately.
        QWidget window;
        TextView *view = new TextView;
        QLineEdit *edit = new QLineEdit;
        Window()
        {
            auto *layout = new QVBoxLayout(&window);
            layout->addWidget(view);
            layout->addWidget(edit);
            window.resize(400, 300);
            window.show();
            window.activateWindow();
        }
    };

    // Paragraphs of a few words each, the first one of 60 words.
    static QByteArray richParagraphs(int count)
    {
        QByteArray rtf = "{\\rtf1\\ansi " + QByteArray("word ").repeated(60) + "\\par\n";
        for (int i = 1; i < count; ++i)
            rtf += "entry " + QByteArray::number(i) + " meaning\\par\n";
        return rtf + "}";
    }

    static bool isLaidOut(const QTextBlock &block)
    {
        return block.layout() && block.layout()->lineCount() > 0;
    }

    // The rich document shown is on a finite page as wide as the editor's
    // viewport, and its first line is as wide as that page's text.
    static void checkFinitePageAtViewportWidth(TextView &view)
    {
        auto *editor = static_cast<QTextEdit *>(shownEditor(view));
        const QTextDocument *document = editor->document();
        QCOMPARE(document, view.document());
        QCOMPARE(document->pageSize(), QSizeF(editor->viewport()->width(), LayoutPacer::pageHeight));
        const QTextBlock first = document->firstBlock();
        QVERIFY(isLaidOut(first));
        QCOMPARE(first.layout()->lineAt(0).width(),
                 editor->viewport()->width() - 2 * document->documentMargin());
    }

private slots:
    void initTestCase()
    {
        // Qt Test runs this before the other tests and skips them if it fails, so write() can rely
        // on the directory.
        QVERIFY(m_dir.isValid());
    }

    void settings_fixedAtCreation()
    {
        TextView view;
        QPlainTextEdit *editor = plainEditor(view);
        QVERIFY(editor->isReadOnly());
        QCOMPARE(editor->textInteractionFlags(),
                 Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        QCOMPARE(editor->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
        QCOMPARE(editor->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QCOMPARE(editor->lineWrapMode(), QPlainTextEdit::WidgetWidth);
        QCOMPARE(editor->palette().color(QPalette::Base),
                 QToolTip::palette().color(QPalette::ToolTipBase));
        // Keeps the selection in the same colour when the focus is in another window or field.
        QCOMPARE(editor->palette().color(QPalette::Inactive, QPalette::Highlight),
                 editor->palette().color(QPalette::Active, QPalette::Highlight));
        // With the editor as focus proxy, setFocus() on the view reaches the widget that handles
        // the keys.
        QCOMPARE(view.focusProxy(), editor);
        QVERIFY(view.document());
        QVERIFY(view.document()->isEmpty());
        QCOMPARE(view.selectionStart(), 0);
    }

    void load_readingMode_picksEditor_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("rich");
        // Rich mode takes both an .rtf extension, in upper or lower case, and RTF content. The
        // last two rows each lack one of these and stay plain.
        QTest::newRow(".rtf") << QByteArray("a.rtf") << QByteArray("{\\rtf1 x}") << true;
        QTest::newRow(".Rtf") << QByteArray("b.Rtf") << QByteArray("{\\rtf1 x}") << true;
        QTest::newRow(".rtf holding text") << QByteArray("c.rtf") << QByteArray("x") << false;
        QTest::newRow(".txt holding RTF") << QByteArray("d.txt") << QByteArray("{\\rtf1 x}")
                                          << false;
    }

    void load_readingMode_picksEditor()
    {
        QFETCH(QByteArray, name);
        QFETCH(QByteArray, bytes);
        QFETCH(bool, rich);
        TextView view;
        view.load(write(name.constData(), bytes));
        QCOMPARE(view.isRich(), rich);
        QAbstractScrollArea *editor = shownEditor(view);
        QVERIFY(editor);
        QCOMPARE(view.focusProxy(), editor);
        QVERIFY(editor->isVisibleTo(&view));
        // The editor shows the view's document, never one built into it.
        const QTextDocument *shown = rich ? static_cast<QTextEdit *>(editor)->document()
                                          : static_cast<QPlainTextEdit *>(editor)->document();
        QCOMPARE(shown, view.document());
        if (!rich)
            QCOMPARE(view.document()->toPlainText(), QString::fromLatin1(bytes));
    }

    void load_missingFile_viewUnchanged()
    {
        Window w;
        TextView &view = *w.view;
        view.load(manyLines());
        view.select(2000, 5);
        QScrollBar *bar = shownEditor(view)->verticalScrollBar();
        QVERIFY(bar->value() > 0);
        // The scroll position is known to be above zero here, so a view that jumped back to the
        // top on the failed load would be noticed.
        const int scroll = bar->value();
        const QTextDocument *before = view.document();
        QSignalSpy spy(&view, &TextView::selectionChanged);

        // The failure is raised inside load() itself, not later through loadFailed, and must leave
        // the document, selection and scroll position alone without announcing a selection change.
        QCOMPARE(failureOf([&] { view.load("absent.txt"); }), "Cannot open file absent.txt");
        QCOMPARE(view.document(), before);
        QCOMPARE(view.selectionStart(), 2000);
        QCOMPARE(view.selectionLength(), 5);
        QCOMPARE(bar->value(), scroll);
        QCOMPARE(spy.count(), 0);
    }

    void load_resetsSelectionScrollAndAnnounces()
    {
        Window w;
        TextView &view = *w.view;
        view.load(manyLines());
        view.select(3000, 4);
        QVERIFY(shownEditor(view)->verticalScrollBar()->value() > 0);
        QSignalSpy spy(&view, &TextView::selectionChanged);

        view.load(write("next.txt", "other text"));
        // Start, length and document all change, yet the load announces the selection once.
        QCOMPARE(spy.count(), 1);
        QCOMPARE(view.selectionStart(), 0);
        QCOMPARE(view.selectionLength(), 0);
        QCOMPARE(shownEditor(view)->verticalScrollBar()->value(), 0);
        QCOMPARE(view.document()->toPlainText(), "other text");
    }

    void load_emptyFile_emptyViewCaretAtStart()
    {
        TextView view;
        view.load(write("full.txt", "some text"));
        // Leaves a selection behind, so that the zeros checked below come from the second load and
        // not from a fresh view.
        view.select(2, 3);
        view.load(write("empty.txt", ""));
        QVERIFY(view.document()->isEmpty());
        QCOMPARE(view.selectionStart(), 0);
        QCOMPARE(view.selectionLength(), 0);
    }

    void select_setsStartAndLength_data()
    {
        QTest::addColumn<qsizetype>("start");
        QTest::addColumn<qsizetype>("length");
        QTest::addColumn<qsizetype>("selStart");
        QTest::addColumn<qsizetype>("selLength");
        QTest::addColumn<QString>("text");
        // The text is "alpha\nbeta\ngamma" (16 characters).
        QTest::newRow("inside a line") << qsizetype(6) << qsizetype(4) << qsizetype(6)
                                       << qsizetype(4) << "beta";
        QTest::newRow("across lines") << qsizetype(3) << qsizetype(5) << qsizetype(3)
                                      << qsizetype(5) << "ha\nbe";
        QTest::newRow("caret only") << qsizetype(7) << qsizetype(0) << qsizetype(7)
                                    << qsizetype(0) << "";
        // The text ends at 16, so from 11 just 5 of the 100 characters are left.
        QTest::newRow("length past the end") << qsizetype(11) << qsizetype(100) << qsizetype(11)
                                             << qsizetype(5) << "gamma";
        // The start is pulled back to the end of the text, 16, where nothing is left to select.
        QTest::newRow("start past the end") << qsizetype(50) << qsizetype(2) << qsizetype(16)
                                            << qsizetype(0) << "";
    }

    void select_setsStartAndLength()
    {
        QFETCH(qsizetype, start);
        QFETCH(qsizetype, length);
        QFETCH(qsizetype, selStart);
        QFETCH(qsizetype, selLength);
        QFETCH(QString, text);
        TextView view;
        // CR LF and a lone CR each become one line break. So "alpha" takes 0 to 4, its break 5,
        // "beta" 6 to 9, its break 10 and "gamma" 11 to 15.
        view.load(write("abc.txt", "alpha\r\nbeta\rgamma"));
        QSignalSpy spy(&view, &TextView::selectionChanged);
        view.select(start, length);
        QCOMPARE(view.selectionStart(), selStart);
        QCOMPARE(view.selectionLength(), selLength);
        QCOMPARE(view.selectedText(), text);
        QCOMPARE(spy.count(), 1);
    }

    void select_farDown_scrollsIntoView()
    {
        Window w;
        w.view->load(manyLines());
        w.view->select(w.view->document()->characterCount() - 5, 3);
        QPlainTextEdit *editor = plainEditor(*w.view);
        QVERIFY(editor->verticalScrollBar()->value() > 0);
        QVERIFY(editor->viewport()->rect().contains(editor->cursorRect()));
    }

    void autoCopy_putsSelectionOnClipboard()
    {
        TextView view;
        QObject::connect(&view, &TextView::selectionChanged, &view, &TextView::copySelection);
        view.load(write("copy.txt", "\xcf\xf0\xe8\xe2\xe5\xf2\r\nworld"));
        view.select(2, 7);
        QClipboard *clipboard = QGuiApplication::clipboard();
        QCOMPARE(clipboard->text(), "ивет\nwo");
        const QMimeData *mime = clipboard->mimeData();
        QVERIFY(mime->hasHtml());
        QVERIFY2(mime->html().contains("ивет"), qPrintable(mime->html()));
        for (const QString &rtf : rtfFormats()) {
            QVERIFY2(mime->formats().contains(rtf), qPrintable(mime->formats().join(u' ')));
            QVERIFY2(mime->data(rtf).contains("\\'e8\\'e2\\'e5\\'f2\\line wo}"), mime->data(rtf).constData());
        }

        // Both forms come from a snapshot that outlives a later caret move and
        // the next load, also one that goes on after load() has returned.
        view.select(1, 0);
        view.load(write("other.txt", bigText()));
        QTRY_VERIFY_WITH_TIMEOUT(!view.isLoading(), 30000);
        QCOMPARE(clipboard->text(), "ивет\nwo"); // the load's empty selection copies nothing
        QVERIFY(clipboard->mimeData()->html().contains("wo"));
        QVERIFY(clipboard->mimeData()->data(rtfFormats().constFirst()).contains("wo}"));
    }

    // The clipboard holds the document's text (DocumentText): a table's rows
    // as lines, its cells separated by tabs, no internal characters.
    void autoCopy_table_rowsAsLinesCellsByTabs()
    {
        TextView view;
        QObject::connect(&view, &TextView::selectionChanged, &view, &TextView::copySelection);
        QFile fixture(QStringLiteral(TALVIR_FIXTURES "/rtf/table.rtf"));
        QVERIFY(fixture.open(QIODevice::ReadOnly));
        view.load(write("table.rtf", fixture.readAll()));
        QVERIFY(view.isRich());
        // The length passes the end of the text by one because of the final separator, and is cut
        // to fit.
        view.select(0, view.document()->characterCount());
        // The second cell of the second row is empty: its tab still stands after "A2", directly
        // before the line break.
        QCOMPARE(QGuiApplication::clipboard()->text(), u"before\nA1\tB1\nA2\t\nafter"_qs);
        QCOMPARE(view.selectedText(), u"before\nA1\tB1\nA2\t\nafter"_qs);
    }

    void copySelection_emptySelection_leavesClipboard()
    {
        TextView view;
        // A load leaves an empty selection, and copySelection() is not connected to the signal
        // here, so the direct call below is the one thing that could overwrite "kept".
        view.load(write("e.txt", "text"));
        QGuiApplication::clipboard()->setText("kept");
        view.copySelection();
        QCOMPARE(QGuiApplication::clipboard()->text(), "kept");
    }

    void caretKeys_moveAndSelect_announced()
    {
        Window w;
        TextView &view = *w.view;
        view.load(write("keys.txt", "abcdef"));
        QSignalSpy spy(&view, &TextView::selectionChanged);
        QWidget *editor = shownEditor(view);
        // One announcement for each key press: the caret goes from 0 to 1, then two Shift+Right
        // presses extend the selection to 3, which covers "bc".
        QTest::keyClick(editor, Qt::Key_Right);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(view.selectionStart(), 1);
        QTest::keyClick(editor, Qt::Key_Right, Qt::ShiftModifier);
        QTest::keyClick(editor, Qt::Key_Right, Qt::ShiftModifier);
        QCOMPARE(spy.count(), 3);
        QCOMPARE(view.selectedText(), "bc");
        // The editor is read-only, so neither a letter nor Delete may change the text, even with
        // "bc" selected.
        QTest::keyClick(editor, Qt::Key_X);
        QTest::keyClick(editor, Qt::Key_Delete);
        QCOMPARE(view.document()->toPlainText(), "abcdef");
    }

    void tab_keepsFocusAndText_data()
    {
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::newRow("Tab") << Qt::KeyboardModifiers();
        QTest::newRow("Shift+Tab") << Qt::KeyboardModifiers(Qt::ShiftModifier);
    }

    void tab_keepsFocusAndText()
    {
        QFETCH(Qt::KeyboardModifiers, modifiers);
        Window w;
        // A widget has the focus only while its window is active, so the checks on hasFocus()
        // would be unreliable without this wait.
        QVERIFY(QTest::qWaitForWindowActive(&w.window));
        w.view->load(write("tab.txt", "text"));
        w.view->setFocus();
        QWidget *editor = shownEditor(*w.view);
        QVERIFY(editor->hasFocus());
        QTest::keyClick(editor, Qt::Key_Tab, modifiers);
        QVERIFY(editor->hasFocus());
        // The line edit comes next in the window and would receive the focus if Tab moved it on.
        QVERIFY(!w.edit->hasFocus());
        QCOMPARE(w.view->document()->toPlainText(), "text");
    }

    void ctrlC_inEditor_copiesSelection()
    {
        Window w;
        w.view->load(write("ctrlc.txt", "copy me"));
        // Selects "me", at 5 and 6. As copySelection() is not connected here, the change from
        // "before" can come just from the key press.
        w.view->select(5, 2);
        QGuiApplication::clipboard()->setText("before");
        QTest::keyClick(shownEditor(*w.view), Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), "me");
        QVERIFY(QGuiApplication::clipboard()->mimeData()->hasHtml());
    }

    void rightClick_opensNoMenu()
    {
        Window w;
        w.view->load(write("menu.txt", "text"));
        QWidget *viewport = shownEditor(*w.view)->viewport();
        // Sent straight to the viewport, where a right click on the text arrives; a menu that
        // opened would then be the active popup widget.
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(20, 5),
                                viewport->mapToGlobal(QPoint(20, 5)));
        QApplication::sendEvent(viewport, &event);
        QVERIFY(!QApplication::activePopupWidget());
    }

    void selectionBar_click_selectsLine_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("text");
        // "one\nsecond\nthree": the lines start at 0, 4 and 11.
        QTest::newRow("first line with its break") << 1 << "one\n";
        QTest::newRow("middle line") << 5 << "second\n";
        // No line break follows the last line, so the selection ends with its letters.
        QTest::newRow("last line") << 12 << "three";
    }

    void selectionBar_click_selectsLine()
    {
        QFETCH(int, position);
        QFETCH(QString, text);
        Window w;
        w.view->load(write("bar.txt", "one\r\nsecond\r\nthree"));
        QPlainTextEdit *editor = plainEditor(*w.view);
        QWidget *bar = editor->findChild<QWidget *>(QStringLiteral("selectionBar"));
        QVERIFY(bar);
        QCOMPARE(bar->cursor().shape(), Qt::BitmapCursor);
        const QPoint inViewport = pointAt(editor, position);
        // Carries the character's point from the viewport to the editor and from there into the
        // bar. Just its height is used: the click goes 2 pixels from the bar's left edge, beside
        // the wanted line.
        const QPoint inBar = bar->mapFrom(editor, editor->viewport()->mapTo(editor, inViewport));
        QVERIFY(bar->rect().contains(QPoint(2, inBar.y())));
        QSignalSpy spy(w.view, &TextView::selectionChanged);
        QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(2, inBar.y()));
        QCOMPARE(w.view->selectedText(), text);
        // The whole line has to be selected in one step, with one announcement.
        QCOMPARE(spy.count(), 1);
    }

    void tripleClick_selectsTheLineOfTheText_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("clicked"); // a word of the line, found in the document
        QTest::addColumn<QString>("line");    // how the line starts
        QTest::addColumn<QString>("next");    // how the next line starts; empty for the last
        const QByteArray lines("one\r\nsecond\r\nthree");
        QTest::newRow("first line") << lines << "one" << "one" << "second";
        QTest::newRow("middle line") << lines << "second" << "second" << "three";
        // The clicked word has 10000 characters of its own line on either side, so selecting just
        // the display block under the mouse would miss both ends.
        QTest::newRow("last line") << lines << "three" << "three" << "";
        // A line longer than a display block, shown in several.
        QTest::newRow("a line shown in pieces")
            << "before\r\n" + QByteArray("word ").repeated(2000) + "middle " + QByteArray("word ").repeated(2000)
                   + "\r\nafter"
            << "middle" << "word" << "after";
    }

    // A plain text's display block holds several lines, and a long line goes
    // on over several blocks: a triple click selects one line of the text,
    // with its line end, whatever the blocks.
    void tripleClick_selectsTheLineOfTheText()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, clicked);
        QFETCH(QString, line);
        QFETCH(QString, next);
        Window w;
        w.view->load(write("lines.txt", bytes));
        // The searches below need the whole text, also for the long line.
        QTRY_VERIFY(!w.view->isLoading());
        const QTextDocument *document = w.view->document();
        const int at = document->find(clicked).selectionStart();
        // Scrolls the clicked word into view, without which the point computed for it could lie
        // outside the viewport.
        w.view->select(at, 0);
        QPlainTextEdit *editor = plainEditor(*w.view);
        QWidget *viewport = editor->viewport();
        const QPoint point = pointAt(editor, at + 1);
        // A double click followed at once by a click at the same point is what Qt takes for a
        // triple click.
        QTest::mouseDClick(viewport, Qt::LeftButton, {}, point);
        QTest::mouseClick(viewport, Qt::LeftButton, {}, point);
        // Finds the first match from the top. In the long row that is the line's first "word", far
        // before the clicked "middle".
        const int start = document->find(line).selectionStart();
        // A line with a successor ends where that one starts, so its line break is included. The
        // last one ends at the end of the text, which is the count without the document's final
        // separator.
        const int end = next.isEmpty() ? document->characterCount() - 1
                                       : document->find(next, at).selectionStart();
        QCOMPARE(w.view->selectionStart(), start);
        QCOMPARE(w.view->selectionStart() + w.view->selectionLength(), end);
    }

    // A long line is shown in pieces; the break between two pieces is no
    // character to the keys: each press of Left or Right, with or without
    // Shift, passes one character, and each word move one word. Offsets are
    // in characters of the text from the first hidden break; a start of 0
    // stands for the end of the first piece (pieceEnd) or the start of the
    // next, two cursor positions for the one place.
    void keys_atHiddenBreak_passOneCharacterOrWordEach_data()
    {
        QTest::addColumn<bool>("rich");
        QTest::addColumn<bool>("spaced");
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<int>("presses");
        QTest::addColumn<int>("start");
        QTest::addColumn<bool>("pieceEnd");
        QTest::addColumn<int>("anchor"); // expected, from the break
        QTest::addColumn<int>("caret");
        const Qt::KeyboardModifiers none, shift(Qt::ShiftModifier), ctrl(Qt::ControlModifier),
            ctrlShift(Qt::ControlModifier | Qt::ShiftModifier);
        for (const bool rich : {false, true}) {
            const QByteArray layout = rich ? "rich, " : "plain, ";
            const auto row = [&](const char *name) -> QTestData & { return QTest::newRow(layout + name); };
            row("Right from the end of a piece") << rich << false << int(Qt::Key_Right) << none << 1 << 0 << true << 1 << 1;
            row("Right from the start of the next") << rich << false << int(Qt::Key_Right) << none << 1 << 0 << false << 1 << 1;
            row("Left from the start of the next piece") << rich << false << int(Qt::Key_Left) << none << 1 << 0 << false << -1 << -1;
            row("Left from the end of a piece") << rich << false << int(Qt::Key_Left) << none << 1 << 0 << true << -1 << -1;
            row("6 x Right across") << rich << false << int(Qt::Key_Right) << none << 6 << -3 << false << 3 << 3;
            row("6 x Left across") << rich << false << int(Qt::Key_Left) << none << 6 << 3 << false << -3 << -3;
            row("6 x Shift+Right across") << rich << false << int(Qt::Key_Right) << shift << 6 << -3 << false << -3 << 3;
            row("6 x Shift+Left across") << rich << false << int(Qt::Key_Left) << shift << 6 << 3 << false << 3 << -3;
            row("Shift+Right near, not across") << rich << false << int(Qt::Key_Right) << shift << 2 << -3 << false << -3 << -1;
            row("2 x Ctrl+Right onto and past a break at a word start") << rich << true << int(Qt::Key_Right) << ctrl << 2 << -3 << false << 5 << 5;
            row("2 x Ctrl+Left onto and past a break at a word start") << rich << true << int(Qt::Key_Left) << ctrl << 2 << 2 << false << -5 << -5;
            row("2 x Ctrl+Shift+Right across") << rich << true << int(Qt::Key_Right) << ctrlShift << 2 << -3 << false << -3 << 5;
            row("Ctrl+Right from the end of a piece") << rich << true << int(Qt::Key_Right) << ctrl << 1 << 0 << true << 5 << 5;
        }
    }

    void keys_atHiddenBreak_passOneCharacterOrWordEach()
    {
        QFETCH(bool, rich);
        QFETCH(bool, spaced);
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(int, presses);
        QFETCH(int, start);
        QFETCH(bool, pieceEnd);
        QFETCH(int, anchor);
        QFETCH(int, caret);
        Window w;
        TextView &view = *w.view;
        const int cut = loadLongLine(view, rich, spaced ? LongLine::Words : LongLine::UnbrokenRun);
        QVERIFY(cut > 0);
        QCOMPARE(view.isRich(), rich);
        // Positions after the break are one on from their text offsets.
        const int position = start < 0 || (start == 0 && pieceEnd) ? cut + start : cut + start + 1;
        view.select(position, 0);
        QSignalSpy announced(&view, &TextView::selectionChanged);
        QWidget *editor = shownEditor(view);
        for (int i = 0; i < presses; ++i)
            QTest::keyClick(editor, Qt::Key(key), modifiers);
        const qsizetype start_ = view.selectionStart();
        const qsizetype end = start_ + view.selectionLength();
        const bool backward = anchor > caret;
        QCOMPARE(textOffset(view, backward ? end : start_) - cut, anchor);
        QCOMPARE(textOffset(view, backward ? start_ : end) - cut, caret);
        if (anchor != caret) {
            const QString text = DocumentText::text(*view.document());
            QCOMPARE(view.selectedText(), text.mid(cut + std::min(anchor, caret), std::abs(caret - anchor)));
        }
        QCOMPARE(announced.count(), presses); // once a press, where the caret ends up
    }

    // A word move inside a word cut at hidden breaks takes the whole word,
    // however many pieces it spans.
    void wordMove_inWordCutByBreaks_takesTheWholeWord_data()
    {
        QTest::addColumn<bool>("rich");
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<int>("start"); // from the first break
        QTest::addColumn<int>("caret"); // from the start of the text
        QTest::addColumn<bool>("spaceAtCut"); // LongLine::SpaceAtCut, else UnbrokenRun
        const int afterRun = runStart + runLength + 1; // the start of "end"
        const Qt::KeyboardModifiers ctrl(Qt::ControlModifier);
        const Qt::KeyboardModifiers ctrlShift(Qt::ControlModifier | Qt::ShiftModifier);
        for (const bool rich : {false, true}) {
            const QByteArray layout = rich ? "rich, " : "plain, ";
            QTest::newRow(layout + "Ctrl+Right before the break") << rich << int(Qt::Key_Right) << ctrl << -3 << afterRun << false;
            QTest::newRow(layout + "Ctrl+Left after the break") << rich << int(Qt::Key_Left) << ctrl << 3 << runStart << false;
            QTest::newRow(layout + "Ctrl+Shift+Left after the break") << rich << int(Qt::Key_Left) << ctrlShift << 3 << runStart << false;
            // The next word starts after the space that begins the next piece.
            const int endWord = (rich ? 8192 : 4096) + 1;
            QTest::newRow(layout + "Ctrl+Right to a word after the space at the break") << rich << int(Qt::Key_Right) << ctrl << -3 << endWord << true;
        }
    }

    void wordMove_inWordCutByBreaks_takesTheWholeWord()
    {
        QFETCH(bool, rich);
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(int, start);
        QFETCH(int, caret);
        QFETCH(bool, spaceAtCut);
        Window w;
        TextView &view = *w.view;
        const int cut = loadLongLine(view, rich, spaceAtCut ? LongLine::SpaceAtCut : LongLine::UnbrokenRun);
        QVERIFY(cut > runStart);
        if (spaceAtCut)
            QCOMPARE(DocumentText::text(*view.document()).mid(cut, 4), u" end"_qs);
        const int from = start < 0 ? cut + start : cut + start + 1;
        view.select(from, 0);
        QTest::keyClick(shownEditor(view), Qt::Key(key), modifiers);
        const bool left = key == Qt::Key_Left;
        const qsizetype at = left ? view.selectionStart() : view.selectionStart() + view.selectionLength();
        QCOMPARE(textOffset(view, at), caret);
        if (modifiers & Qt::ShiftModifier) {
            const QString text = DocumentText::text(*view.document());
            QCOMPARE(view.selectedText(), text.mid(runStart, cut + start - runStart));
        } else {
            QCOMPARE(view.selectionLength(), 0);
        }
    }

    // A double click selects the word under the pointer whole, also when the
    // line's pieces cut it (here at several breaks).
    void doubleClick_wordCutByBreaks_selectsTheWholeWord_data()
    {
        QTest::addColumn<bool>("rich");
        QTest::addColumn<int>("at"); // from the first break
        for (const bool rich : {false, true}) {
            const QByteArray layout = rich ? "rich, " : "plain, ";
            QTest::newRow(layout + "just before the break") << rich << -2;
            QTest::newRow(layout + "just after the break") << rich << 2;
            QTest::newRow(layout + "far from the break") << rich << -3000;
        }
    }

    void doubleClick_wordCutByBreaks_selectsTheWholeWord()
    {
        QFETCH(bool, rich);
        QFETCH(int, at);
        Window w;
        TextView &view = *w.view;
        const int cut = loadLongLine(view, rich, LongLine::UnbrokenRun);
        QVERIFY(cut > runStart && cut < runStart + runLength);
        const int position = at < 0 ? cut + at : cut + at + 1;
        const QPoint point = characterPoint(view, position);
        QWidget *viewport = shownEditor(view)->viewport();
        const int scroll = shownEditor(view)->verticalScrollBar()->value();
        QTest::mouseDClick(viewport, Qt::LeftButton, {}, point);
        QCOMPARE(view.selectedText(), QString::fromLatin1(unbrokenRun()));
        // The word's end is far off: the text stays where it was clicked.
        QCOMPARE(shownEditor(view)->verticalScrollBar()->value(), scroll);
    }

    // A drag grows by words once it leaves the word it began in; a word cut
    // by a hidden break is one word, so a drag across the break inside it
    // selects characters, as within any word.
    void mouseDrag_inWordCutByBreak_oneWord_data()
    {
        QTest::addColumn<bool>("rich");
        QTest::newRow("plain") << false;
        QTest::newRow("rich") << true;
    }

    void mouseDrag_inWordCutByBreak_oneWord()
    {
        QFETCH(bool, rich);
        const int to = 3; // from the break; the drag starts 3 before it
        Window w;
        TextView &view = *w.view;
        const int cut = loadLongLine(view, rich, LongLine::UnbrokenRun);
        QVERIFY(cut > runStart + 3);
        const QPoint start = characterPoint(view, cut - 3);
        view.select(cut - 3, 0);
        QWidget *viewport = shownEditor(view)->viewport();
        const QRect end = view.characterRect(cut + to + 1);
        const QPoint target = viewport->mapFromGlobal(end.center());
        sendMouse(viewport, QEvent::MouseButtonPress, start - QPoint(2, 0), Qt::LeftButton);
        sendMouse(viewport, QEvent::MouseMove, target, Qt::LeftButton);
        sendMouse(viewport, QEvent::MouseButtonRelease, target, Qt::NoButton);
        QCOMPARE(view.selectedText(), DocumentText::text(*view.document()).mid(cut - 3, 3 + to));
    }

    void mouseDrag_acrossWords_growsByWords_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QString>("text");
        // "alpha beta gamma delta": alpha 0-5, beta 6-10, gamma 11-16
        QTest::newRow("within one word, by characters") << 1 << 3 << "lp";
        // From inside "alpha" to inside "gamma" both ends grow to whole words, giving 0 to 16. The
        // next row makes the same drag backwards and must select the same text.
        QTest::newRow("forward into a later word") << 2 << 13 << "alpha beta gamma";
        QTest::newRow("backward into an earlier word") << 13 << 2 << "alpha beta gamma";
        // Position 5 is the end of "alpha": the start still grows back to the word's beginning,
        // but the space is not taken in.
        QTest::newRow("onto the next space") << 2 << 5 << "alpha";
    }

    void mouseDrag_acrossWords_growsByWords()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QString, text);
        Window w;
        w.view->load(write("words.txt", "alpha beta gamma delta"));
        QPlainTextEdit *editor = plainEditor(*w.view);
        QWidget *viewport = editor->viewport();
        const QPoint start = pointAt(editor, from);
        // pointAt() gives the middle of a character, where the nearest caret position could be on
        // either side. One pixel to the left settles it on the side before the character, so a
        // drag from 1 to 3 selects "lp".
        sendMouse(viewport, QEvent::MouseButtonPress, start - QPoint(1, 0), Qt::LeftButton);
        sendMouse(viewport, QEvent::MouseMove, pointAt(editor, to) - QPoint(1, 0), Qt::LeftButton);
        sendMouse(viewport, QEvent::MouseButtonRelease, pointAt(editor, to) - QPoint(1, 0),
                  Qt::NoButton);
        QCOMPARE(w.view->selectedText(), text);
    }

    void load_big_firstScreenAtOnceRestLater()
    {
        TextView view;
        QSignalSpy loading(&view, &TextView::loadingChanged);
        QSignalSpy cut(&view, &TextView::loadCut);
        const QByteArray bytes = bigText();
        view.load(write("big.txt", bytes));
        QVERIFY(view.isLoading());
        QVERIFY(!view.document()->isEmpty());
        // Shows that load() returned with a part of the text in the document; the rest comes while
        // the wait below runs the event loop.
        QVERIFY(view.document()->characterCount() < textOf(bytes).size());
        QCOMPARE(view.selectionStart(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(!view.isLoading(), 30000);
        QCOMPARE(view.document()->toPlainText(), textOf(bytes));
        // One true when the load starts and one false when it ends, however many pieces come in
        // between.
        QCOMPARE(loading.count(), 2);
        QCOMPARE(loading.at(0).at(0).toBool(), true);
        QCOMPARE(loading.at(1).at(0).toBool(), false);
        QCOMPARE(cut.count(), 0);
    }

    // A jump to a range near the end while the file is still being read: the
    // range is selected and in view once it is in; a later jump or load
    // drops one still waiting.
    void showRange_duringLoad_selectsOnceIn_data()
    {
        QTest::addColumn<QString>("then"); // what follows the first jump
        QTest::newRow("nothing") << QString();
        QTest::newRow("another jump") << u"jump"_qs;
        QTest::newRow("another load") << u"load"_qs;
    }

    void showRange_duringLoad_selectsOnceIn()
    {
        QFETCH(QString, then);
        Window w;
        const QByteArray bytes = bigText();
        w.view->load(write("big.txt", bytes));
        QVERIFY(w.view->isLoading());
        const QString text = textOf(bytes);
        const qsizetype last = text.lastIndexOf(u"entry"_qs);
        QVERIFY(last > w.view->document()->characterCount());
        w.view->showRange(last, 5);
        QCOMPARE(w.view->selectionLength(), 0);
        if (then == u"jump") {
            w.view->showRange(6, 1);
            QCOMPARE(w.view->selectedText(), u"0"_qs); // in already: at once
        } else if (then == u"load") {
            w.view->load(write("next.txt", "entry next\r\n"));
        }
        QTRY_VERIFY_WITH_TIMEOUT(!w.view->isLoading(), 30000);
        QTest::qWait(50);
        if (then.isEmpty()) {
            QCOMPARE(w.view->selectionStart(), last);
            QCOMPARE(w.view->selectedText(), u"entry"_qs);
            QPlainTextEdit *editor = plainEditor(*w.view);
            QVERIFY(editor->verticalScrollBar()->value() > 0);
            QVERIFY(editor->viewport()->rect().contains(editor->cursorRect()));
        } else if (then == u"jump") {
            QCOMPARE(w.view->selectionStart(), 6);
            QCOMPARE(w.view->selectedText(), u"0"_qs);
        } else {
            QCOMPARE(w.view->selectionLength(), 0);
            QCOMPARE(w.view->document()->toPlainText(), u"entry next\n"_qs);
        }
    }

    // A jump to a range off screen brings it to the middle of the view, with
    // the lines around it, not to the bottom line; a range on screen already
    // leaves the view where it is.
    void showRange_offScreen_comesToTheMiddle_data()
    {
        QTest::addColumn<bool>("rich");
        QTest::addColumn<int>("line"); // the line whose "entry" is shown
        QTest::newRow("plain, far down") << false << 400;
        QTest::newRow("rich, far down") << true << 400;
        QTest::newRow("plain, on screen") << false << 2;
        QTest::newRow("rich, on screen") << true << 2;
    }

    void showRange_offScreen_comesToTheMiddle()
    {
        QFETCH(bool, rich);
        QFETCH(int, line);
        Window w;
        QByteArray lines;
        for (int i = 0; i < 600; ++i)
            lines += "entry " + QByteArray::number(i) + (rich ? "\\par\n" : "\r\n");
        w.view->load(rich ? write("lines.rtf", "{\\rtf1\\ansi " + lines + "}")
                          : write("lines.txt", lines));
        QTRY_VERIFY_WITH_TIMEOUT(!w.view->isLoading(), 30000);
        QAbstractScrollArea *editor = shownEditor(*w.view);
        QCOMPARE(w.view->isRich(), rich);
        const QString text = DocumentText::text(*w.view->document());
        const qsizetype start = text.indexOf(u"entry "_qs + QString::number(line) + u'\n');
        QVERIFY(start > 0);
        const int before = editor->verticalScrollBar()->value();

        w.view->showRange(start, 5);

        QCOMPARE(w.view->selectedText(), u"entry"_qs);
        const QRect shown = w.view->characterRect(start + 5);
        const QRect caret(editor->viewport()->mapFromGlobal(shown.topLeft()), shown.size());
        const int height = editor->viewport()->height();
        if (line > 100) {
            QVERIFY2(caret.center().y() > height / 3 && caret.center().y() < height * 2 / 3,
                     qPrintable(u"caret at %1 of %2"_qs.arg(caret.center().y()).arg(height)));
        } else {
            QCOMPARE(editor->verticalScrollBar()->value(), before);
        }
    }

    // A new width, a zoom or a font lays rich text out again from its top;
    // the view keeps the text it showed at its top, coming back to it once
    // the layout has reached it (far down it waits at the top meanwhile:
    // painting there would lay everything above out at once). A move of the
    // reader's own before that is left as it is.
    void keepsPlace_acrossNewLayout_data()
    {
        QTest::addColumn<QString>("gesture");
        QTest::addColumn<int>("entry"); // the entry brought to the top first
        QTest::addColumn<bool>("moved"); // Ctrl+Home at once after the gesture
        for (const QString &gesture : {u"narrower"_qs, u"zoom"_qs, u"font"_qs}) {
            QTest::newRow(qPrintable(gesture + u", near"_qs)) << gesture << 300 << false;
            QTest::newRow(qPrintable(gesture + u", far"_qs)) << gesture << 55000 << false;
        }
        QTest::newRow("narrower, then Ctrl+Home") << u"narrower"_qs << 55000 << true;
    }

    void keepsPlace_acrossNewLayout()
    {
        QFETCH(QString, gesture);
        QFETCH(int, entry);
        QFETCH(bool, moved);
        Window w;
        QByteArray rtf = "{\\rtf1\\ansi ";
        for (int i = 0; i < 60000; ++i)
            rtf += "entry " + QByteArray::number(i) + " text\\par\n";
        w.view->load(write("entries.rtf", rtf + "}"));
        QTRY_VERIFY_WITH_TIMEOUT(!w.view->isLoading(), 30000);
        auto *editor = w.view->findChild<QTextEdit *>(QStringLiteral("richEditor"));
        QVERIFY(editor && w.view->isRich());
        const QString text = DocumentText::text(*w.view->document());
        const qsizetype place = text.indexOf(u"entry "_qs + QString::number(entry) + u' ');
        QVERIFY(place > 0);
        // The entry at the top of the view.
        QTextCursor at(editor->document());
        at.setPosition(int(place));
        QScrollBar *bar = editor->verticalScrollBar();
        bar->setValue(bar->value() + editor->cursorRect(at).top());
        if (moved)
            w.view->select(place, 0); // the caret there, Ctrl+Home then moves it
        QCOMPARE(editor->cursorForPosition(QPoint(1, 1)).block().text(), text.mid(place, text.indexOf(u'\n', place) - place));

        if (gesture == u"narrower")
            w.window.resize(300, 300);
        else if (gesture == u"zoom")
            w.view->zoomBy(2);
        else
            w.view->setViewFont(QFont(w.view->viewFont().family(), w.view->viewFont().pointSize() + 3));
        if (moved)
            QTest::keyClick(editor, Qt::Key_Home, Qt::ControlModifier);

        const auto topEntry = [&] { return editor->cursorForPosition(QPoint(1, 1)).block().text(); };
        if (moved) {
            // The layout reaches the place, and the view stays at the top.
            QTRY_VERIFY_WITH_TIMEOUT(editor->document()->findBlock(int(place)).layout()->lineCount() > 0, 10000);
            QTest::qWait(50);
            QCOMPARE(bar->value(), 0);
        } else {
            const QString wanted = u"entry "_qs + QString::number(entry) + u" text"_qs;
            QTRY_COMPARE_WITH_TIMEOUT(topEntry(), wanted, 10000);
            QVERIFY(editor->cursorRect(at).top() >= -editor->fontMetrics().height());
        }
    }

    void load_replacesUnfinishedLoad_data()
    {
        QTest::addColumn<QByteArray>("next");
        QTest::newRow("by a small file") << QByteArray("other text");
        QTest::newRow("by another big file") << bigText(30000).replace("entry", "item");
    }

    void load_replacesUnfinishedLoad()
    {
        QFETCH(QByteArray, next);
        TextView view;
        QSignalSpy loading(&view, &TextView::loadingChanged);
        view.load(write("first.txt", bigText()));
        QVERIFY(view.isLoading());
        view.load(write("next.txt", next));
        QTRY_VERIFY_WITH_TIMEOUT(!view.isLoading(), 30000);
        // Nothing of the first file arrives afterwards.
        QTest::qWait(100);
        QCOMPARE(view.document()->toPlainText(), textOf(next));
        // The first load's true and the final false are all there is: replacing a running load
        // announces neither an end nor a second start, even if the new file is big too.
        QCOMPARE(loading.count(), 2);
        QCOMPARE(loading.at(1).at(0).toBool(), false);
    }

    void keys_duringLoad_workOnWhatIsIn_data()
    {
        QTest::addColumn<QKeySequence>("keys");
        QTest::addColumn<bool>("selectsAll");
        QTest::newRow("Ctrl+A") << QKeySequence(QKeySequence::SelectAll) << true;
        QTest::newRow("Ctrl+End") << QKeySequence(QKeySequence::MoveToEndOfDocument) << false;
    }

    void keys_duringLoad_workOnWhatIsIn()
    {
        QFETCH(QKeySequence, keys);
        QFETCH(bool, selectsAll);
        Window w;
        TextView &view = *w.view;
        QObject::connect(&view, &TextView::selectionChanged, &view, &TextView::copySelection);
        const QByteArray bytes = bigText();
        view.load(write("keys-big.txt", bytes));
        QVERIFY(view.isLoading());
        QTest::keySequence(shownEditor(view), keys);
        // The text length reached so far, without the final separator. It is read right before the
        // comparisons because it grows whenever the event loop runs.
        const qsizetype inNow = view.document()->characterCount() - 1;
        QCOMPARE(view.selectionStart(), selectsAll ? 0 : inNow);
        QCOMPARE(view.selectionLength(), selectsAll ? inNow : 0);
        // Whoever pastes at once gets the whole file: the clipboard's snapshot
        // has the rest read when it is asked for its text.
        if (selectsAll) {
            // Proves that the load is still going on, so the full text found on the clipboard next
            // cannot come from a finished document.
            QVERIFY(view.isLoading());
            QCOMPARE(QGuiApplication::clipboard()->text(), textOf(bytes));
        }
        // As the rest arrives, the selection's end (or the caret) stays at the
        // end of the text.
        QTRY_VERIFY_WITH_TIMEOUT(!view.isLoading(), 30000);
        // The same two expectations as above, now with the full length: a selection made on the
        // part must have grown, and a caret at its end must have moved along.
        const qsizetype all = textOf(bytes).size();
        QCOMPARE(view.selectionStart(), selectsAll ? 0 : all);
        QCOMPARE(view.selectionLength(), selectsAll ? all : 0);
        if (selectsAll)
            QCOMPARE(QGuiApplication::clipboard()->text(), textOf(bytes));
    }

    // A program that pastes a selection running on to the end of a file still
    // being read waits for the rest; the window goes on answering meanwhile,
    // and a selection made meanwhile reaches the clipboard afterwards.
    void paste_duringLoad_windowAnswersWhileTheRestArrives()
    {
        Window w;
        TextView &view = *w.view;
        QObject::connect(&view, &TextView::selectionChanged, &view, &TextView::copySelection);
        const QByteArray bytes = bigText(400000);
        view.load(write("paste-big.txt", bytes));
        QTest::keySequence(shownEditor(view), QKeySequence::SelectAll);
        QVERIFY(view.isLoading());
        int ticks = 0;
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            if (++ticks == 1)
                view.select(0, 5); // a new selection while the paste waits
        });
        ticker.start(0);
        QCOMPARE(QGuiApplication::clipboard()->text(), textOf(bytes));
        ticker.stop();
        QVERIFY(ticks > 0);
        QTRY_COMPARE(QGuiApplication::clipboard()->text(), textOf(bytes).left(5));
    }

    // The formatted forms of a big selection are built a piece at a time for
    // the program that pastes one: the window answers meanwhile, and the form
    // holds the whole selection, formatting and tables included.
    void pasteFormatted_bigSelection_windowAnswersWhileItIsBuilt_data()
    {
        QTest::addColumn<QString>("format");
        // Entries a part: the RTF is built some times faster than the HTML.
        QTest::addColumn<int>("entries");
        QTest::newRow("HTML") << u"text/html"_qs << 300;
        for (const QString &rtf : rtfFormats())
            QTest::newRow(qPrintable(rtf)) << rtf << 3000;
    }

    void pasteFormatted_bigSelection_windowAnswersWhileItIsBuilt()
    {
        QFETCH(QString, format);
        QFETCH(int, entries);
        Window w;
        TextView &view = *w.view;
        QObject::connect(&view, &TextView::selectionChanged, &view, &TextView::copySelection);
        QByteArray rtf("{\\rtf1\\ansi ");
        for (int i = 0; i < 40; ++i) {
            for (int j = 0; j < entries; ++j)
                rtf += "{\\b w" + QByteArray::number(i * entries + j) + "} meaning\\par\n";
            rtf += "\\trowd\\cellx2000\\cellx4000\\pard\\intbl a\\cell b\\cell\\row\\pard ";
        }
        view.load(write("formatted-big.rtf", rtf + "last\\par}"));
        QTRY_VERIFY_WITH_TIMEOUT(!view.isLoading(), 60000);
        QTest::keySequence(shownEditor(view), QKeySequence::SelectAll);
        int ticks = 0;
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
        ticker.start(0);
        const QByteArray data = QGuiApplication::clipboard()->mimeData()->data(format);
        ticker.stop();
        QVERIFY(ticks > 0);
        QTextDocument pasted;
        if (format == u"text/html"_qs) {
            pasted.setHtml(QString::fromUtf8(data));
        } else {
            RtfReader reader(&pasted);
            QVERIFY(reader.addData(data));
            QVERIFY(reader.finish());
        }
        const QString text = pasted.toPlainText();
        QVERIFY(text.startsWith(u"w0 meaning"_qs));
        const QString lastEntry = u"w%1"_qs.arg(40 * entries - 1);
        QVERIFY(text.contains(lastEntry + u" meaning"_qs));
        QVERIFY(text.endsWith(u"last"_qs));
        QCOMPARE(pasted.rootFrame()->childFrames().size(), 40);
        QTextCursor lastWord = pasted.find(lastEntry);
        QVERIFY(lastWord.charFormat().fontWeight() > QFont::Normal);
    }

    void load_readErrorLate_viewAsBeforeAndReported()
    {
        Window w;
        TextView &view = *w.view;
        view.load(manyLines());
        view.select(2000, 5);
        const int scroll = shownEditor(view)->verticalScrollBar()->value();
        QVERIFY(scroll > 0);
        const QTextDocument *before = view.document();
        QSignalSpy failed(&view, &TextView::loadFailed);

        const QByteArray bytes = bigText();
        // The view takes over the device, which fails partway. load() still returns normally with
        // the loading under way, so the error is reported through loadFailed instead of being
        // raised here.
        view.load(std::make_unique<FailingDevice>(bytes, bytes.size() / 2),
                  ReadingMode::PlainText, "late.txt");
        QVERIFY(view.isLoading());
        // The unfinished text is already on show in another document. The earlier one has to be
        // kept alive until the load ends, because a late failure brings back that same object with
        // its selection and scroll position.
        QVERIFY(view.document() != before);
        QTRY_COMPARE_WITH_TIMEOUT(failed.count(), 1, 30000);
        QCOMPARE(failed.at(0).at(0).toString(), "Failed to Load Stream");
        QVERIFY(!view.isLoading());
        QCOMPARE(view.document(), before);
        QCOMPARE(view.selectionStart(), 2000);
        QCOMPARE(view.selectionLength(), 5);
        QCOMPARE(shownEditor(view)->verticalScrollBar()->value(), scroll);
    }

    void load_overCapacity_cutAndReported()
    {
        // Lines of 98 letters and CR LF give 99 characters each.
        QByteArray line(98, 'w');
        line += "\r\n";
        auto buffer = std::make_unique<QBuffer>();
        buffer->setData(line.repeated(ViewCapacity::characters / 99 + 1000));
        QVERIFY(buffer->open(QIODevice::ReadOnly));
        TextView view;
        QSignalSpy cut(&view, &TextView::loadCut);
        view.load(std::move(buffer), ReadingMode::PlainText, "словарь.txt");
        QTRY_VERIFY_WITH_TIMEOUT(!view.isLoading(), 120000);
        QCOMPARE(view.document()->characterCount() - 1, ViewCapacity::characters);
        QCOMPARE(cut.count(), 1);
        QCOMPARE(cut.at(0).at(0).toString(),
                 Messages::fileCut(u"словарь.txt"_qs, ViewCapacity::characters));
    }

    void setViewFont_plainTextFollows()
    {
        TextView view;
        QFont first(QStringLiteral("DejaVu Sans Mono"), 11);
        // Set before anything is loaded, so the first check shows that a document loaded
        // afterwards takes the font. The second call checks that the document on show follows too.
        view.setViewFont(first);
        view.load(write("font.txt", "plain www.a.ru"));
        QCOMPARE(view.document()->defaultFont(), first);
        QFont later(QStringLiteral("DejaVu Serif"), 15);
        later.setBold(true);
        view.setViewFont(later);
        QCOMPARE(view.viewFont(), later);
        QCOMPARE(view.document()->defaultFont(), later);
        QCOMPARE(plainEditor(view)->font(), later);
        // Characters carry no face of their own, so they show in the new font.
        QTextCursor cursor(const_cast<QTextDocument *>(view.document()));
        cursor.setPosition(10);
        // resolve() fills in from the default font just what the character's format leaves unset.
        // A family set on the characters would win here and differ from the new one.
        QCOMPARE(cursor.charFormat().font().resolve(view.document()->defaultFont()).family(),
                 later.family());
    }

    // Zoom shows the chosen font larger or smaller for the run: the keys and
    // Ctrl+wheel, in both layouts; the chosen font stays the chosen one.
    void zoom_keysAndWheel_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("gesture");
        QTest::addColumn<int>("steps");
        for (const QString &file : {u"zoom.txt"_qs, u"zoom.rtf"_qs}) {
            QTest::newRow(qPrintable(file + " Ctrl+=")) << file << "Ctrl+=" << 1;
            QTest::newRow(qPrintable(file + " Ctrl++")) << file << "Ctrl++" << 1;
            QTest::newRow(qPrintable(file + " Ctrl+-")) << file << "Ctrl+-" << -1;
            QTest::newRow(qPrintable(file + " Ctrl+wheel up")) << file << "wheel up" << 1;
            QTest::newRow(qPrintable(file + " Ctrl+wheel down")) << file << "wheel down" << -1;
        }
    }

    void zoom_keysAndWheel()
    {
        QFETCH(QString, file);
        QFETCH(QString, gesture);
        QFETCH(int, steps);
        TextView view;
        const QFont chosen(QStringLiteral("DejaVu Sans Mono"), 12);
        view.setViewFont(chosen);
        view.load(write(file.toUtf8().constData(), file.endsWith(u"rtf") ? "{\\rtf1 plain text}" : "plain text"));
        view.resize(300, 200);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.setFocus();
        QAbstractScrollArea *editor = shownEditor(view);
        QCOMPARE(view.isRich(), file.endsWith(u"rtf"));
        QWidget *viewport = editor->viewport();
        const auto wheel = [&](int delta) {
            QWheelEvent event(QPointF(20, 20), viewport->mapToGlobal(QPointF(20, 20)), QPoint(),
                              QPoint(0, delta), Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(viewport, &event);
        };
        // How tall the first line is laid out: the zoom shows in it, for the
        // plain text's default font and the rich text's own sizes alike.
        const auto lineHeight = [&] {
            const QTextDocument *document = view.document();
            return document->documentLayout()->blockBoundingRect(document->begin()).height();
        };
        const qreal before = lineHeight();
        if (gesture == "Ctrl+=")
            QTest::keyClick(editor, Qt::Key_Equal, Qt::ControlModifier);
        else if (gesture == "Ctrl++")
            QTest::keyClick(editor, Qt::Key_Plus, Qt::ControlModifier);
        else if (gesture == "Ctrl+-")
            QTest::keyClick(editor, Qt::Key_Minus, Qt::ControlModifier);
        else
            wheel(gesture == "wheel up" ? 120 : -120);
        QCOMPARE(view.zoomSteps(), steps);
        QCOMPARE(view.viewFont(), chosen);
        QCOMPARE(view.shownFont().pointSize(), chosen.pointSize() + steps * 2);
        if (steps > 0)
            QVERIFY2(lineHeight() > before, qPrintable(QString::number(lineHeight())));
        else
            QVERIFY2(lineHeight() < before, qPrintable(QString::number(lineHeight())));
        // Rich text is zoomed by the resolution of its layout, its default
        // font staying the chosen one (a size in points).
        const int defaultSize = view.isRich() ? chosen.pointSize() : chosen.pointSize() + steps * 2;
        QCOMPARE(view.document()->defaultFont().pointSize(), defaultSize);
        QCOMPARE(editor->font().pointSize(), defaultSize);

        // Ctrl+0 goes back to the chosen font; a new chosen font ends a zoom.
        QTest::keyClick(editor, Qt::Key_0, Qt::ControlModifier);
        QCOMPARE(view.zoomSteps(), 0);
        QCOMPARE(view.shownFont(), chosen);
        QCOMPARE(view.document()->defaultFont(), chosen);
        QCOMPARE(lineHeight(), before);
        wheel(120);
        QCOMPARE(view.zoomSteps(), 1);
        const QFont later(QStringLiteral("DejaVu Serif"), 15);
        view.setViewFont(later);
        QCOMPARE(view.zoomSteps(), 0);
        QCOMPARE(view.shownFont(), later);
        // A loaded file shows in the zoomed font too.
        view.zoomBy(-1);
        view.load(write("next.txt", "next"));
        QCOMPARE(view.document()->defaultFont().pointSize(), 13);
    }

    // The zoom is kept across picks in both layouts, zoomed in and out alike:
    // a file picked while the view is zoomed shows its first line as tall as
    // one zoomed by the keys after the pick.
    void zoom_pickedWhileZoomed_showsSteps_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("steps");
        for (const QString &file : {u"zoom.txt"_qs, u"zoom.rtf"_qs}) {
            QTest::newRow(qPrintable(file + " zoomed out")) << file << -2;
            QTest::newRow(qPrintable(file + " zoomed in")) << file << 2;
        }
    }

    void zoom_pickedWhileZoomed_showsSteps()
    {
        QFETCH(QString, file);
        QFETCH(int, steps);
        const QByteArray path =
            write(file.toUtf8().constData(), file.endsWith(u"rtf") ? "{\\rtf1 plain text}" : "plain text");
        const QFont chosen(QStringLiteral("DejaVu Sans"), 12);
        const auto firstLineHeight = [](const TextView &view) {
            const QTextDocument *document = view.document();
            return document->documentLayout()->blockBoundingRect(document->begin()).height();
        };
        const auto shown = [&](TextView &view) {
            view.setViewFont(chosen);
            view.resize(300, 200);
            view.show();
            return QTest::qWaitForWindowExposed(&view);
        };

        TextView zoomedAfter;
        QVERIFY(shown(zoomedAfter));
        zoomedAfter.load(path);
        QTRY_VERIFY(!zoomedAfter.isLoading());
        const qreal unzoomed = firstLineHeight(zoomedAfter);
        zoomedAfter.zoomBy(steps);
        QCOMPARE(zoomedAfter.zoomSteps(), steps);
        const qreal expected = firstLineHeight(zoomedAfter);
        QVERIFY(steps > 0 ? expected > unzoomed : expected < unzoomed);

        TextView zoomedBefore;
        QVERIFY(shown(zoomedBefore));
        zoomedBefore.load(write("before.txt", "before"));
        zoomedBefore.zoomBy(steps);
        zoomedBefore.load(path);
        QTRY_VERIFY(!zoomedBefore.isLoading());
        QTRY_COMPARE(firstLineHeight(zoomedBefore), expected);
        QCOMPARE(zoomedBefore.zoomSteps(), steps);
        QCOMPARE(zoomedBefore.shownFont(), zoomedAfter.shownFont());
    }

    // An RTF file made tall by paragraph spacing: 2,400 paragraphs, each
    // after 22 inches of space, about 5 million pixels unzoomed.
    QByteArray tallRtf()
    {
        return write("tall.rtf", "{\\rtf1 " + QByteArray("\\sb31680 a\\par ").repeated(2400) + "}");
    }

    // The height the shown document is laid out to, laid out to its end.
    static qreal laidOutHeight(const TextView &view)
    {
        const QTextDocument *document = view.document();
        return document->documentLayout()->blockBoundingRect(document->lastBlock()).bottom();
    }

    // Zoomed, a rich document grows about with the square of the factor, and
    // Qt's rich layout never ends once it is taller than about 21 million
    // pixels: the zoom stops at the largest step that keeps the height
    // within the budget. Zooming out and Ctrl+0 work as ever.
    void zoom_tallRichText_stopsWithinBudget()
    {
        TextView view;
        const QFont chosen(QStringLiteral("DejaVu Sans"), 12);
        view.setViewFont(chosen);
        view.resize(400, 300);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.load(tallRtf());
        QTRY_VERIFY(!view.isLoading());
        QAbstractScrollArea *editor = shownEditor(view);
        QVERIFY(view.isRich());
        const qreal unzoomed = laidOutHeight(view);
        QVERIFY2(unzoomed > 4e6 && unzoomed < RichZoom::heightBudget / 2, qPrintable(QString::number(unzoomed)));

        for (int i = 0; i < 12; ++i)
            QTest::keyClick(editor, Qt::Key_Equal, Qt::ControlModifier);
        const int steps = view.zoomSteps();
        QVERIFY2(steps > 0 && steps < 12, qPrintable(QString::number(steps)));
        QCOMPARE(view.shownFont(), ViewZoom::zoomed(chosen, steps));
        const qreal zoomed = laidOutHeight(view);
        QVERIFY2(zoomed > unzoomed * ViewZoom::factor(chosen, steps) * 0.99
                     && zoomed <= RichZoom::heightBudget,
                 qPrintable(QString::number(zoomed)));
        // One step more would have gone past the budget, by the estimate.
        const double growth = ViewZoom::factor(chosen, steps + 1) / ViewZoom::factor(chosen, steps);
        QVERIFY(zoomed * growth * growth > RichZoom::heightBudget);
        QTest::keyClick(editor, Qt::Key_Plus, Qt::ControlModifier);
        QCOMPARE(view.zoomSteps(), steps);

        QTest::keyClick(editor, Qt::Key_Minus, Qt::ControlModifier);
        QCOMPARE(view.zoomSteps(), steps - 1);
        QVERIFY(laidOutHeight(view) < zoomed);
        QTest::keyClick(editor, Qt::Key_0, Qt::ControlModifier);
        QCOMPARE(view.zoomSteps(), 0);
        QCOMPARE(laidOutHeight(view), unzoomed);
    }

    // The zoom is kept across picks. A tall rich document picked while
    // zoomed shows the steps that fit from its first screen on (before its
    // layout could run past the budget); the next document shows the steps
    // chosen again.
    void zoom_tallRichTextPickedZoomed_showsStepsThatFit()
    {
        TextView view;
        const QFont chosen(QStringLiteral("DejaVu Sans"), 12);
        view.setViewFont(chosen);
        view.resize(400, 300);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.load(write("before.txt", "plain text"));
        view.zoomBy(10);
        QCOMPARE(view.zoomSteps(), 10);

        view.load(tallRtf());
        QVERIFY(view.isRich());
        const int steps = view.zoomSteps();
        QVERIFY2(steps > 0 && steps < 10, qPrintable(QString::number(steps)));
        QTRY_VERIFY(!view.isLoading());
        QCOMPARE(view.zoomSteps(), steps);
        QVERIFY2(laidOutHeight(view) <= RichZoom::heightBudget,
                 qPrintable(QStringLiteral("%1 px at %2 steps").arg(laidOutHeight(view)).arg(steps)));
        QCOMPARE(view.shownFont(), ViewZoom::zoomed(chosen, steps));

        view.load(write("after.txt", "plain text"));
        QCOMPARE(view.zoomSteps(), 10);
        QCOMPARE(view.document()->defaultFont(), ViewZoom::zoomed(chosen, 10));
        QCOMPARE(view.viewFont(), chosen);
    }

    // A narrower window makes a zoomed rich text taller: the zoom goes down
    // to the steps that fit before the layout could run past the budget, and
    // up again, as far as the height then known allows, when the window is
    // wide again. The fixture: 800 paragraphs, each after an empty one, both
    // after 22 inches of space, each of 150 letters of 36 points, a few
    // lines wide and many narrow.
    void zoom_narrowedRichText_goesDownAndBackUp()
    {
        const QByteArray paragraph = "\\sb31680\\fs72 \\par "
            + QByteArray("abcd ").repeated(30) + "\\par ";
        const QByteArray path = write("wide.rtf", "{\\rtf1 " + paragraph.repeated(800) + "}");
        TextView view;
        const QFont chosen(QStringLiteral("DejaVu Sans"), 12);
        view.setViewFont(chosen);
        view.resize(1000, 300);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.load(path);
        QTRY_VERIFY(!view.isLoading());
        for (int i = 0; i < 12; ++i)
            view.zoomBy(1);
        const int wide = view.zoomSteps();
        QVERIFY2(wide > 0 && wide < 12, qPrintable(QString::number(wide)));

        view.resize(250, 300);
        QTRY_VERIFY(view.zoomSteps() < wide);
        const int narrow = view.zoomSteps();
        // By an estimate made early in the layout at the new width, a few
        // per cent off: well within what the view holds.
        const qreal narrowHeight = laidOutHeight(view);
        QVERIFY2(narrowHeight < RichZoom::heightBudget * 1.1, qPrintable(QString::number(narrowHeight)));

        view.resize(1000, 300);
        QTRY_VERIFY_WITH_TIMEOUT(view.zoomSteps() > narrow, 30000);
        QVERIFY(view.zoomSteps() <= wide);
        QVERIFY(laidOutHeight(view) <= RichZoom::heightBudget);
        // A later pick shows the steps chosen by the keys.
        view.load(write("after.txt", "plain text"));
        QCOMPARE(view.zoomSteps(), wide);
    }

    // A file whose first read shows no text (an RTF of many control words
    // before its first letter): the caret stays at the start while the text
    // comes in, as for every other file.
    void load_firstReadEmpty_caretStaysAtStart()
    {
        TextView view;
        const QByteArray rtf = "{\\rtf1 " + QByteArray("\\b0 ").repeated(21000) + "first words\\par more\\par}";
        view.load(write("late.rtf", rtf));
        QCOMPARE(view.document()->characterCount(), 1); // nothing to show yet
        QTRY_VERIFY_WITH_TIMEOUT(!view.isLoading(), 30000);
        QVERIFY(view.document()->characterCount() > 10);
        QCOMPARE(view.selectionStart(), 0);
        QCOMPARE(view.selectionLength(), 0);
        // And a caret the user moves after that moves as ever.
        QTest::keyClick(shownEditor(view), Qt::Key_Right, Qt::ShiftModifier);
        QCOMPARE(view.selectionLength(), 1);
    }

    // A rich document is laid out once when it is picked and after a change
    // of width, on a finite page as wide as the editor's viewport. (Qt's
    // editor lays it out on its endless page first, and a hidden one at the
    // size it had: up to six layouts of the first screen at a pick.)
    void richText_pickedAfterOtherText_laidOutOnceOnAFinitePage_data()
    {
        QTest::addColumn<bool>("afterRichText");
        QTest::newRow("after plain text") << false;
        QTest::newRow("after rich text") << true;
    }

    void richText_pickedAfterOtherText_laidOutOnceOnAFinitePage()
    {
        QFETCH(bool, afterRichText);
        TextView view;
        view.resize(400, 300);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // Both taller than the view, so that its scroll bar stays as it is.
        view.load(afterRichText ? write("before.rtf", richParagraphs(200)) : manyLines());
        QTRY_VERIFY(!view.isLoading());
        QCOMPARE(view.isRich(), afterRichText);
        const LayoutCount layouts;
        view.load(write("picked.rtf", richParagraphs(100)));
        QTRY_VERIFY(!view.isLoading());
        QVERIFY(view.isRich());
        QCOMPARE(layouts(), 1);
        checkFinitePageAtViewportWidth(view);
    }

    void richText_widthChange_laidOutOnceOnAFinitePage_data()
    {
        QTest::addColumn<int>("paragraphs");
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("scrollBarComes");
        QTest::newRow("wider") << 200 << 600 << false;
        QTest::newRow("narrower") << 200 << 250 << false;
        // Its layout at the new width shows the scroll bar, which narrows the
        // page again.
        QTest::newRow("narrower, the scroll bar comes") << 1 << 120 << true;
    }

    void richText_widthChange_laidOutOnceOnAFinitePage()
    {
        QFETCH(int, paragraphs);
        QFETCH(int, width);
        QFETCH(bool, scrollBarComes);
        TextView view;
        view.resize(400, 300);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.load(write("width.rtf", richParagraphs(paragraphs)));
        QTRY_VERIFY(!view.isLoading());
        auto *editor = static_cast<QTextEdit *>(shownEditor(view));
        QTRY_VERIFY(isLaidOut(view.document()->lastBlock()));
        QCOMPARE(editor->verticalScrollBar()->isVisible(), !scrollBarComes);
        const LayoutCount layouts(editor->document());
        const int viewportWidth = editor->viewport()->width();
        view.resize(width, 300);
        QTRY_VERIFY(editor->viewport()->width() != viewportWidth);
        QVERIFY(editor->verticalScrollBar()->isVisible());
        if (!scrollBarComes)
            QCOMPARE(layouts(), 1);
        checkFinitePageAtViewportWidth(view);
    }

    void setViewColor_setsTextColour()
    {
        TextView view;
        view.setViewColor(Qt::darkRed);
        QCOMPARE(view.viewColor(), QColor(Qt::darkRed));
        QCOMPARE(plainEditor(view)->palette().color(QPalette::Text), QColor(Qt::darkRed));
        // An invalid colour takes the choice back: the text returns to the colour the
        // application's palette gives this kind of widget.
        view.setViewColor(QColor());
        QVERIFY(!view.viewColor().isValid());
        QCOMPARE(plainEditor(view)->palette().color(QPalette::Text),
                 QApplication::palette(plainEditor(view)).color(QPalette::Text));
    }
};

TALVIR_TEST_MAIN(TestTextView)
#include "tst_textview.moc"
