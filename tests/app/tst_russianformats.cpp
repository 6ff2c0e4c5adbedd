#include "app/russianformats.h"

#include <QCoreApplication>
#include <QDate>
#include <QLocale>
#include <QProcess>
#include <QtTest>

#include <clocale>
#include <cstdio>

namespace {

// Qt reads the system locale from the environment once, so each case runs in a
// child process of this test: it makes the program's choice, as the program
// does before its application object, and prints what Qt's file dialog would
// show for a 66-byte file changed on 15 December 2026, the environment it
// leaves, and the C library's locale.
const char childOption[] = "--print-formats";

int printFormats(int argc, char *argv[])
{
    useRussianFormats();
    QCoreApplication app(argc, argv);
    const QLocale system = QLocale::system();
    QStringList environment;
    for (const char *name : {"LC_ALL", "LANG", "LC_NUMERIC", "LC_TIME", "LC_MESSAGES"}) {
        if (qEnvironmentVariableIsSet(name))
            environment << QString::fromLatin1(name) + u'=' + qEnvironmentVariable(name);
    }
    const QString shown = system.formattedDataSize(66) + u'|'
        + system.toString(QDate(2026, 12, 15), QLocale::ShortFormat) + u'|'
        + environment.join(u' ') + u'|' + QString::fromLatin1(std::setlocale(LC_CTYPE, nullptr));
    std::fputs(shown.toUtf8().constData(), stdout);
    return 0;
}

} // namespace

class TestRussianFormats : public QObject
{
    Q_OBJECT

private slots:
    void fileDialogFormats_areRussian_data()
    {
        QTest::addColumn<QStringList>("environment");
        QTest::addColumn<QString>("characterType"); // the C library's, as the user set it
        QTest::newRow("C locale in LC_ALL") << QStringList{"LC_ALL=C"} << "C";
        QTest::newRow("C locale in LANG") << QStringList{"LANG=C"} << "C";
        QTest::newRow("no locale at all") << QStringList{} << "C";
        QTest::newRow("UTF-8 C locale") << QStringList{"LANG=C.UTF-8"} << "C.UTF-8";
        QTest::newRow("UTF-8 C locale in LC_ALL") << QStringList{"LC_ALL=C.UTF-8", "LANG=C"} << "C.UTF-8";
        QTest::newRow("dates, numbers and messages set apart")
            << QStringList{"LANG=C.UTF-8", "LC_TIME=C", "LC_NUMERIC=POSIX", "LC_MESSAGES=C"}
            << "C.UTF-8";
    }

    void fileDialogFormats_areRussian()
    {
        QFETCH(QStringList, environment);
        QFETCH(QString, characterType);
        QProcessEnvironment childEnvironment = QProcessEnvironment::systemEnvironment();
        for (const QString &name : childEnvironment.keys()) {
            if (name == QLatin1String("LANG") || name == QLatin1String("LANGUAGE") || name.startsWith(QLatin1String("LC_")))
                childEnvironment.remove(name);
        }
        for (const QString &setting : environment)
            childEnvironment.insert(setting.section(u'=', 0, 0), setting.section(u'=', 1));
        QProcess child;
        child.setProcessEnvironment(childEnvironment);
        child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(childOption)});
        QVERIFY(child.waitForFinished(30000));
        QCOMPARE(child.exitCode(), 0);
        const QStringList shown = QString::fromUtf8(child.readAllStandardOutput()).split(u'|');
        QCOMPARE(shown.size(), 4);
        const QLocale russian(QLocale::Russian, QLocale::Russia);
        QCOMPARE(shown[0], russian.formattedDataSize(66));
        QVERIFY2(shown[0].contains(QStringLiteral("байт")), qPrintable(shown[0]));
        QCOMPARE(shown[1], QStringLiteral("15.12.2026"));
        // The environment is as it was, and the C library's locale is the user's.
        QStringList expected = environment;
        expected.sort();
        QStringList left = shown[2].split(u' ', Qt::SkipEmptyParts);
        left.sort();
        QCOMPARE(left, expected);
        QCOMPARE(shown[3], characterType);
    }
};

int main(int argc, char *argv[])
{
    if (argc == 2 && qstrcmp(argv[1], childOption) == 0)
        return printFormats(argc, argv);
    QCoreApplication app(argc, argv);
    TestRussianFormats test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_russianformats.moc"
