#pragma once

#include "common/failure.h"

#include <QString>

#include <functional>
#include <new>

class QMessageBox;
class QWidget;

// The error box: the one place where a failure reaches the user. The
// application's title as caption, critical icon, one "OK"; the text follows the
// full-stop rule. guarded() below is the one way a handler's failure gets here.
namespace ErrorBox {

void show(const QString &message);

// Tests replace the box with a recorder that receives the text as shown.
using Recorder = std::function<void(const QString &shownText)>;
void setRecorder(Recorder recorder);

// Runs a message box modally; Ctrl+C in it copies its text.
void exec(QMessageBox &box);

} // namespace ErrorBox

// Runs one handler's steps: a Failure stops the remaining steps and is shown in
// the error box. Returns false when a step failed. No exception crosses the
// event loop.
template<typename Steps>
bool guarded(Steps &&steps)
{
    try {
        steps();
        return true;
    } catch (const Failure &failure) {
        ErrorBox::show(failure.message());
    } catch (const std::bad_alloc &) {
        ErrorBox::show(QStringLiteral("Out of memory"));
    }
    return false;
}
