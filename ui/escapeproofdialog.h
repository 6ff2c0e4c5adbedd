#pragma once

#include <QDialog>

// A dialog that Esc does not close: the about window and the add-dictionary
// dialog close only through their own buttons and the close box.
class EscapeProofDialog : public QDialog
{
    Q_OBJECT

public:
    using QDialog::QDialog;

protected:
    void keyPressEvent(QKeyEvent *event) override;
};
