/*
 * Turns a failure message into its final text and hands it to the recorder if one is set,
 * otherwise to a modal critical box. Both receive the same string, because errorBoxText() runs
 * before the choice.
 */
#include "ui/errorbox.h"

#include "common/failure.h"
#include "ui/windowdesign.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMessageBox>

namespace ErrorBox {

namespace {

// Ctrl+C in the box copies its text, as users of message boxes expect.
class CopyTextOnCtrlC : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress
            && static_cast<QKeyEvent *>(event)->matches(QKeySequence::Copy)) {
            if (auto *box = qobject_cast<QMessageBox *>(parent())) {
                QGuiApplication::clipboard()->setText(box->text());
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

// Starts as an empty function, which tests false, so show() opens real boxes until setRecorder()
// stores something.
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
    if (recorder()) {
        recorder()(text);
        return;
    }
    QMessageBox box(QMessageBox::Critical, applicationTitle, text, QMessageBox::Ok,
                    QApplication::activeWindow());
    exec(box);
}

void exec(QMessageBox &box)
{
    auto *copier = new CopyTextOnCtrlC(&box);
    box.installEventFilter(copier);
    // Key presses go to the focused child, usually the OK button, so filtering the box alone would
    // miss them.
    for (QWidget *child : box.findChildren<QWidget *>())
        child->installEventFilter(copier);
    box.exec();
}

} // namespace ErrorBox
