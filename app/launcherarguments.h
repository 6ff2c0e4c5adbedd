#pragma once

#include <QString>
#include <QStringList>

// What the installed command "talvir" does with its arguments, before it
// looks for its working folder or opens a window: none starts the program
// (which itself takes no arguments); "--help" and "--version" are answered on
// stdout; anything else is refused on stderr with exit status 2.
struct LauncherReply
{
    enum class Action { StartProgram, Answer, Refuse };

    Action action = Action::StartProgram;
    // Answer: the text for stdout; Refuse: the message for stderr. Either
    // ends with a line break.
    QString text;
    int exitStatus = 0;
};

// arguments: the command line after the command's own name.
LauncherReply replyToArguments(const QStringList &arguments, const QString &version);
