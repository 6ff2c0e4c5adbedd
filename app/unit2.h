#pragma once

#include <QDialog>

class QLabel;
class QPushButton;
class ShadowLabel;

// The about window Form2: the program's title and version, a contact line and a
// credits line. Not modal; one instance, hidden when closed.
class TForm2 : public QDialog
{
    Q_OBJECT

public:
    explicit TForm2(QWidget *parent = nullptr);

    ShadowLabel *RxLabel1 = nullptr;
    QLabel *Label1 = nullptr;
    QLabel *StaticText2 = nullptr;
    QPushButton *BitBtn1 = nullptr;

public slots:
    void BitBtn1Click();

protected:
    void keyPressEvent(QKeyEvent *event) override;
};
