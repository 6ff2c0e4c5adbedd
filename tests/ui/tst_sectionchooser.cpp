/*
 * Checks the editable combo box in which the user picks or types a section name. One group of
 * cases plays user steps on a shown, active window and compares the texts carried by the chosen
 * signal with those expected. The other tests look at the entries: two blank ones come first, the
 * catalogue's names follow from row 2, and no entry is selected until the user or code does so.
 */
#include "ui/sectionchooser.h"
#include "support/testmain.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>

class TestSectionChooser : public QObject
{
    Q_OBJECT

private slots:
    // What the user does, one step per item, and the texts the chooser asks to
    // look up. Steps: "type:TEXT", "key:NAME", "focus away", "open list",
    // "click entry:ROW", "from code".
    void chosen_onPicksAndEditsOnly_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("chosen");
        QTest::newRow("typing, letter by letter") << QStringList{"type:AB"} << QStringList{"A", "AB"};
        // Emptying the field is an edit too and is announced with an empty text.
        QTest::newRow("deleting the typed text")
            << QStringList{"type:A", "key:Backspace"} << QStringList{"A", ""};
        // In this case and the next three the text was already announced while typing; leaving the
        // field, confirming it or opening the list must not announce it again.
        QTest::newRow("typed name, then the focus moves away")
            << QStringList{"type:A", "focus away"} << QStringList{"A"};
        QTest::newRow("typed name, then Return") << QStringList{"type:A", "key:Return"} << QStringList{"A"};
        QTest::newRow("typed name, then Enter") << QStringList{"type:A", "key:Enter"} << QStringList{"A"};
        QTest::newRow("typed name, then the list opens and closes")
            << QStringList{"type:A", "open list"} << QStringList{"A"};
        // With nothing selected, the first Down lands on row 0. Three Downs pass "", " " and "A"
        // at rows 0 to 2, and Up returns to row 1.
        QTest::newRow("arrow keys from no entry")
            << QStringList{"key:Down", "key:Down", "key:Down", "key:Up"}
            << QStringList{"", " ", "A", " "};
        QTest::newRow("a click on an entry of the open list")
            << QStringList{"open list", "click entry:3"} << QStringList{"B"};
        // The three Downs already select row 2, so the click changes no index and still has to be
        // announced: "A" comes twice.
        QTest::newRow("a click on the entry already shown")
            << QStringList{"key:Down", "key:Down", "key:Down", "open list", "click entry:2"}
            << QStringList{"", " ", "A", "A"};
        QTest::newRow("text set from code") << QStringList{"from code"} << QStringList{};
    }

    void chosen_onPicksAndEditsOnly()
    {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, chosen);

        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *chooser = new SectionChooser(&window);
        auto *elsewhere = new QLineEdit(&window);
        layout->addWidget(chooser);
        layout->addWidget(elsewhere);
        chooser->setNames(LineList({"A", "B"})); // as start-up gives the catalogue's names
        window.show();
        window.activateWindow();
        // Keyboard focus needs an active window; without this wait the focus checks below could
        // fail.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        chooser->setFocus();
        QTRY_VERIFY(chooser->hasFocus());
        // Must come before the spy, so that this change is not recorded, and before the steps, so
        // that typed letters do not join the prompt.
        chooser->lineEdit()->clear(); // the prompt goes, no entry is selected yet
        QSignalSpy spy(chooser, &SectionChooser::chosen);

        for (const QString &step : steps) {
            if (step.startsWith(u"type:")) {
                QTest::keyClicks(chooser, step.mid(5));
            } else if (step.startsWith(u"key:")) {
                const QString name = step.mid(4);
                // Names not listed here count as Up, so a new key in the table needs its own
                // branch.
                const Qt::Key key = name == u"Return" ? Qt::Key_Return
                    : name == u"Enter"                ? Qt::Key_Enter
                    : name == u"Backspace"            ? Qt::Key_Backspace
                    : name == u"Down"                 ? Qt::Key_Down
                                                      : Qt::Key_Up;
                QTest::keyClick(chooser, key);
            } else if (step == u"focus away") {
                elsewhere->setFocus();
                QTRY_VERIFY(!chooser->hasFocus());
            } else if (step == u"open list") {
                chooser->showPopup();
                QTRY_VERIFY(chooser->view()->isVisible());
                // Compares addresses, not texts, to find the last step, which works because the
                // loop variable is a reference into the list. As the last step the popup is closed
                // again; otherwise it stays open for the click that follows.
                if (&step == &steps.constLast()) {
                    chooser->hidePopup();
                    QTRY_VERIFY(!chooser->view()->isVisible());
                }
            } else if (step.startsWith(u"click entry:")) {
                const QModelIndex entry = chooser->model()->index(step.mid(12).toInt(), 0);
                // visualRect() gives viewport coordinates, so the click has to go to the viewport
                // and not to the view itself.
                QTest::mouseClick(chooser->view()->viewport(), Qt::LeftButton, {},
                                  chooser->view()->visualRect(entry).center());
                QTRY_VERIFY(!chooser->view()->isVisible());
            } else if (step == u"from code") {
                // Changes both the text and the selected row, to "A" and then to "B" at row 3;
                // neither may be announced.
                chooser->setEditText(QStringLiteral("A"));
                chooser->setCurrentIndex(3);
            } else {
                QFAIL(qPrintable("unknown step " + step));
            }
        }

        // The full list is compared, so an extra, missing or misplaced announcement fails the
        // case.
        QStringList texts;
        for (const QList<QVariant> &arguments : spy)
            texts << arguments.at(0).toString();
        QCOMPARE(texts, chosen);
    }

    // At start the list holds the two blank entries, and the field shows a
    // prompt that is none of them.
    void startsWithBlankEntriesAndPrompt()
    {
        SectionChooser chooser;
        QCOMPARE(chooser.count(), 2);
        QCOMPARE(chooser.itemText(0), QString());
        QCOMPARE(chooser.itemText(1), QStringLiteral(" "));
        QCOMPARE(chooser.currentIndex(), -1);
        QCOMPARE(chooser.currentText(), QStringLiteral("Выбери раздел - Смайлики"));
        QVERIFY(chooser.isEditable());
        // Without a completer, typed letters stay as typed and are not filled up to a matching
        // entry.
        QCOMPARE(chooser.completer(), nullptr);
        QCOMPARE(chooser.maxVisibleItems(), 17);
    }

    // The names arrive in one step, as Windows-1251 bytes, behind the blank
    // entries; the prompt stays and no entry is selected.
    void setNames_listsThemBehindTheBlankEntries()
    {
        SectionChooser chooser;
        // The empty name and the spaces around "x" must survive: names are neither skipped nor
        // trimmed, which gives 2 + 3 entries.
        chooser.setNames(LineList({"\xc0\xed\xe3\xeb", "", " x "}));
        QCOMPARE(chooser.count(), 5);
        QStringList entries;
        for (int i = 0; i < chooser.count(); ++i)
            entries << chooser.itemText(i);
        QCOMPARE(entries, (QStringList{"", " ", QStringLiteral("Англ"), "", " x "}));
        QCOMPARE(chooser.currentIndex(), -1);
        QCOMPARE(chooser.currentText(), QStringLiteral("Выбери раздел - Смайлики"));

        // A second catalogue replaces the first.
        chooser.setNames(LineList({"B"}));
        // The two blank entries stay and the three earlier names are gone.
        QCOMPARE(chooser.count(), 3);
        QCOMPARE(chooser.itemText(2), QStringLiteral("B"));
    }

    // Start-up hands over names.txt as read, not yet split into lines: every
    // line is an entry, whatever ends it, and the last one is found by its text.
    void setNames_loadedCatalogue_listsEveryLine()
    {
        constexpr int count = 100'000;
        QByteArray bytes = "\xc0\xed\xe3\xeb\r\n\nlone CR\r";
        for (int i = 3; i < count; ++i)
            bytes += "name " + QByteArray::number(i) + (i % 2 ? "\r\n" : "\n");
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QFile file(dir.filePath("names.txt"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(bytes), bytes.size());
        // Closing writes out what is still buffered, so that load() reads the whole file.
        file.close();
        LineList names;
        names.load(QFile::encodeName(file.fileName()));

        SectionChooser chooser;
        chooser.setNames(names);
        // The file ends with a line end, and that adds no empty entry after the last name.
        QCOMPARE(chooser.count(), 2 + count);
        QCOMPARE(chooser.itemText(2), QStringLiteral("Англ"));
        QCOMPARE(chooser.itemText(3), QString());
        QCOMPARE(chooser.itemText(4), QStringLiteral("lone CR"));
        QCOMPARE(chooser.itemText(5), QStringLiteral("name 3"));
        QCOMPARE(chooser.findText(QStringLiteral("name 99999")), 2 + count - 1);
        QCOMPARE(chooser.currentIndex(), -1);
        QCOMPARE(names.count(), count); // the list given stays as it was
    }
};

TALVIR_TEST_MAIN(TestSectionChooser)
#include "tst_sectionchooser.moc"
