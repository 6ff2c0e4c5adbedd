/*
 * Builds the add-dictionary dialog under each style Qt can create and checks where that style puts
 * the dictionary box's frame line. Two helpers fill in a style option from the live box and ask
 * its style for the frame and title rectangles, so nothing has to be painted. The style is
 * application-wide, so the test switches back to the earlier one at its end.
 */
#include "ui/adddictionarydialog.h"
#include "ui/errorbox.h"
#include "ui/titledframestyle.h"
#include "support/testmain.h"
#include "support/workingfolder.h"

#include <QApplication>
#include <QGroupBox>
#include <QStyleFactory>
#include <QStyleOptionGroupBox>

namespace {

// The group box's frame as its style draws it.
QRect frameOf(QGroupBox *box)
{
    QStyleOptionGroupBox option;
    option.initFrom(box);
    option.text = box->title();
    option.lineWidth = 1;
    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    option.textAlignment = box->alignment();
    return box->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxFrame, box);
}

QRect labelOf(QGroupBox *box)
{
    QStyleOptionGroupBox option;
    option.initFrom(box);
    option.text = box->title();
    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    option.textAlignment = box->alignment();
    return box->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, box);
}

} // namespace

class TestTitledFrameStyle : public QObject
{
    Q_OBJECT

private slots:
    void init() { ErrorBox::setRecorder([](const QString &) {}); }
    void cleanup() { ErrorBox::setRecorder({}); }

    // With each of Qt's styles, the add-dictionary dialog's frame line runs
    // above its file edit (16 pixels down in the box), through the title.
    void addDictionaryBox_frameLineAboveFileEdit_data()
    {
        QTest::addColumn<QString>("styleName");
        for (const QString &name : QStyleFactory::keys())
            QTest::newRow(qPrintable(name)) << name;
    }

    void addDictionaryBox_frameLineAboveFileEdit()
    {
        QFETCH(QString, styleName);
        // Kept as a name, not a pointer, because QApplication deletes the old style when setStyle
        // replaces it.
        const QString previousName = QApplication::style()->name();
        QApplication::setStyle(styleName);
        WorkingFolder folder;
        {
            // The inner scope destroys the dialog before the style is switched back.
            AddDictionaryDialog dialog;
            auto *box = dialog.findChild<QGroupBox *>(QStringLiteral("dictionaryBox"));
            auto *fileEdit = dialog.findChild<QWidget *>(QStringLiteral("fileEdit"));
            QVERIFY(box && fileEdit);
            const QRect frame = frameOf(box);
            const QRect label = labelOf(box);
            // Y grows downwards and the comparison is strict: with the edit at 16, a line at 15
            // passes and one at 16 fails.
            QVERIFY2(frame.top() < fileEdit->geometry().top(),
                     qPrintable(QStringLiteral("frame line at %1, edit at %2")
                                    .arg(frame.top()).arg(fileEdit->geometry().top())));
            // The line may run through the title's middle or higher, but not lower: a title on
            // rows 0 to 15 has its centre at 7, so 7 passes and 8 fails.
            QVERIFY2(frame.top() <= label.center().y(),
                     qPrintable(QStringLiteral("frame line at %1 below the title %2")
                                    .arg(frame.top()).arg(label.center().y())));
        }
        QApplication::setStyle(previousName);
    }
};

TALVIR_TEST_MAIN(TestTitledFrameStyle)
#include "tst_titledframestyle.moc"
