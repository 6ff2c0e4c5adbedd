/*
 * Pins the exact wording of the sentences made by the Messages functions. One table holds search
 * texts, which the test passes to textNotFound; the other holds sentences already built, each
 * beside its expected wording, so its test only compares two strings.
 */
#include "common/messages.h"
#include "support/testmain.h"

#include <QtTest>

// The program's own sentences, byte for byte: the other tests compare what
// the windows show against these functions.
class TestMessages : public QObject
{
    Q_OBJECT

private slots:
    void textNotFound_data()
    {
        QTest::addColumn<QString>("findText");
        QTest::addColumn<QString>("message");
        QTest::newRow("abc") << u"abc"_qs << u" \"abc\" не найдено :-(."_qs;
        // The search text is the user's own and must be inserted as it is: neither printf marks
        // nor Qt's %1 in it may be taken for a place to fill.
        QTest::newRow("percent stays") << u"50%s %d %1"_qs << u" \"50%s %d %1\" не найдено :-(."_qs;
        // Quotes inside the text are neither doubled nor escaped, so they simply stand next to the
        // sentence's own.
        QTest::newRow("quotes stay") << u"\"а\""_qs << u" \"\"а\"\" не найдено :-(."_qs;
        QTest::newRow("Cyrillic") << u"Ёжик"_qs << u" \"Ёжик\" не найдено :-(."_qs;
        QTest::newRow("empty") << QString() << u" \"\" не найдено :-(."_qs;
    }

    void textNotFound()
    {
        QFETCH(QString, findText);
        QFETCH(QString, message);
        QCOMPARE(Messages::textNotFound(findText), message);
        // The fixed part is 19 characters, from the leading space to the final full stop. With
        // "abc" the whole is 3 + 19 = 22.
        QCOMPARE(Messages::textNotFound(findText).size(), findText.size() + 19);
    }

    void sentences_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("wording");
        QTest::newRow("file cut, digits grouped by no-break spaces")
            << Messages::fileCut(u"словарь.txt"_qs, 16'777'215)
            << u"Файл словарь.txt длиннее, чем вмещает окно (16\u00a0777\u00a0215 знаков): "
               "показано только его начало"_qs;
        // If the name were put in first and the number by a second arg(), the number would land in
        // the name's own %1. 999 also shows that three digits get no separator.
        QTest::newRow("file cut, a percent sign in the name stays")
            << Messages::fileCut(u"%1 50%.txt"_qs, 999)
            << u"Файл %1 50%.txt длиннее, чем вмещает окно (999 знаков): показано только его начало"_qs;
        QTest::newRow("file too tall, digits grouped by no-break spaces")
            << Messages::fileTooTall(u"словарь.rtf"_qs, 16'000'000)
            << u"Файл словарь.rtf выше, чем вмещает окно (16\u00a0000\u00a0000 пикселей в высоту): "
               "показано только его начало"_qs;
        // The line break is part of the wording: the question stands on a line of its own.
        QTest::newRow("close without the font")
            << Messages::closeWithoutSavingFont()
            << u"Шрифт не удаётся сохранить в файл font.dat.\nЗакрыть программу без сохранения шрифта?"_qs;
        QTest::newRow("catalogue busy")
            << Messages::catalogueBusy()
            << u"Список словарей сейчас записывает другая копия программы. "
               "Нажмите «OK» ещё раз чуть позже."_qs;
        QTest::newRow("catalogue file missing")
            << Messages::catalogueFileMissing(u"names.txt"_qs)
            << u"Список словарей не сохранён: файла names.txt нет или его не прочитать, "
               "и запись разорвала бы пары названий и файлов. Верните файл и нажмите «OK» снова."_qs;
        QTest::newRow("catalogue changed")
            << Messages::catalogueChanged()
            << u"Список словарей не сохранён: после запуска из файлов names.txt и files.txt "
               "удалили или переставили записи. Новые словари не добавлены; "
               "запустите программу снова и добавьте их."_qs;
        // The Cyrillic folder can be written in Windows-1251, the Greek letter cannot; the path is
        // still shown whole.
        QTest::newRow("path not in Windows-1251")
            << Messages::pathNotInWindows1251(u"/дом/λ.txt"_qs)
            << u"В пути «/дом/λ.txt» есть знаки, которых нет в кодировке Windows-1251: "
               "список словарей не сможет его хранить. "
               "Переименуйте файл или папку и выберите файл снова."_qs;
    }

    void sentences()
    {
        QFETCH(QString, message);
        QFETCH(QString, wording);
        QCOMPARE(message, wording);
    }
};

TALVIR_GUILESS_TEST_MAIN(TestMessages)
#include "tst_messages.moc"
