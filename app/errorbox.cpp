/*
 * Turns a message into the error box text and hands it to the recorder if one is set, otherwise to
 * a modal box.
 */
#include "errorbox.h"

#include "failure.h"

#include <QApplication>
#include <QMessageBox>

namespace ErrorBox {

namespace {
Recorder &recorder()
{
    static Recorder instance;
    return instance;
}
} // namespace

void setRecorder(Recorder r)
{
    recorder() = std::move(r);
}

void show(const QString &message)
{
    const QString text = errorBoxText(message);
    // With a recorder set no window opens, so nothing waits for a click.
    if (recorder()) {
        recorder()(text);
        return;
    }
    QMessageBox box(QMessageBox::Critical, applicationTitle, text, QMessageBox::Ok,
                    QApplication::activeWindow());
    box.exec();
}

} // namespace ErrorBox
