#pragma once

#include "catalogue/catalogue.h"
#include "ui/escapeproofdialog.h"

#include <QDeadlineTimer>
#include <QTimer>

class FileNameEdit;
class QGroupBox;
class QLineEdit;
class QPushButton;

// The add-dictionary dialog: keeps its own copy of the catalogue, appends
// pairs and writes both files on "OK". Created hidden at start, shown
// modally, hidden again when closed ("OK", "Отмена", the close box); the
// lists keep every pair added in the run. No button is the default: Enter
// presses only the button that has the focus, and Esc does not close it.
class AddDictionaryDialog : public EscapeProofDialog
{
    Q_OBJECT

public:
    // Reads the catalogue itself (Catalogue::readAtStart()).
    explicit AddDictionaryDialog(QWidget *parent = nullptr);
    // Keeps its own copy of the catalogue that start-up read once for every window.
    explicit AddDictionaryDialog(const Catalogue &catalogue, QWidget *parent = nullptr);

    // The pairs as they would be written by "OK".
    const Catalogue &catalogue() const { return m_catalogue; }

    // How long "OK" waits for another copy of the program to finish writing
    // the catalogue before it says the catalogue is busy, and how often it
    // tries again meanwhile (milliseconds). The dialog answers all the while.
    static constexpr int lockWait = 3000;
    static constexpr int lockRetry = 50;
    // "OK" is waiting for another copy's lock.
    bool waitingForLock() const { return m_lockRetry.isActive(); }

public slots:
    void addPair();
    void clearEdits();
    void saveCatalogue();

    void done(int result) override;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void loadCatalogue(const Catalogue &catalogue);
    void trySaving();
    void setWaitingForLock(bool waiting);

    QGroupBox *m_dictionaryBox = nullptr;
    FileNameEdit *m_fileEdit = nullptr;
    QLineEdit *m_nameEdit = nullptr;
    QPushButton *m_addButton = nullptr;
    QPushButton *m_clearButton = nullptr;
    QPushButton *m_okButton = nullptr;
    QPushButton *m_cancelButton = nullptr;

    Catalogue m_catalogue;
    QTimer m_lockRetry;
    QDeadlineTimer m_lockDeadline;
};
