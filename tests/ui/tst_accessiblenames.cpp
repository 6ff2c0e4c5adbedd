#include "ui/adddictionarydialog.h"
#include "ui/errorbox.h"
#include "ui/mainwindow.h"
#include "support/testmain.h"

#include <QAccessible>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

namespace {

// What a screen reader hears for a widget: the name of its accessible interface.
QString spokenName(QWidget *widget)
{
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(widget);
    return accessible ? accessible->text(QAccessible::Name) : QString();
}

} // namespace

class TestAccessibleNames : public QObject
{
    Q_OBJECT

    QTemporaryDir m_empty;

private slots:
    // The windows start in an empty folder; their start-up messages are not
    // what this test is about.
    void initTestCase() { ErrorBox::setRecorder([](const QString &) {}); }
    void init() { QDir::setCurrent(m_empty.path()); }

    void toolbarButton_isNamedByItsHint_data()
    {
        QTest::addColumn<QString>("objectName");
        QTest::addColumn<QString>("name");
        QTest::newRow("find") << "findButton" << "Поиск текста";
        QTest::newRow("about") << "aboutButton" << "О программе";
        QTest::newRow("help") << "helpButton" << "Справка";
        QTest::newRow("exit") << "exitButton" << "Виходь";
        QTest::newRow("stay on top") << "stayOnTopButton" << "Выше всех";
        QTest::newRow("font") << "fontButton" << "Шрыфт";
        QTest::newRow("add dictionary") << "addDictionaryButton" << "Добавление словаря";
    }

    void toolbarButton_isNamedByItsHint()
    {
        QFETCH(QString, objectName);
        QFETCH(QString, name);
        MainWindow window;
        auto *button = window.findChild<QToolButton *>(objectName);
        QVERIFY(button);
        QCOMPARE(spokenName(button), name);
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(button);
        QVERIFY(accessible->role() == QAccessible::Button || accessible->role() == QAccessible::CheckBox);
    }

    // Also a button added later: none of them is left to say only "button".
    void everyToolbarButton_hasTheNameOfItsHint()
    {
        MainWindow window;
        auto *toolBar = window.findChild<QToolBar *>("toolBar");
        QVERIFY(toolBar);
        const auto buttons = toolBar->findChildren<QToolButton *>(Qt::FindDirectChildrenOnly);
        QVERIFY(!buttons.isEmpty());
        for (QToolButton *button : buttons) {
            if (button->objectName().startsWith(QLatin1String("qt_")))
                continue; // the toolbar's own extension button
            QVERIFY2(!spokenName(button).isEmpty(), qPrintable(button->objectName()));
            QCOMPARE(spokenName(button), button->toolTip());
        }
    }

    // Each edit is named by its hint when it has the focus, as the user tabs
    // through the dialog.
    void dialogEdit_withFocus_isNamedByItsHint()
    {
        AddDictionaryDialog dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        dialog.findChild<QWidget *>("fileEdit")->setFocus();
        QTRY_VERIFY(qobject_cast<QLineEdit *>(QApplication::focusWidget()));
        QCOMPARE(spokenName(QApplication::focusWidget()), QStringLiteral("Файл"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTRY_COMPARE(QApplication::focusWidget(), dialog.findChild<QWidget *>("nameEdit"));
        QCOMPARE(spokenName(QApplication::focusWidget()), QStringLiteral("Название"));
    }

    void browseButton_isNamed()
    {
        AddDictionaryDialog dialog;
        auto *browse = dialog.findChild<QToolButton *>("browseButton");
        QVERIFY(browse);
        QCOMPARE(spokenName(browse), QStringLiteral("Выбрать файл"));
    }
};

TALVIR_TEST_MAIN(TestAccessibleNames)
#include "tst_accessiblenames.moc"
