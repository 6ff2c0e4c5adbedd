/*
 * Swallows Esc before QDialog, whose own handling would reject the dialog.
 */
#include "ui/escapeproofdialog.h"

#include <QKeyEvent>

void EscapeProofDialog::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
