/*
 * Sorts the command line by its first argument and packs the action, its text and its exit status
 * into a LauncherReply; nothing is printed here, the caller writes the text.
 */
#include "app/launcherarguments.h"

namespace {

const QString helpOption = QStringLiteral("--help");
const QString versionOption = QStringLiteral("--version");

QString helpText()
{
    return QStringLiteral(
        "Использование: talvir [--help | --version]\n"
        "Тальвир — читалка словарей в текстовых файлах и файлах RTF.\n"
        "Без параметров открывает своё окно в рабочей папке $XDG_DATA_HOME/talvir\n"
        "(~/.local/share/talvir), при первом запуске заполнив её из прилагаемого\n"
        "примера. Других параметров программа не принимает.\n"
        "\n"
        "  --help     показать эту справку и выйти\n"
        "  --version  показать версию и выйти\n");
}

LauncherReply refusal(const QString &what, const QString &argument)
{
    // Both places are filled in one arg call, so a "%1" that the user typed in argument stays as
    // typed.
    return {LauncherReply::Action::Refuse,
            QStringLiteral("talvir: %1 «%2». Справка: talvir --help\n").arg(what, argument), 2};
}

} // namespace

LauncherReply replyToArguments(const QStringList &arguments, const QString &version)
{
    // A default LauncherReply already means StartProgram with status 0.
    if (arguments.isEmpty())
        return {};
    const QString &first = arguments.constFirst();
    if (first != helpOption && first != versionOption)
        return refusal(QStringLiteral("неизвестный параметр"), first);
    // Comes after the check of the first word: "--help --version" is refused naming "--version".
    if (arguments.size() > 1)
        return refusal(QStringLiteral("лишний параметр"), arguments.at(1));
    if (first == helpOption)
        return {LauncherReply::Action::Answer, helpText(), 0};
    return {LauncherReply::Action::Answer, QStringLiteral("Тальвир %1\n").arg(version), 0};
}
