#include "common/cp1251.h"
#include "ui/crosssearchwindow.h"
#include "ui/errorbox.h"
#include "ui/mainwindow.h"
#include "ui/searchhitlist.h"
#include "ui/textview.h"
#include "support/testmain.h"
#include "support/workingfolder.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QMouseEvent>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QCheckBox>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QToolButton>
#include <QtTest>

#include <memory>

namespace {

// The file, its text in Windows-1251.
void writeText(const QString &name, const QString &text)
{
    QFile file(name);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(name));
    file.write(Cp1251::encode(text).value());
}

using Range = std::pair<qsizetype, qsizetype>;

// A double click as the window system delivers it: press, release, and a
// second press that also comes as a double click (QTest::mouseDClick() leaves
// that second press out, and an item view takes the double click for a press).
void doubleClick(QWidget *widget, QPoint at)
{
    const QPointF local(at);
    const QPointF global(widget->mapToGlobal(at));
    const auto send = [&](QEvent::Type type, Qt::MouseButtons buttons) {
        QMouseEvent event(type, local, global, Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(widget, &event);
    };
    send(QEvent::MouseButtonPress, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, Qt::NoButton);
    send(QEvent::MouseButtonPress, Qt::LeftButton);
    send(QEvent::MouseButtonDblClick, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, Qt::NoButton);
}

Range selection(const MainWindow &window)
{
    return {window.view()->selectionStart(), window.view()->selectionLength()};
}

} // namespace

// The search window driven as a user drives it, in the main window, with the
// event loop running: the keys go to the focused widgets.
class TestCrossSearchWindow : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<WorkingFolder> m_folder;
    QStringList m_boxes;
    std::unique_ptr<MainWindow> m_window;
    CrossSearchWindow *m_search = nullptr;
    QLineEdit *m_field = nullptr;

    QString summary() const { return m_search->findChild<QLabel *>("summaryLabel")->text(); }
    QAbstractItemView *list() const { return m_search->findChild<QAbstractItemView *>("hitList"); }
    QString chooserText() const { return m_window->sectionChooser()->currentText(); }
    QString clipboard() const { return QGuiApplication::clipboard()->text(); }

    // Ctrl+Shift+F in the main window opens the search with the focus in its field.
    bool openSearch()
    {
        QTest::keyClick(m_window.get(), Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
        m_search = m_window->findChild<CrossSearchWindow *>("crossSearchWindow");
        if (!m_search || !QTest::qWaitFor([this] { return m_search->isVisible(); }))
            return false;
        m_field = m_search->findChild<QLineEdit *>("queryField");
        return m_field && QTest::qWaitFor([this] { return m_field->hasFocus(); });
    }

    // Types text into the query field and waits for the search to end.
    bool typeAndWait(const QString &text)
    {
        // A key for each character, as a keyboard with that letter gives it
        // (QTest::keyClicks() knows only ASCII keys).
        for (const QChar c : text)
            QTest::sendKeyEvent(QTest::Click, m_field, Qt::Key_unknown, QString(c), Qt::NoModifier);
        return QTest::qWaitFor([this] { return !m_search->isSearching(); });
    }

private slots:
    void init()
    {
        m_folder = std::make_unique<WorkingFolder>();
        m_boxes.clear();
        ErrorBox::setRecorder([this](const QString &text) { m_boxes << text; });
        writeText("font.dat", "Arial\r\n12\r\n");
        writeText("zelmos.txt", "кот на старте\r\n");
        writeText("names.txt", "Кошки\r\nПсы\r\nПропавший\r\nБольшой\r\n");
        writeText("files.txt", "cats.txt\r\ndogs.txt\r\nmissing.txt\r\nbig.txt\r\n");
        // "кот" at 0, 11 and 15 in the one text of cats.txt, at 4 in dogs.txt.
        writeText("cats.txt", "кот\r\nчёрный кот\r\nкотёнок\r\n");
        writeText("dogs.txt", "пёс\r\nКОТ и пёс\r\n");
        // About 4 MB, "последнее" on its last line only: the view is still
        // reading it when it shows its first screen.
        QString big;
        for (int i = 0; i < 150000; ++i)
            big += QStringLiteral("entry %1 - слово\r\n").arg(i);
        writeText("big.txt", big + QStringLiteral("последнее слово\r\n"));
        m_window = std::make_unique<MainWindow>();
        m_window->show();
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        QVERIFY(openSearch());
    }

    void cleanup()
    {
        m_window.reset();
        ErrorBox::setRecorder({});
        m_folder.reset();
    }

    // Typing fills the list; Enter shows the first hit, Down and Enter the
    // next, F3 goes on into the next section and Shift+F3 back: each time the
    // section is picked by its name, the match is the view's selection, and
    // the auto-copy has put it on the clipboard.
    void typeEnterDownF3_showTheHitsInTurn()
    {
        QCOMPARE(m_search->windowTitle(), QStringLiteral("Поиск по словарям"));
        QVERIFY(typeAndWait("кот"));
        QCOMPARE(summary(), QStringLiteral("4 совпадения в 2 разделах"));
        QCOMPARE(list()->model()->rowCount(), 5);
        // The file that cannot be read has its row and no error box.
        QCOMPARE(list()->model()->index(4, 0).data().toString(),
                 QStringLiteral("Пропавший: Cannot open file missing.txt"));
        QCOMPARE(list()->model()->index(1, 0).data(Qt::AccessibleTextRole).toString(),
                 QStringLiteral("Кошки: 2: чёрный кот"));
        QVERIFY(m_boxes.isEmpty());

        QTest::keyClick(m_field, Qt::Key_Return);
        QCOMPARE(chooserText(), QStringLiteral("Кошки"));
        QVERIFY(m_window->view()->document()->toPlainText().startsWith(QStringLiteral("кот\nчёрный")));
        QCOMPARE(selection(*m_window), Range(0, 3));
        QCOMPARE(clipboard(), QStringLiteral("кот"));
        QCOMPARE(summary(), QStringLiteral("1 из 4"));

        QTest::keyClick(m_field, Qt::Key_Down);
        QTest::keyClick(m_field, Qt::Key_Return);
        QCOMPARE(selection(*m_window), Range(11, 3));
        QCOMPARE(summary(), QStringLiteral("2 из 4"));
        QVERIFY(m_field->hasFocus());

        QTest::keyClick(m_field, Qt::Key_F3);
        QCOMPARE(selection(*m_window), Range(15, 3));
        QTest::keyClick(m_field, Qt::Key_F3);
        QCOMPARE(chooserText(), QStringLiteral("Псы"));
        QVERIFY(m_window->view()->document()->toPlainText().startsWith(QStringLiteral("пёс")));
        QCOMPARE(selection(*m_window), Range(4, 3));
        QCOMPARE(clipboard(), QStringLiteral("КОТ"));
        QCOMPARE(summary(), QStringLiteral("4 из 4"));
        // Past the last hit F3 stays there.
        QTest::keyClick(m_field, Qt::Key_F3);
        QCOMPARE(selection(*m_window), Range(4, 3));

        QTest::keyClick(m_field, Qt::Key_F3, Qt::ShiftModifier);
        QCOMPARE(chooserText(), QStringLiteral("Кошки"));
        QCOMPARE(selection(*m_window), Range(15, 3));
        QCOMPARE(clipboard(), QStringLiteral("кот"));
        QCOMPARE(summary(), QStringLiteral("3 из 4"));
        QVERIFY(m_boxes.isEmpty());
    }

    // A hit far into a section that the view is still reading is selected
    // as soon as the view has read that far.
    void hitInASectionStillBeingRead_isShownOnceItsTextIsIn()
    {
        QVERIFY(typeAndWait("последнее"));
        QCOMPARE(summary(), QStringLiteral("1 совпадение в 1 разделе"));
        const SearchHitList &hits = *m_search->hits();
        QVERIFY(hits.hitAt(hits.hitRowFrom(-1, 1)));
        const SearchHit hit = *hits.hitAt(hits.hitRowFrom(-1, 1));
        QTest::keyClick(m_field, Qt::Key_Return);
        QCOMPARE(chooserText(), QStringLiteral("Большой"));
        QVERIFY(m_window->view()->isLoading());
        QTRY_COMPARE(selection(*m_window), Range(hit.position, 9));
        QCOMPARE(m_window->view()->selectedText(), QStringLiteral("последнее"));
        QCOMPARE(clipboard(), QStringLiteral("последнее"));
    }

    // The section on view is not read again for its next hit, unless its
    // file changed on disk: then the hit, found in the file as it is now, is
    // shown in the file read again.
    void hitInAChangedFile_readsTheSectionAgain()
    {
        QVERIFY(typeAndWait("кот"));
        QTest::keyClick(m_field, Qt::Key_Return);
        const QTextDocument *shown = m_window->view()->document();
        QTest::keyClick(m_field, Qt::Key_F3);
        QCOMPARE(m_window->view()->document(), shown);
        QCOMPARE(selection(*m_window), Range(11, 3));

        writeText("cats.txt", "новая строка\r\nкот\r\n");
        m_field->clear();
        QVERIFY(typeAndWait("кот"));
        QCOMPARE(summary(), QStringLiteral("2 совпадения в 2 разделах"));
        QTest::keyClick(m_field, Qt::Key_Return);
        QCOMPARE(chooserText(), QStringLiteral("Кошки"));
        QVERIFY(m_window->view()->document()->toPlainText().startsWith(QStringLiteral("новая строка")));
        QCOMPARE(selection(*m_window), Range(13, 3));
        QCOMPARE(clipboard(), QStringLiteral("кот"));
    }

    // A double click on a row shows its hit; Enter in the list does too.
    void listDoubleClickAndEnter_showTheRowsHit()
    {
        QVERIFY(typeAndWait("кот"));
        QAbstractItemView *hits = list();
        const QRect dogs = hits->visualRect(hits->model()->index(3, 0));
        doubleClick(hits->viewport(), dogs.center());
        QCOMPARE(chooserText(), QStringLiteral("Псы"));
        QCOMPARE(selection(*m_window), Range(4, 3));

        hits->setFocus();
        QTest::keyClick(hits, Qt::Key_Up);
        QTest::keyClick(hits, Qt::Key_Return);
        QCOMPARE(chooserText(), QStringLiteral("Кошки"));
        QCOMPARE(selection(*m_window), Range(15, 3));
    }

    // Each option starts a new search with its rule.
    void options_changeWhatIsFound_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("summary");
        QTest::newRow("any case") << "кот" << "" << "4 совпадения в 2 разделах";
        QTest::newRow("match case") << "КОТ" << "matchCaseBox" << "1 совпадение в 1 разделе";
        QTest::newRow("whole word") << "кот" << "wholeWordBox" << "3 совпадения в 2 разделах";
        QTest::newRow("any case, one section") << "пёс" << "" << "2 совпадения в 1 разделе";
        QTest::newRow("line start") << "пёс" << "lineStartBox" << "1 совпадение в 1 разделе";
        QTest::newRow("nothing") << "жираф" << "" << "Не найдено";
    }

    void options_changeWhatIsFound()
    {
        QFETCH(QString, query);
        QFETCH(QString, option);
        QFETCH(QString, summary);
        if (!option.isEmpty())
            m_search->findChild<QCheckBox *>(option)->click();
        QVERIFY(typeAndWait(query));
        QCOMPARE(this->summary(), summary);
    }

    // "В этом разделе" searches only the section on view, and again when
    // another is picked.
    void shownSectionOnly_searchesTheSectionOnView()
    {
        QVERIFY(typeAndWait("кот"));
        m_search->findChild<QRadioButton *>("shownSectionButton")->click();
        QVERIFY(QTest::qWaitFor([this] { return !m_search->isSearching(); }));
        QCOMPARE(summary(), QStringLiteral("Не найдено")); // the start page is no section

        m_window->sectionChooser()->setEditText(QStringLiteral("Псы"));
        m_window->showChosenSection();
        QVERIFY(QTest::qWaitFor([this] { return !m_search->isSearching(); }));
        QCOMPARE(summary(), QStringLiteral("1 совпадение в 1 разделе"));
        QTest::keyClick(m_field, Qt::Key_Return);
        QCOMPARE(selection(*m_window), Range(4, 3));
    }

    // The main window kept on top keeps the search window above it too, open
    // where it was.
    void stayOnTop_keepsTheSearchWindowAbove()
    {
        QVERIFY(typeAndWait("кот"));
        const QPoint place = m_search->pos();
        auto *stayOnTop = m_window->findChild<QToolButton *>("stayOnTopButton");
        QVERIFY(stayOnTop);
        stayOnTop->click();
        QVERIFY(m_window->windowFlags() & Qt::WindowStaysOnTopHint);
        QVERIFY(m_search->windowFlags() & Qt::WindowStaysOnTopHint);
        QTRY_VERIFY(m_search->isVisible());
        QCOMPARE(m_search->pos(), place);
        QCOMPARE(summary(), QStringLiteral("4 совпадения в 2 разделах"));
        stayOnTop->click();
        QVERIFY(!(m_search->windowFlags() & Qt::WindowStaysOnTopHint));
        QTRY_VERIFY(m_search->isVisible());
    }

    // While the window is open, the query's matches on screen are marked in
    // the view; the selection stays the selection; closing ends the marks.
    void highlight_marksMatchesWhileOpen()
    {
        QVERIFY(typeAndWait("кот"));
        QTest::keyClick(m_field, Qt::Key_Return);
        TextView *view = m_window->view();
        QTRY_COMPARE(view->highlightedRanges(), (QList<Range>{{0, 3}, {11, 3}, {15, 3}}));
        QCOMPARE(selection(*m_window), Range(0, 3));
        QCOMPARE(view->selectedText(), QStringLiteral("кот"));

        m_search->findChild<QCheckBox *>("wholeWordBox")->click();
        QTRY_COMPARE(view->highlightedRanges(), (QList<Range>{{0, 3}, {11, 3}}));

        QTest::keyClick(m_field, Qt::Key_Escape);
        QVERIFY(!m_search->isVisible());
        QCOMPARE(view->highlightedRanges(), QList<Range>{});
    }
};

TALVIR_TEST_MAIN(TestCrossSearchWindow)
#include "tst_crosssearchwindow.moc"
