#include "ui/filenameedit.h"

#include "ui/singlelinevalidator.h"
#include "ui/windowplacement.h"

#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QMimeDatabase>
#include <QScreen>
#include <QToolButton>
#include <QScrollBar>
#include <QTreeView>
#include <QWindow>

#include <algorithm>

namespace {

// Texts a column of the dialog's detail view shows for the files of a
// dictionary folder: sizes, type names (text, RTF, folders), change dates.
QStringList usualEntries(int column)
{
    const QLocale locale = QLocale::system();
    const QMimeDatabase types;
    switch (column) {
    case 1:
        return {locale.formattedDataSize(1023 * 1024 + 1000), locale.formattedDataSize(1000)};
    case 2:
        return {types.mimeTypeForName(u"text/plain"_qs).comment(),
                types.mimeTypeForName(u"text/rtf"_qs).comment(),
                types.mimeTypeForName(u"inode/directory"_qs).comment()};
    case 3:
        return {locale.toString(QDateTime(QDate(2000, 12, 28), QTime(23, 59, 58)), QLocale::ShortFormat)};
    default:
        return {};
    }
}

// Makes the dialog's detail view wide enough for every column: Qt's own first
// size cuts off the type and the date. The dialog is laid out at its first
// size (it is being shown).
void widenForColumns(QFileDialog &dialog)
{
    auto *details = dialog.findChild<QTreeView *>(QStringLiteral("treeView"));
    if (!details)
        return;
    QHeaderView *header = details->header();
    const QFontMetrics metrics(details->font());
    const int padding = 3 * metrics.averageCharWidth();
    for (int column = 1; column < header->count(); ++column) {
        if (header->isSectionHidden(column))
            continue;
        int wanted = std::max(header->sectionSize(column), header->sectionSizeHint(column));
        for (const QString &entry : usualEntries(column))
            wanted = std::max(wanted, metrics.horizontalAdvance(entry) + padding);
        header->resizeSection(column, wanted);
    }
    const int missing = header->length() + details->verticalScrollBar()->sizeHint().width()
                        - details->viewport()->width();
    if (missing <= 0)
        return;
    int width = dialog.width() + missing;
    if (const QScreen *screen = dialog.screen())
        width = std::min(width, screen->availableGeometry().width());
    dialog.resize(width, dialog.height());
}

// Centres the dialog's frame over the window that opens it, inside the screen.
// The dialog is not framed yet: its frame is taken to be like that window's.
void placeOver(QFileDialog &dialog, const QWidget *owner)
{
    const QWidget *over = owner ? owner->window() : nullptr;
    if (!over || !over->isVisible())
        return;
    const QRect frame = over->frameGeometry();
    const QRect client = over->geometry();
    const QMargins margins(client.left() - frame.left(), client.top() - frame.top(),
                           frame.right() - client.right(), frame.bottom() - client.bottom());
    const QSize outer = dialog.size().grownBy(margins);
    QPoint topLeft = WindowPlacement::centred(frame, outer);
    if (const QScreen *screen = over->screen())
        topLeft = WindowPlacement::keptInside(topLeft, outer, screen->availableGeometry());
    // The frame's corner: the native window exists (it is being shown), its
    // frame does not yet.
    dialog.move(topLeft);
    if (QWindow *native = dialog.windowHandle())
        native->setFramePosition(topLeft);
}

// Fits the browse dialog when it is shown: laid out at Qt's first size, not
// yet on the screen.
class FitOnShow : public QObject
{
public:
    FitOnShow(QFileDialog *dialog, const QWidget *owner) : QObject(dialog), m_owner(owner) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched == parent()) {
            auto *dialog = static_cast<QFileDialog *>(parent());
            widenForColumns(*dialog);
            placeOver(*dialog, m_owner);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    const QWidget *m_owner;
};

} // namespace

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

FileNameEdit::DialogKind FileNameEdit::platformDialogKind()
{
    return QGuiApplication::platformName() == QLatin1String("windows") ? DialogKind::System
                                                                        : DialogKind::Own;
}

void FileNameEdit::prepare(QFileDialog &dialog) const
{
    if (m_dialogKind == DialogKind::System) {
        // The one filter "Все файлы (*.*)": Windows' *.* matches every file,
        // also one without an extension. The system's dialog has no
        // read-only check box.
        dialog.setNameFilter(QStringLiteral("Все файлы (*.*)"));
    } else {
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        // The one filter reads "Все файлы (*.*)" and means every file, also one
        // without an extension, which Qt's pattern *.* would hide. With the
        // details hidden the dialog shows the text before the last parentheses
        // and matches the pattern inside them.
        dialog.setOption(QFileDialog::HideNameFilterDetails);
        dialog.setNameFilter(QStringLiteral("Все файлы (*.*) (*)"));
        dialog.installEventFilter(new FitOnShow(&dialog, this));
    }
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
    // open the missing folder); the system's dialog takes the file's name.
    dialog.setDirectory(folderOfPreviousPick());
    if (m_dialogKind == DialogKind::System)
        dialog.selectFile(info.fileName());
    else if (auto *nameBox = dialog.findChild<QLineEdit *>("fileNameEdit"))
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
