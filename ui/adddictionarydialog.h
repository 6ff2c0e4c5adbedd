#pragma once

#include "catalogue/catalogue.h"
#include "ui/escapeproofdialog.h"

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

public slots:
    void addPair();
    void clearEdits();
    void saveCatalogue();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void loadCatalogue(const Catalogue &catalogue);

    QGroupBox *m_dictionaryBox = nullptr;
    FileNameEdit *m_fileEdit = nullptr;
    QLineEdit *m_nameEdit = nullptr;
    QPushButton *m_addButton = nullptr;
    QPushButton *m_clearButton = nullptr;
    QPushButton *m_okButton = nullptr;
    QPushButton *m_cancelButton = nullptr;

    Catalogue m_catalogue;
};
