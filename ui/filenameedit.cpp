#include "ui/filenameedit.h"

#include "ui/singlelinevalidator.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>

FileNameEdit::FileNameEdit(QWidget *parent) : QWidget(parent)
{
    m_edit = new QLineEdit(this);
    m_edit->setObjectName("pathEdit");
    m_edit->setValidator(new SingleLineValidator(m_edit));
    m_browseButton = new QToolButton(this);
    m_browseButton->setObjectName("browseButton");
    m_browseButton->setText(QStringLiteral("…"));
    m_browseButton->setAccessibleName(QStringLiteral("Выбрать файл"));
    m_browseButton->setFocusPolicy(Qt::NoFocus);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    layout->addWidget(m_edit, 1);
    layout->addWidget(m_browseButton);
    setFocusProxy(m_edit);
    m_edit->installEventFilter(this);
    connect(m_browseButton, &QToolButton::clicked, this, &FileNameEdit::browse);
}

QString FileNameEdit::text() const
{
    return m_edit->text();
}

void FileNameEdit::setText(const QString &text)
{
    m_edit->setText(text);
}

QString FileNameEdit::path() const
{
    const QString t = text();
    if (t.size() >= 2 && t.startsWith(u'"') && t.endsWith(u'"'))
        return t.mid(1, t.size() - 2);
    return t;
}

QString FileNameEdit::folderOfPreviousPick() const
{
    if (!m_previousPickFolder.isEmpty() && QFileInfo(m_previousPickFolder).isDir())
        return m_previousPickFolder;
    return QDir::currentPath();
}

void FileNameEdit::prepare(QFileDialog &dialog) const
{
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // The one filter reads "Все файлы (*.*)" and means every file, also one
    // without an extension, which the pattern *.* would hide. With the details
    // hidden the dialog shows the text before the last parentheses and matches
    // the pattern inside them.
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setNameFilter(QStringLiteral("Все файлы (*.*) (*)"));
    // One file, which need not exist.
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);

    const QString current = path();
    if (current.isEmpty()) {
        dialog.setDirectory(folderOfPreviousPick());
        return;
    }
    const QFileInfo info(current);
    if (info.absoluteDir().exists()) {
        dialog.setDirectory(info.absolutePath());
        dialog.selectFile(info.fileName());
        return;
    }
    // The path's folder is not there: the dialog opens where the previous pick
    // was, with the path as it stands in its name box (selectFile() would try to
    // open the missing folder).
    dialog.setDirectory(folderOfPreviousPick());
    if (auto *nameBox = dialog.findChild<QLineEdit *>("fileNameEdit"))
        nameBox->setText(current);
}

void FileNameEdit::browse()
{
    // Browsing reads folders only; the working directory, where the catalogue
    // is written, stays as it is.
    QFileDialog dialog(this, QStringLiteral("Список"));
    prepare(dialog);
    const int result = m_runDialog ? m_runDialog(dialog) : dialog.exec();
    if (result != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString picked = QDir::toNativeSeparators(dialog.selectedFiles().constFirst());
    m_previousPickFolder = QFileInfo(picked).absolutePath();
    setText(picked.contains(u' ') ? u'"' + picked + u'"' : picked);
}

bool FileNameEdit::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_edit && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Down && key->modifiers() == Qt::AltModifier) {
            browse();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
