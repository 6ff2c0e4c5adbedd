#include "ui/adddictionarydialog.h"

#include "common/cp1251.h"
#include "common/messages.h"
#include "ui/errorbox.h"
#include "ui/filenameedit.h"
#include "ui/singlelinevalidator.h"
#include "ui/titledframestyle.h"
#include "ui/windowdesign.h"

#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

// The temporary catalogue lives until the other constructor returns, long enough for
// loadCatalogue() to copy it.
AddDictionaryDialog::AddDictionaryDialog(QWidget *parent)
    : AddDictionaryDialog(Catalogue::readAtStart(), parent)
{
}

AddDictionaryDialog::AddDictionaryDialog(const Catalogue &catalogue, QWidget *parent)
    : EscapeProofDialog(parent, fixedDialogFlags)
{
    setObjectName("addDictionaryDialog");
    setWindowTitle(QStringLiteral("Добавление словаря"));
    setFixedSize(275, 158);
    move(202, 113);
    setFont(designFont("MS Sans Serif", 11));

    m_dictionaryBox = new QGroupBox(QStringLiteral("Словарь"), this);
    m_dictionaryBox->setObjectName("dictionaryBox");
    m_dictionaryBox->setGeometry(8, 8, 257, 113);
    TitledFrameStyle::apply(m_dictionaryBox);
    m_fileEdit = new FileNameEdit(m_dictionaryBox);
    m_fileEdit->setObjectName("fileEdit");
    m_fileEdit->setGeometry(8, 16, 233, 21);
    m_fileEdit->setToolTip(QStringLiteral("Файл"));
    // The edits have no label beside them: a screen reader says the hint's words.
    m_fileEdit->setAccessibleName(QStringLiteral("Файл"));
    m_fileEdit->lineEdit()->setAccessibleName(QStringLiteral("Файл"));
    m_nameEdit = new QLineEdit(m_dictionaryBox);
    m_nameEdit->setObjectName("nameEdit");
    m_nameEdit->setGeometry(8, 48, 233, 21);
    m_nameEdit->setToolTip(QStringLiteral("Название"));
    m_nameEdit->setAccessibleName(QStringLiteral("Название"));
    m_nameEdit->setMaxLength(29);
    m_nameEdit->setValidator(new SingleLineValidator(m_nameEdit));
    m_addButton = new QPushButton(QStringLiteral("Добавить"), m_dictionaryBox);
    m_addButton->setObjectName("addButton");
    m_addButton->setGeometry(24, 80, 75, 25);
    m_clearButton = new QPushButton(QStringLiteral("Очистить"), m_dictionaryBox);
    m_clearButton->setObjectName("clearButton");
    m_clearButton->setGeometry(152, 80, 75, 25);
    m_okButton = new QPushButton(QStringLiteral("OK"), this);
    m_okButton->setObjectName("okButton");
    m_okButton->setGeometry(48, 128, 75, 25);
    m_cancelButton = new QPushButton(QStringLiteral("Отмена"), this);
    m_cancelButton->setObjectName("cancelButton");
    m_cancelButton->setGeometry(144, 128, 75, 25);
    // No default button (a dialog would make the first auto-default button
    // its default when shown); keyPressEvent() lets Enter press the focused one.
    for (QPushButton *button : {m_addButton, m_clearButton, m_okButton, m_cancelButton}) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    setTabOrder(m_fileEdit, m_nameEdit);
    setTabOrder(m_nameEdit, m_addButton);
    setTabOrder(m_addButton, m_clearButton);
    setTabOrder(m_clearButton, m_okButton);
    setTabOrder(m_okButton, m_cancelButton);
    connect(m_addButton, &QPushButton::clicked, this, &AddDictionaryDialog::addPair);
    connect(m_clearButton, &QPushButton::clicked, this, &AddDictionaryDialog::clearEdits);
    connect(m_okButton, &QPushButton::clicked, this, &AddDictionaryDialog::saveCatalogue);
    connect(m_cancelButton, &QPushButton::clicked, this, &QDialog::reject);

    m_lockRetry.setSingleShot(true);
    m_lockRetry.setInterval(lockRetry);
    connect(&m_lockRetry, &QTimer::timeout, this, &AddDictionaryDialog::trySaving);

    loadCatalogue(catalogue);
}

void AddDictionaryDialog::loadCatalogue(const Catalogue &catalogue)
{
    // The copy holds what the reading got; its failures are shown here too,
    // as each window reads the catalogue at start.
    guarded([&] {
        // The copy is taken before either throw, so entries that were read survive a failure. If
        // both readings failed, only the names failure is shown, since its throw skips the files
        // check.
        m_catalogue = catalogue;
        catalogue.throwNamesFailure();
        catalogue.throwFilesFailure();
    });
}

void AddDictionaryDialog::addPair()
{
    guarded([this] {
        // The edits keep their text when the path is refused.
        const QString path = m_fileEdit->path();
        // The path must convert exactly, because it has to keep naming the same file; the name is
        // only a label and may lose characters. The check precedes append(), so a refused path
        // leaves the list unchanged.
        const std::optional<QByteArray> file = Cp1251::encode(path);
        if (!file)
            throw Failure(Messages::pathNotInWindows1251(path));
        m_catalogue.append(Cp1251::encodeLossy(m_nameEdit->text()), *file);
        // The edits are cleared only once the pair is in the list; if append() throws, the typed
        // text stays for another try.
        m_fileEdit->clear();
        m_nameEdit->clear();
    });
}

void AddDictionaryDialog::clearEdits()
{
    m_fileEdit->clear();
    m_nameEdit->clear();
}

void AddDictionaryDialog::saveCatalogue()
{
    if (waitingForLock())
        return;
    m_lockDeadline = QDeadlineTimer(lockWait);
    trySaving();
}

void AddDictionaryDialog::trySaving()
{
    // While another copy writes the catalogue, "OK" tries again from the
    // event loop: the dialog is drawn, moved and cancelled as ever.
    bool busy = false;
    guarded([&] {
        if (m_catalogue.trySave() == Catalogue::SaveOutcome::Saved) {
            setWaitingForLock(false);
            accept();
            return;
        }
        if (m_lockDeadline.hasExpired()) {
            setWaitingForLock(false);
            throw Failure(Messages::catalogueBusy());
        }
        busy = true;
    });
    setWaitingForLock(busy);
}

void AddDictionaryDialog::setWaitingForLock(bool waiting)
{
    // A press of "OK" meanwhile changes nothing (saveCatalogue()).
    if (waiting) {
        setCursor(Qt::BusyCursor);
        m_lockRetry.start();
    } else {
        unsetCursor();
        m_lockRetry.stop();
    }
}

void AddDictionaryDialog::done(int result)
{
    // "Отмена" or the close box while "OK" waits: nothing is written.
    setWaitingForLock(false);
    EscapeProofDialog::done(result);
}

void AddDictionaryDialog::keyPressEvent(QKeyEvent *event)
{
    // A button that is not auto-default passes Enter on to its dialog.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // With the focus in an edit there is no button to click, and Enter does nothing. It is
        // still accepted below, so QDialog never sees it.
        if (auto *button = qobject_cast<QPushButton *>(focusWidget()); button && isAncestorOf(button))
            button->click();
        event->accept();
        return;
    }
    // Esc also takes this path, and the base class swallows it.
    EscapeProofDialog::keyPressEvent(event);
}
