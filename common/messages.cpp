/*
 * Composes the sentences shown to the user, in English for failures and in Russian for the rest.
 * The functions keep no state and only return a new string; throwing or displaying it is up to the
 * caller, as when LineList and readInteger() wrap one in a Failure. Paths and numbers are put in
 * through arg() placeholders, while the search text is joined on directly.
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
    // The index is printed as given, so a negative position shows its sign: -1 gives "List index
    // out of bounds (-1)".
    return QStringLiteral("List index out of bounds (%1)").arg(index);
}

QString unableToInsertLine()
{
    return QStringLiteral("Unable to insert a line");
}

QString notValidInteger(const QString &text)
{
    // A single arg() call does not rescan what it inserted, so a "%1" inside the faulty text is
    // shown as it is.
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
    // Both values go into one arg() call, which fills the placeholders together. With two chained
    // calls, a file name containing "%2" would have the capacity written into it.
    return QStringLiteral("Файл %1 длиннее, чем вмещает окно (%2 знаков): "
                          "показано только его начало")
        .arg(fileName, QLocale(QLocale::Russian).toString(capacity));
}

QString closeWithoutSavingFont()
{
    // The line break sets the question apart from the statement before it.
    return QStringLiteral("Шрифт не удаётся сохранить в файл font.dat.\n"
                          "Закрыть программу без сохранения шрифта?");
}

QString catalogueBusy()
{
    return QStringLiteral("Список словарей сейчас записывает другая копия программы. "
                          "Нажмите «OK» ещё раз чуть позже.");
}

QString catalogueFileMissing(const QString &fileName)
{
    // This sentence carries its own full stop, so errorBoxText() would return it unchanged.
    return QStringLiteral("Список словарей не сохранён: файла %1 нет или его не прочитать, "
                          "и запись разорвала бы пары названий и файлов. "
                          "Верните файл и нажмите «OK» снова.")
        .arg(fileName);
}

QString catalogueChanged()
{
    return QStringLiteral("Список словарей не сохранён: после запуска из файлов names.txt и files.txt "
                          "удалили или переставили записи. Новые словари не добавлены; "
                          "запустите программу снова и добавьте их.");
}

QString pathNotInWindows1251(const QString &path)
{
    return QStringLiteral("В пути «%1» есть знаки, которых нет в кодировке Windows-1251: "
                          "список словарей не сможет его хранить. "
                          "Переименуйте файл или папку и выберите файл снова.")
        .arg(path);
}

} // namespace Messages
