/*
 * Edits two parallel line lists in memory: the constructor reads them from their files, the add
 * button appends the two fields, and OK writes both lists back and closes the dialog. These steps
 * run inside guarded, where one that throws skips those after it. The other buttons clear the
 * fields or close without writing.
 */
#include "unit4.h"

#include "cp1251.h"
#include "errorbox.h"
#include "filenameedit.h"
#include "windowdesign.h"

#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

namespace {
const QByteArray namesFile = "names.txt";
const QByteArray filesFile = "files.txt";
} // namespace

TDB::TDB(QWidget *parent)
    : QDialog(parent, fixedDialogFlags)
{
    setObjectName("DB");
    setWindowTitle(QStringLiteral("Добавление словаря"));
    setFixedSize(275, 158);
    move(202, 113);
    setFont(designFont("MS Sans Serif", 11));

    GroupBox1 = new QGroupBox(QStringLiteral("Словарь"), this);
    GroupBox1->setGeometry(8, 8, 257, 113);
    f1 = new FileNameEdit(GroupBox1);
    f1->setGeometry(8, 16, 233, 21);
    f1->setToolTip(QStringLiteral("Файл"));
    t1 = new QLineEdit(GroupBox1);
    t1->setGeometry(8, 48, 233, 21);
    t1->setToolTip(QStringLiteral("Название"));
    t1->setMaxLength(29);
    Button1 = new QPushButton(QStringLiteral("Добавить"), GroupBox1);
    Button1->setGeometry(24, 80, 75, 25);
    Button2 = new QPushButton(QStringLiteral("Очистить"), GroupBox1);
    Button2->setGeometry(152, 80, 75, 25);
    Button3 = new QPushButton(QStringLiteral("OK"), this);
    Button3->setGeometry(48, 128, 75, 25);
    Button4 = new QPushButton(QStringLiteral("Отмена"), this);
    Button4->setGeometry(144, 128, 75, 25);
    // No default button: Enter presses only the focused one.
    for (QPushButton *button : {Button1, Button2, Button3, Button4}) {
        // Push buttons in a QDialog are auto-default from the start, so Enter in a field would
        // otherwise press one of them.
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    connect(Button1, &QPushButton::clicked, this, &TDB::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TDB::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &TDB::Button3Click);
    connect(Button4, &QPushButton::clicked, this, &TDB::Button4Click);

    FormCreate();
}

void TDB::FormCreate()
{
    guarded([this] {
        l1.load(namesFile);
        l2.load(filesFile);
    });
}

void TDB::Button1Click()
{
    guarded([this] {
        // Each click adds one line to both lists, so a name and its file share an index if the
        // lists began equally long: with 5 lines in each, both new ones land at index 5. The
        // fields are cleared only after both appends.
        l1.append(Cp1251::encodeLossy(t1->text()));
        l2.append(Cp1251::encodeLossy(f1->path()));
        f1->clear();
        t1->clear();
    });
}

void TDB::Button2Click()
{
    f1->clear();
    t1->clear();
}

void TDB::Button3Click()
{
    guarded([this] {
        l1.save(namesFile);
        l2.save(filesFile);
        // Not reached if either save throws, so the dialog then stays open.
        accept();
    });
}

void TDB::Button4Click()
{
    reject();
}

void TDB::keyPressEvent(QKeyEvent *event)
{
    // Esc does not close the dialog.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
