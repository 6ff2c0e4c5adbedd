#pragma once

#include "common/messages.h"

#include <QString>

#include <exception>

// The one failure type of the program: an interruption that carries the message
// the user sees in the error box. Core code throws it where the failure is known;
// one guard per handler catches it and shows the error box (ui/errorbox.h).
class Failure : public std::exception
{
public:
    explicit Failure(QString message) : m_message(std::move(message)) {}

    const QString &message() const noexcept { return m_message; }
    const char *what() const noexcept override { return "Failure"; }

private:
    QString m_message;
};

// The error box's text: the message, plus a full stop when the message is not
// empty and its last character's code is above that of the full stop (0x2E).
//   "Cannot open file a.txt" => "Cannot open file a.txt."
//   "List index out of bounds (2)" => unchanged (')' is 0x29)
QString errorBoxText(const QString &message);
