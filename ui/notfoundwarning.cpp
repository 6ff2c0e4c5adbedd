#include "ui/notfoundwarning.h"

#include "ui/errorbox.h"

#include <QApplication>
#include <QMessageBox>
#include <QScreen>
#include <QWindow>

namespace NotFoundWarning {

namespace {
Recorder &recorder()
{
    static Recorder instance;
    return instance;
}

// A message box centred on the screen, not over the window that owns it: its
// outer rectangle, which is known only once the window manager has framed the
// box, so it is centred when shown and again when the frame arrives.
class ScreenCentredBox : public QMessageBox
{
public:
    using QMessageBox::QMessageBox;

protected:
    void showEvent(QShowEvent *event) override
    {
        QMessageBox::showEvent(event); // sizes the box
        centre();
        m_centreWhenFramed = frameGeometry().size() == size();
    }

    bool event(QEvent *event) override
    {
        const bool mayBeFramed =
            event->type() == QEvent::Move || event->type() == QEvent::WindowActivate;
        if (m_centreWhenFramed && mayBeFramed && frameGeometry().size() != size()) {
            m_centreWhenFramed = false;
            centre();
        }
        return QMessageBox::event(event);
    }

private:
    void centre()
    {
        const QScreen *target = parentWidget() ? parentWidget()->screen() : screen();
        if (!target)
            return;
        const QRect area = target->geometry();
        const QSize outer = frameGeometry().size();
        const QPoint topLeft(area.x() + (area.width() - outer.width()) / 2,
                             area.y() + (area.height() - outer.height()) / 2);
        move(topLeft);
        // The frame's corner, also while the native window has no frame yet.
        if (QWindow *native = windowHandle())
            native->setFramePosition(topLeft);
    }

    bool m_centreWhenFramed = false;
};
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
    ScreenCentredBox box(QMessageBox::Warning, QStringLiteral("Warning"), shown, QMessageBox::Ok,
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
