/*
 * Builds the sentences shown to the user from fixed text and the caller's values, and returns them
 * as strings for the caller to display. Nothing is kept between calls, so they may come in any
 * order. Values go in as given, with no check for an empty name or a negative number. Sizes and
 * limits in the Russian sentences are grouped by Russian rules, while the index in the English one
 * is plain digits.
 */
#include "common/messages.h"

#include <QLocale>

namespace Messages {

QString cannotOpenFile(const QString &path)
{
    return QStringLiteral("Cannot open file %1").arg(path);
}

QString cannotCreateFile(const QString &path)
{
    return QStringLiteral("Cannot create file %1").arg(path);
}

QString streamWriteError()
{
    return QStringLiteral("Stream write error");
}

QString listIndexOutOfBounds(qsizetype index)
{
    // The index keeps its sign and gets no digit grouping, so -1 gives "List index out of bounds
    // (-1)".
    return QStringLiteral("List index out of bounds (%1)").arg(index);
}

QString unableToInsertLine()
{
    return QStringLiteral("Unable to insert a line");
}

QString notValidInteger(const QString &text)
{
    return QStringLiteral("'%1' is not a valid integer value").arg(text);
}

QString failedToLoadStream()
{
    return QStringLiteral("Failed to Load Stream");
}

QString textNotFound(const QString &findText)
{
    // Concatenated, never formatted: the search text is not a pattern.
    return QStringLiteral(" \"") + findText + QStringLiteral("\" не найдено :-(.");
}

QString fileCut(const QString &fileName, qsizetype capacity)
{
    // Both values go in with one arg() call, which fills the two places in a single pass. With two
    // chained calls a file named "a%2.txt" would have its own %2 replaced by the number.
    return QStringLiteral("Файл %1 длиннее, чем вмещает окно (%2 знаков): "
                          "показано только его начало")
        .arg(fileName, QLocale(QLocale::Russian).toString(capacity));
}

QString fileTooTall(const QString &fileName, qsizetype heightPixels)
{
    // The locale is named here, so the digits are grouped the Russian way whatever the system's
    // settings: 10000000 reads as 10 000 000.
    return QStringLiteral("Файл %1 выше, чем вмещает окно (%2 пикселей в высоту): "
                          "показано только его начало")
        .arg(fileName, QLocale(QLocale::Russian).toString(heightPixels));
}

QString closeWithoutSavingFont()
{
    return QStringLiteral("Шрифт не удаётся сохранить в файл font.dat.\n"
                          "Закрыть программу без сохранения шрифта?");
}

QString catalogueBusy()
{
    // Adjacent literals join with nothing between them, so the space that ends a piece is what
    // keeps the words apart.
    return QStringLiteral("Список словарей сейчас записывает другая копия программы. "
                          "Нажмите «OK» ещё раз чуть позже.");
}

QString catalogueFileMissing(const QString &fileName)
{
    return QStringLiteral("Список словарей не сохранён: файла %1 нет или его не прочитать, "
                          "и запись разорвала бы пары названий и файлов. "
                          "Верните файл и нажмите «OK» снова.")
        .arg(fileName);
}

QString catalogueChanged()
{
    // The two file names are part of the sentence here, not arguments, so a change of either name
    // must be made in this text too.
    return QStringLiteral("Список словарей не сохранён: после запуска из файлов names.txt и files.txt "
                          "удалили или переставили записи. Новые словари не добавлены; "
                          "запустите программу снова и добавьте их.");
}

QString catalogueOutOfStep()
{
    return QStringLiteral("Список словарей не сохранён: после запуска в names.txt и files.txt "
                          "добавили разное число строк, и новые словари встали бы не против своих файлов. "
                          "Запустите программу снова и добавьте их.");
}

QString catalogueCannotLock()
{
    return QStringLiteral("Список словарей не сохранён: в этой папке нельзя создавать файлы, "
                          "а файл names.txt не удаётся запереть от других копий программы, "
                          "и они могли бы записать его одновременно. Ничего не изменено.");
}

QString catalogueTooLong(const QString &fileName, qsizetype maxLines)
{
    return QStringLiteral("Файл %1 не прочитан: в нём больше %2 строк, а список словарей "
                          "может быть не длиннее. Сократите его и запустите программу снова.")
        .arg(fileName, QLocale(QLocale::Russian).toString(maxLines));
}

QString pathNotInWindows1251(const QString &path)
{
    return QStringLiteral("В пути «%1» есть знаки, которых нет в кодировке Windows-1251: "
                          "список словарей не сможет его хранить. "
                          "Переименуйте файл или папку и выберите файл снова.")
        .arg(path);
}

} // namespace Messages
