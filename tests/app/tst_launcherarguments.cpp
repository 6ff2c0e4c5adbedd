/*
 * Checks, row by row, how a launcher's command-line arguments turn into an action, an exit status
 * and a text. Qt Test runs the data function first, then the test function once for each row,
 * which fetches the columns by name, so names and types must agree in both. The rows expect status
 * 0 for starting or answering and 2 for a refusal.
 */
#include "app/launcherarguments.h"
#include "support/testmain.h"

#include <QtTest>

// Lets the enum travel as a column value, which Qt Test stores by meta-type.
Q_DECLARE_METATYPE(LauncherReply::Action)

class TestLauncherArguments : public QObject
{
    Q_OBJECT

private slots:
    void reply_data();
    void reply();
};

void TestLauncherArguments::reply_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<LauncherReply::Action>("action");
    QTest::addColumn<int>("exitStatus");
    // What the reply's text must hold: the answer, or the refused argument.
    QTest::addColumn<QString>("expectedText");

    using Action = LauncherReply::Action;
    QTest::newRow("no arguments start the program") << QStringList() << Action::StartProgram << 0 << QString();
    QTest::newRow("--version") << QStringList{"--version"} << Action::Answer << 0 << u"Тальвир 9.8\n"_qs;
    QTest::newRow("--help") << QStringList{"--help"} << Action::Answer << 0 << u"Использование: talvir"_qs;
    QTest::newRow("unknown option") << QStringList{"--verbose"} << Action::Refuse << 2
                                    << u"talvir: неизвестный параметр «--verbose». Справка: talvir --help\n"_qs;
    QTest::newRow("short form is not an option") << QStringList{"-h"} << Action::Refuse << 2 << u"«-h»"_qs;
    QTest::newRow("letter case counts") << QStringList{"--Version"} << Action::Refuse << 2 << u"«--Version»"_qs;
    QTest::newRow("a file name") << QStringList{"словарь.txt"} << Action::Refuse << 2 << u"«словарь.txt»"_qs;
    // An empty string still counts as an argument: it is refused, not taken as a plain start.
    QTest::newRow("empty argument") << QStringList{""} << Action::Refuse << 2 << u"неизвестный параметр «»"_qs;
    QTest::newRow("option with an extra argument") << QStringList{"--version", "x"} << Action::Refuse << 2
                                                   << u"talvir: лишний параметр «x»"_qs;
    // Each option is accepted alone; here the second is named as the extra one.
    QTest::newRow("two options") << QStringList{"--help", "--version"} << Action::Refuse << 2
                                 << u"лишний параметр «--version»"_qs;
    // The first argument is judged first, so "x" is reported as unknown rather than "--help" as
    // extra.
    QTest::newRow("option after an unknown one") << QStringList{"x", "--help"} << Action::Refuse << 2
                                                 << u"неизвестный параметр «x»"_qs;
}

void TestLauncherArguments::reply()
{
    QFETCH(QStringList, arguments);
    QFETCH(LauncherReply::Action, action);
    QFETCH(int, exitStatus);
    QFETCH(QString, expectedText);

    // The version given here must match the number expected in the "--version" row.
    const LauncherReply reply = replyToArguments(arguments, u"9.8"_qs);
    QCOMPARE(reply.action, action);
    QCOMPARE(reply.exitStatus, exitStatus);
    // A start has nothing to print; returning here keeps the line-end check below from failing on
    // the empty text.
    if (action == LauncherReply::Action::StartProgram) {
        QVERIFY(reply.text.isEmpty());
        return;
    }
    // A substring match, so a row may give just a fragment such as «-h»; a failure prints the
    // whole reply.
    QVERIFY2(reply.text.contains(expectedText), qPrintable(reply.text));
    QVERIFY(reply.text.endsWith(u'\n'));
}

TALVIR_GUILESS_TEST_MAIN(TestLauncherArguments)
#include "tst_launcherarguments.moc"
