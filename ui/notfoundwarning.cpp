#include "ui/notfoundwarning.h"

#include "ui/errorbox.h"

#include <QApplication>
#include <QMessageBox>

namespace NotFoundWarning {

namespace {
Recorder &recorder()
{
    static Recorder instance;
    return instance;
}
} // namespace

QString text(const QString &findText)
{
    // Concatenated, never formatted: the search text is not a pattern.
    return QStringLiteral(" \"") + findText + QStringLiteral("\" не найдено :-(.");
}

void show(const QString &findText)
{
    const QString shown = text(findText);
    if (recorder()) {
        recorder()(shown);
        return;
    }
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Warning"), shown, QMessageBox::Ok,
                    QApplication::activeWindow());
    box.setDefaultButton(QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Ok);
    ErrorBox::exec(box);
}

void setRecorder(Recorder r)
{
    recorder() = std::move(r);
}

} // namespace NotFoundWarning
