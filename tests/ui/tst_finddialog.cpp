/*
 * Tests the find dialog together with the text view and the ViewSearch that joins them. A typical
 * test loads a text, opens the dialog through ViewSearch, sends keys and clicks to its widgets,
 * and then reads the result from the view's selection, the clipboard and the list of recorded
 * warnings. init() builds a new view and search for every data row, so no dialog state carries
 * over, and it puts a recorder in place of the warning box, which would otherwise block the run.
 * The calculation that moves the dialog off a match is also tested alone, with plain numbers.
 */
#include "common/cp1251.h"
#include "common/messages.h"
#include "ui/finddialog.h"
#include "ui/windowplacement.h"
#include "ui/notfoundwarning.h"
#include "ui/textview.h"
#include "ui/viewsearch.h"
#include "support/testmain.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

// Looks through all descendants by object name. A missing child aborts the whole program through
// qFatal, so callers can use the result without a null check.
template<class Widget>
Widget *child(const QWidget *parent, const char *name)
{
    auto *found = parent->findChild<Widget *>(QLatin1String(name));
    if (!found)
        qFatal("no child %s", name);
    return found;
}

QLineEdit *field(const FindDialog *dialog) { return child<QLineEdit>(dialog, "findField"); }

// Types text key by key; QTest::keyClicks takes only Latin-1 letters.
void type(QWidget *widget, const QString &text)
{
    // One press and release per character, with the letter carried as the event's text. A line
    // edit inserts that text, so the key code can stay unknown: "кот" becomes three such clicks.
    for (QChar c : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

} // namespace

class TestFindDialog : public QObject
{
    Q_OBJECT

private:
    // Shared by all tests of the run, so a file name used again is overwritten by load().
    QTemporaryDir m_dir;
    std::unique_ptr<TextView> m_view;
    // Created with the view and not deleted here. cleanup() destroys only the view, and init()
    // replaces this pointer before the next test uses it.
    ViewSearch *m_search = nullptr;
    // The texts of the warnings since init(), in the order they were raised.
    QStringList m_warnings;

    // Loads text (written as Windows-1251) into the view, as a section would be.
    void load(const char *name, const QString &text)
    {
        QFile file(m_dir.filePath(QString::fromLatin1(name)));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            qFatal("cannot write %s", name);
        // The encoded result is dereferenced directly, so text may hold only characters that
        // Windows-1251 has.
        file.write(*Cp1251::encode(text));
        // Closing writes out the buffered bytes; the view then opens the file by name and must
        // find it complete.
        file.close();
        m_view->load(QFile::encodeName(file.fileName()));
    }

    // The dialog as the search button opens it, with the view's selection.
    FindDialog *openDialog()
    {
        // Opening again returns the same dialog, which seeding() checks. What the selection does
        // to it depends on whether it is already visible.
        return m_search->showFindDialog(m_view->selectedText());
    }

    // Return in the field sets off the dialog's default button, which is findNextButton, so this
    // is a find next from the keyboard. It has no effect while that button is disabled.
    void pressEnter(FindDialog *dialog) { QTest::keyClick(field(dialog), Qt::Key_Return); }

private slots:
    void init()
    {
        m_warnings.clear();
        // Installed before anything can search, so that no real modal box opens and holds up the
        // test.
        NotFoundWarning::setRecorder([this](const QString &text) { m_warnings << text; });
        m_view = std::make_unique<TextView>();
        m_view->resize(500, 300);
        // Keeps the first line of text near the top of the screen.
        // findNext_dialogOverTheMatch_movesOff() relies on this for having no room above the
        // match.
        m_view->move(0, 0);
        m_search = new ViewSearch(m_view.get());
        // The main window's auto-copy: every selection goes to the clipboard.
        connect(m_view.get(), &TextView::selectionChanged, m_view.get(), &TextView::copySelection);
        QObject::connect(m_search, &ViewSearch::textNotFound, m_search, &NotFoundWarning::show);
        m_view->show();
        // Searching compares the places of characters and dialog on the screen, so the view has to
        // be shown before a test starts.
        QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
        // The clipboard outlives a single test. Without this, text copied by the row before could
        // satisfy a check.
        QGuiApplication::clipboard()->clear();
    }

    void cleanup()
    {
        m_view.reset();
        // An empty recorder brings the real message box back. It also drops the lambda that holds
        // this object.
        NotFoundWarning::setRecorder({});
    }

    // The rows fix the rule of offMatch(). The dialog moves if it covers the start of the match or
    // the point 20 below its end, and it keeps its x. The new top is start − height − 20 if that
    // is above 0, as in 350 − 120 − 20 = 210; otherwise it is start + 40, provided start + height
    // is below the screen height.
    void offMatch_data()
    {
        QTest::addColumn<QRect>("dialog");
        QTest::addColumn<QPoint>("matchStart");
        QTest::addColumn<QPoint>("afterMatch");
        QTest::addColumn<int>("screenHeight");
        QTest::addColumn<bool>("moves");
        QTest::addColumn<QPoint>("topLeft");

        const QRect low(100, 300, 400, 120); // right edge at 500, bottom edge at 420
        const QRect high(100, 10, 400, 120);
        QTest::newRow("match elsewhere: stays") << low << QPoint(600, 100) << QPoint(650, 100) << 768 << false << QPoint();
        QTest::newRow("start covered, room above: bottom 20 above the match")
            << low << QPoint(150, 350) << QPoint(200, 350) << 768 << true << QPoint(100, 210);
        // The end is put at (900, 0), far from the dialog, so that only the start can cause the
        // move here and in the next two rows.
        QTest::newRow("top-left corner is inside") << low << QPoint(100, 300) << QPoint(900, 0) << 768 << true << QPoint(100, 160);
        QTest::newRow("right edge is outside") << low << QPoint(500, 350) << QPoint(900, 0) << 768 << false << QPoint();
        QTest::newRow("bottom edge is outside") << low << QPoint(150, 420) << QPoint(900, 0) << 768 << false << QPoint();
        // The end at y 290 lies above the dialog's top of 300, but 20 lower is 310, which is
        // inside. The new top still comes from the start of the match: 280 − 140 = 140.
        QTest::newRow("only the point below the end is covered")
            << low << QPoint(600, 280) << QPoint(150, 290) << 768 << true << QPoint(100, 140);
        // 280 + 20 = 300 is exactly the top edge, which counts as inside.
        QTest::newRow("end's point taken 20 lower") << low << QPoint(600, 200) << QPoint(150, 280) << 768 << true << QPoint(100, 60);
        // 400 + 20 = 420 is the bottom edge, which counts as outside, so the dialog stays although
        // the end itself is covered.
        QTest::newRow("end's point 20 lower falls below") << low << QPoint(600, 200) << QPoint(150, 400) << 768 << false << QPoint();
        // Both points have x 50, left of the dialog's edge at 100. Only those two points are
        // tested, so lines in between may be covered without a move.
        QTest::newRow("long match, only its middle covered")
            << low << QPoint(50, 250) << QPoint(50, 500) << 768 << false << QPoint();
        QTest::newRow("no room above: 40 below the match's top")
            << high << QPoint(150, 100) << QPoint(200, 100) << 768 << true << QPoint(100, 140);
        // 140 − 120 − 20 = 0 is not enough, so the dialog goes below, to 140 + 40 = 180. In the
        // next row, 141 leaves a top of 1 and it goes above.
        QTest::newRow("room above needs more than height + 20")
            << QRect(100, 130, 400, 120) << QPoint(150, 140) << QPoint(200, 140) << 768 << true << QPoint(100, 180);
        QTest::newRow("one pixel more is room above")
            << QRect(100, 130, 400, 120) << QPoint(150, 141) << QPoint(200, 141) << 768 << true << QPoint(100, 1);
        // 100 + 120 = 220 is not below a screen height of 220, so the dialog stays where it is. At
        // 221, in the next row, it moves.
        QTest::newRow("no room below on a short screen: stays")
            << high << QPoint(150, 100) << QPoint(200, 100) << 220 << false << QPoint();
        QTest::newRow("below needs start + height under the screen height")
            << high << QPoint(150, 100) << QPoint(200, 100) << 221 << true << QPoint(100, 140);
    }

    void offMatch()
    {
        QFETCH(QRect, dialog);
        QFETCH(QPoint, matchStart);
        QFETCH(QPoint, afterMatch);
        QFETCH(int, screenHeight);
        QFETCH(bool, moves);
        QFETCH(QPoint, topLeft);
        const auto place = FindDialogPlacement::offMatch(dialog, matchStart, afterMatch, screenHeight);
        // Fails and returns if the two disagree, so the dereference below is reached only when
        // there is a value.
        QCOMPARE(place.has_value(), moves);
        if (moves)
            QCOMPARE(*place, topLeft);
    }

    // The real warning: centred on the screen, not over the window it
    // belongs to (here in the screen's top-left corner).
    void warning_realBox_centredOnScreen()
    {
        // Undoes what init() installed, because this test needs the box itself. cleanup() leaves
        // the recorder empty as well.
        NotFoundWarning::setRecorder({});
        QWidget owner;
        owner.setGeometry(0, 0, 200, 100);
        owner.show();
        owner.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&owner));
        QRect shownAt;
        QString caption;
        // show() blocks until the box is closed, so the code that reads and closes it is queued
        // beforehand and runs in the box's own event loop. It must come after the wait for the
        // owner, which also runs events and would fire the timer before there is a box.
        QTimer::singleShot(0, this, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            // Position and caption are copied before the click, since the box is closed by it.
            shownAt = box->frameGeometry();
            caption = box->windowTitle();
            box->button(QMessageBox::Ok)->click();
        });
        NotFoundWarning::show(u"кот"_qs);
        QCOMPARE(caption, QStringLiteral("Warning"));
        const QRect screen = owner.screen()->geometry();
        QVERIFY(!shownAt.isEmpty());
        // Whole-number halves: a box 301 wide on a screen 1920 wide, for example, starts at 1619 /
        // 2 = 809.
        QCOMPARE(shownAt.x(), screen.x() + (screen.width() - shownAt.width()) / 2);
        QCOMPARE(shownAt.y(), screen.y() + (screen.height() - shownAt.height()) / 2);
    }

    void firstOpening_emptyCentredWithDefaults()
    {
        load("a.txt", u"кот и кошка"_qs);
        FindDialog *dialog = openDialog();
        QVERIFY(dialog->isVisible());
        QCOMPARE(field(dialog)->text(), QString());
        QVERIFY(child<QRadioButton>(dialog, "downButton")->isChecked());
        QVERIFY(!child<QRadioButton>(dialog, "upButton")->isChecked());
        QVERIFY(!child<QCheckBox>(dialog, "wholeWordBox")->isChecked());
        QVERIFY(!child<QCheckBox>(dialog, "matchCaseBox")->isChecked());
        auto *findNext = child<QPushButton>(dialog, "findNextButton");
        QVERIFY(findNext->isDefault());
        // With an empty field there is nothing to search for. The button follows each edit, as the
        // typed letter and the backspace below show.
        QVERIFY(!findNext->isEnabled());
        type(field(dialog), u"к"_qs);
        QVERIFY(findNext->isEnabled());
        QTest::keyClick(field(dialog), Qt::Key_Backspace);
        QVERIFY(!findNext->isEnabled());
        // Centred across the monitor, a third of the way down.
        const QRect monitor = m_view->screen()->geometry();
        // The expected place is worked out from the dialog's real size with its frame, which
        // depends on the platform and its fonts.
        QCOMPARE(dialog->frameGeometry().topLeft(),
                 WindowPlacement::centred(monitor, dialog->frameGeometry().size(), WindowPlacement::Height::UpperThird));
    }

    // shown is what the field displays and stored is what findText() returns. They part in the
    // last row: while the dialog is open, a new selection reaches the stored text but does not
    // overwrite what the user has in the field.
    void seeding_data()
    {
        QTest::addColumn<int>("selectionLength");
        QTest::addColumn<bool>("openBefore"); // the dialog is already open
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("stored");
        const QString longWord(300, u'ж');
        QTest::newRow("selection seeds the field") << 4 << false << u"жжжж"_qs << u"жжжж"_qs;
        // Both the field and the stored text are cut, so of the 300 selected letters the first 255
        // are searched for.
        QTest::newRow("long selection cut to 255") << 300 << false << longWord.left(255) << longWord.left(255);
        QTest::newRow("empty selection keeps the last text") << 0 << false << u"прежний"_qs << u"прежний"_qs;
        QTest::newRow("open dialog: field keeps what it shows") << 4 << true << u"прежний"_qs << u"жжжж"_qs;
    }

    void seeding()
    {
        QFETCH(int, selectionLength);
        QFETCH(bool, openBefore);
        QFETCH(QString, shown);
        QFETCH(QString, stored);
        load("a.txt", QString(300, u'ж'));

        FindDialog *dialog = openDialog();
        type(field(dialog), u"прежний"_qs);
        // Esc hides the dialog but does not destroy it, so the second opening can be compared with
        // the same pointer.
        if (!openBefore)
            QTest::keyClick(field(dialog), Qt::Key_Escape);
        QCOMPARE(dialog->isVisible(), openBefore);
        // A length of 0 makes an empty selection, the case in which the earlier text has to
        // survive.
        m_view->select(0, selectionLength);
        QCOMPARE(openDialog(), dialog);
        QVERIFY(dialog->isVisible());
        QCOMPARE(field(dialog)->text(), shown);
        QCOMPARE(dialog->findText(), stored);
    }

    void seeding_openDialog_findNextSearchesTheField()
    {
        load("a.txt", u"один два один"_qs);
        FindDialog *dialog = openDialog();
        type(field(dialog), u"один"_qs);
        // The new selection also sets where the next search begins. Going down from "два" at 5 to
        // 7, the next "один" is at 9, so finding that one proves that the field was searched for
        // and not the selection.
        m_view->select(5, 3); // "два", selected while the dialog is open
        openDialog();
        pressEnter(dialog);
        // Pressing find next takes the field's text again and replaces the "два" that the second
        // opening had stored.
        QCOMPARE(dialog->findText(), u"один"_qs);
        QCOMPARE(m_view->selectionStart(), 9);
        QCOMPARE(QGuiApplication::clipboard()->text(), u"один"_qs);
    }

    void reopening_keepsPlaceTextAndOptions_data()
    {
        QTest::addColumn<int>("closeKey"); // 0: the Cancel button
        QTest::newRow("Esc") << int(Qt::Key_Escape);
        QTest::newRow("Cancel") << 0;
    }

    void reopening_keepsPlaceTextAndOptions()
    {
        QFETCH(int, closeKey);
        load("a.txt", u"кот"_qs);
        FindDialog *dialog = openDialog();
        type(field(dialog), u"кот"_qs);
        // Each option is switched away from its default, so one that was reset on reopening would
        // be noticed.
        child<QRadioButton>(dialog, "upButton")->click();
        child<QCheckBox>(dialog, "wholeWordBox")->click();
        child<QCheckBox>(dialog, "matchCaseBox")->click();
        dialog->move(123, 77);
        // Read back instead of assumed, since a window system may place the window differently
        // from what was asked.
        const QPoint closedAt = dialog->pos();
        if (closeKey)
            QTest::keyClick(field(dialog), Qt::Key(closeKey));
        else
            child<QPushButton>(dialog, "cancelButton")->click();
        QVERIFY(!dialog->isVisible());
        QCOMPARE(dialog->rememberedPosition(), std::optional<QPoint>(closedAt));
        QVERIFY(!dialog->options().forward);
        QVERIFY(dialog->options().wholeWord);
        QVERIFY(dialog->options().matchCase);

        dialog->move(400, 400); // wherever the window went, it reopens where it was closed
        // Clears the selection, because a selected text would replace "кот" in the field on
        // reopening.
        m_view->select(0, 0);
        openDialog();
        QCOMPARE(dialog->pos(), closedAt);
        QCOMPARE(field(dialog)->text(), u"кот"_qs);
        QVERIFY(child<QRadioButton>(dialog, "upButton")->isChecked());
        QVERIFY(child<QCheckBox>(dialog, "wholeWordBox")->isChecked());
        QVERIFY(child<QCheckBox>(dialog, "matchCaseBox")->isChecked());
    }

    // Enter steps through the matches, each one on the clipboard; after the
    // last, the warning, and nothing else changes.
    void findNext_stepsThroughMatchesThenWarns_data()
    {
        QTest::addColumn<bool>("forward");
        QTest::addColumn<int>("caret");
        QTest::addColumn<QStringList>("copied");
        QTest::addColumn<QList<int>>("starts");
        // The words start at 0, 4, 8 and 12. Without the whole-word and case options the first
        // three letters of "котёл" count as a match too, and the clipboard gets the spelling in
        // the text, not the one typed.
        QTest::newRow("down from the start") << true << 0 << QStringList{u"кот"_qs, u"Кот"_qs, u"КОТ"_qs, u"кот"_qs}
                                             << QList<int>{0, 4, 8, 12};
        // 17 is the length of the text: twelve characters before "котёл" and its five letters.
        // Upwards the same four matches come in reverse order.
        QTest::newRow("up from the end") << false << 17 << QStringList{u"кот"_qs, u"КОТ"_qs, u"Кот"_qs, u"кот"_qs}
                                         << QList<int>{12, 8, 4, 0};
    }

    void findNext_stepsThroughMatchesThenWarns()
    {
        QFETCH(bool, forward);
        QFETCH(int, caret);
        QFETCH(QStringList, copied);
        QFETCH(QList<int>, starts);
        load("a.txt", u"кот Кот КОТ котёл"_qs);
        // An empty selection is just a caret: it sets the starting point and leaves the field
        // unseeded.
        m_view->select(caret, 0);
        FindDialog *dialog = openDialog();
        type(field(dialog), u"кот"_qs);
        child<QRadioButton>(dialog, forward ? "downButton" : "upButton")->click();
        field(dialog)->setFocus();

        for (int i = 0; i < copied.size(); ++i) {
            pressEnter(dialog);
            QCOMPARE(m_view->selectionStart(), starts[i]);
            QCOMPARE(m_view->selectionLength(), 3);
            QCOMPARE(QGuiApplication::clipboard()->text(), copied[i]);
        }
        QVERIFY(m_warnings.isEmpty());
        const QPoint place = dialog->pos();
        // Two presses past the last match must give two equal warnings. The search neither wraps
        // round to the first match nor goes quiet after its first failure.
        pressEnter(dialog);
        pressEnter(dialog);
        QCOMPARE(m_warnings, QStringList(2, Messages::textNotFound(u"кот"_qs)));
        QCOMPARE(m_view->selectionStart(), starts.last());
        QCOMPARE(m_view->selectionLength(), 3);
        QCOMPARE(QGuiApplication::clipboard()->text(), copied.last());
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->pos(), place);
        QCOMPARE(field(dialog)->text(), u"кот"_qs);
    }

    // The dialog's check boxes reach the search.
    void findNext_wholeWordAndCase_data()
    {
        QTest::addColumn<bool>("wholeWord");
        QTest::addColumn<bool>("matchCase");
        QTest::addColumn<int>("found");
        // "Словарь СЛОВ словарик слов", searched for "слов"
        QTest::newRow("any") << false << false << 0;
        // "Словарь" at 0 only begins with the letters, so the first whole word is "СЛОВ" at 8.
        QTest::newRow("whole word") << true << false << 8;
        // "Словарь" and "СЛОВ" differ in case, so the match is the start of "словарик" at 13. With
        // both options only the last word, at 22, is left.
        QTest::newRow("match case") << false << true << 13;
        QTest::newRow("both") << true << true << 22;
    }

    void findNext_wholeWordAndCase()
    {
        QFETCH(bool, wholeWord);
        QFETCH(bool, matchCase);
        QFETCH(int, found);
        load("a.txt", u"Словарь СЛОВ словарик слов"_qs);
        FindDialog *dialog = openDialog();
        type(field(dialog), u"слов"_qs);
        if (wholeWord)
            child<QCheckBox>(dialog, "wholeWordBox")->click();
        if (matchCase)
            child<QCheckBox>(dialog, "matchCaseBox")->click();
        child<QPushButton>(dialog, "findNextButton")->click();
        QCOMPARE(m_view->selectionStart(), found);
        // Compares with the clipboard instead of a fixed string, because the spelling found
        // differs from row to row.
        QCOMPARE(m_view->selectedText(), QGuiApplication::clipboard()->text());
    }

    // The next find searches the section shown now, from its selection.
    void findNext_afterSwitchingSections_searchesTheNewText()
    {
        load("a.txt", u"кот в первом"_qs);
        FindDialog *dialog = openDialog();
        type(field(dialog), u"кот"_qs);
        pressEnter(dialog);
        QCOMPARE(m_view->selectionStart(), 0);
        // Loading replaces the text under the open dialog. The field still says "кот", and the
        // search must use neither the old text nor the old match position.
        load("b.txt", u"второй: кот и кот"_qs);
        pressEnter(dialog);
        QCOMPARE(m_view->selectionStart(), 8);
        // Puts the caret inside the first "кот", which covers 8 to 10. A search from there has to
        // go on to the one at 14.
        m_view->select(10, 0);
        pressEnter(dialog);
        QCOMPARE(m_view->selectionStart(), 14);
        QVERIFY(m_warnings.isEmpty());
    }

    // A dialog over the match moves off it: here over the first line, with no
    // room above, to 40 pixels below the match's top, at the same x.
    void findNext_dialogOverTheMatch_movesOff()
    {
        load("a.txt", u"кот\r\nвторая строка"_qs);
        FindDialog *dialog = openDialog();
        type(field(dialog), u"кот"_qs);
        // Taken in screen coordinates, as it is compared with the dialog's position.
        const QPoint matchStart = m_view->characterRect(0).topLeft();
        // Puts the dialog's corner 5 pixels above and left of the match, so that its start is
        // surely covered.
        dialog->move(matchStart - QPoint(5, 5));
        const int x = dialog->pos().x();
        pressEnter(dialog);
        QCOMPARE(m_view->selectionStart(), 0);
        QCOMPARE(dialog->pos(), QPoint(x, matchStart.y() + 40));
        // A move made by the search counts as the dialog's place too, so a later reopening uses it
        // like one chosen by the user.
        QCOMPARE(dialog->rememberedPosition(), std::optional<QPoint>(dialog->pos()));
        QVERIFY(!dialog->frameGeometry().contains(matchStart));
    }
};

TALVIR_TEST_MAIN(TestFindDialog)
#include "tst_finddialog.moc"
