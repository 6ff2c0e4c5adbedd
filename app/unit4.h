#pragma once

#include "linelist.h"

#include <QDialog>

class QGroupBox;
class QLineEdit;
class QPushButton;
class FileNameEdit;

// The add-dictionary dialog DB: keeps its own copy of the catalogue (l1 names,
// l2 files), appends pairs and writes both files on "OK". Created hidden at
// start, shown modally, hidden again when closed.
class TDB : public QDialog
{
    Q_OBJECT

public:
    explicit TDB(QWidget *parent = nullptr);

    QGroupBox *GroupBox1 = nullptr;
    FileNameEdit *f1 = nullptr;
    QLineEdit *t1 = nullptr;
    QPushButton *Button1 = nullptr;
    QPushButton *Button2 = nullptr;
    QPushButton *Button3 = nullptr;
    QPushButton *Button4 = nullptr;

    LineList l1; // names
    LineList l2; // files

public slots:
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Button4Click();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void FormCreate();
};
