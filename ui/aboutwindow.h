#pragma once

#include "ui/escapeproofdialog.h"

class QLabel;
class QPushButton;
class ShadowLabel;

// The about window: the program's title and version, a contact line and a
// motto. Not modal; one instance, hidden when closed.
class AboutWindow : public EscapeProofDialog
{
    Q_OBJECT

public:
    explicit AboutWindow(QWidget *parent = nullptr);

private:
    ShadowLabel *m_title = nullptr;
    QLabel *m_contact = nullptr;
    QLabel *m_motto = nullptr;
    QPushButton *m_okButton = nullptr;
};
