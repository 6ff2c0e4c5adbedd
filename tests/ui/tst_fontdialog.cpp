#include "ui/fontdialog.h"
#include "support/testmain.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFontInfo>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QtTest>

#include <functional>

#ifdef Q_OS_WIN
#include <qpa/qplatformfontdatabase.h>
#endif

namespace {

constexpr int ppi = 96;

// Finds a button by its caption. Hidden buttons are passed over, so this works only while the
// dialog is open; before that, or for an unknown caption, the result is null.
QPushButton *button(const FontDialog &dialog, const QString &text)
{
    for (QPushButton *b : dialog.findChildren<QPushButton *>())
        if (b->text() == text && b->isVisible())
            return b;
    return nullptr;
}

QFontDialog *chooser(const FontDialog &dialog)
{
    return dialog.findChild<QFontDialog *>(QStringLiteral("fontChooser"));
}

QComboBox *colorList(const FontDialog &dialog)
{
    return dialog.findChild<QComboBox *>(QStringLiteral("colorList"));
}

// The chooser's family, style and size lists, in that order.
QListView *chooserList(const FontDialog &dialog, int which)
{
    // Relies on the order in which findChildren meets the lists; a position past the last one
    // gives null.
    return chooser(dialog)->findChildren<QListView *>().value(which);
}

// Clicks a row of one of the chooser's lists, as a user picks it.
void clickRow(QListView *list, const QString &text)
{
    // An exact match is needed because a prefix match for "DejaVu Sans" could also stop at "DejaVu
    // Sans Mono".
    const QModelIndexList found =
        list->model()->match(list->model()->index(0, 0), Qt::DisplayRole, text, 1, Qt::MatchExactly);
    // A failed check leaves only this function; the caller's remaining actions still run.
    QVERIFY2(!found.isEmpty(), qPrintable(text));
    // A row outside the viewport has a rectangle outside it too, so without scrolling the click
    // would miss.
    list->scrollTo(found.first());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(found.first()).center());
}

// Italic or oblique.
bool isSlanted(const QString &family, const QString &style)
{
    return QFontDatabase::font(family, style, 12).style() != QFont::StyleNormal;
}

// The style of a family with the given weight and slant, as the style list names it.
QString styleOf(const QString &family, bool bold, bool slanted)
{
    // The weight must be exactly Normal or Bold: a family with only a Medium upright style gives
    // an empty string for a regular request.
    for (const QString &style : QFontDatabase::styles(family))
        if (isSlanted(family, style) == slanted
            && QFontDatabase::weight(family, style) == (bold ? QFont::Bold : QFont::Normal))
            return style;
    return {};
}

bool isRegular(const QString &family, const QString &style)
{
    return !style.isEmpty() && QFontDatabase::weight(family, style) == QFont::Normal
           && !isSlanted(family, style);
}

// What a user does: the face and size first, then the style in the style list.
void pick(const FontDialog &dialog, const QFont &font)
{
    // Setting the font fills the style list with that family's styles, so the row to click exists
    // only afterwards. Size, underline and strikeout come from this call alone.
    chooser(dialog)->setCurrentFont(font);
    clickRow(chooserList(dialog, 1), styleOf(font.family(), font.bold(), font.italic()));
}

// Opens the dialog and runs actions inside its modal loop; whatever the actions
// leave open is closed, so a failed check never hangs the test.
bool runWith(FontDialog &dialog, const std::function<void()> &actions)
{
    // The zero timer fires only once an event loop runs, which is the one inside run(). Capturing
    // by reference works because run() does not return before the dialog closes. If the actions
    // have closed it themselves, reject() is skipped and their result stands.
    QTimer::singleShot(0, &dialog, [&] {
        actions();
        if (dialog.isVisible())
            dialog.reject();
    });
    return dialog.run();
}

// A face the machine has, with a bold and an italic style.
QString installedFamily()
{
    const QStringList families = QFontDatabase::families();
    // The preferred faces are tried in this order; failing both, the first listed family is taken
    // without a look at its styles. With no fonts at all the result is empty, which the tests turn
    // into a skip.
    for (const QString &preferred : {u"DejaVu Sans"_qs, u"Liberation Sans"_qs})
        if (families.contains(preferred))
            return preferred;
    return families.value(0);
}

// The font a user picks in the chooser: the face at 14 points, bold.
QFont pickedFont(const QString &family)
{
    QFont font(family);
    font.setPointSize(14);
    font.setBold(true);
    return font;
}

} // namespace

class TestFontDialog : public QObject
{
    Q_OBJECT

private slots:
    void firstOpening_showsOwnFontNotView()
    {
        QWidget window;
        QFont viewFont(QStringLiteral("DejaVu Serif"));
        viewFont.setPixelSize(30);
        window.setFont(viewFont);
        window.show();

        FontDialog dialog(&window, ppi);
        QCOMPARE(dialog.dialogFont().family(), QStringLiteral("MS Sans Serif"));
        QCOMPARE(dialog.dialogFont().pixelSize(), 11);
        QVERIFY(!dialog.dialogFont().bold());
        QVERIFY(!dialog.dialogColor().isValid());

        int shownPoints = 0;
        QString shownColor;
        QPoint shownAt;
        const bool accepted = runWith(dialog, [&] {
            shownPoints = chooser(dialog)->currentFont().pointSize();
            shownColor = colorList(dialog)->currentText();
            QVERIFY(dialog.isModal());
            shownAt = dialog.pos();
        });
        QVERIFY(!accepted);
        QCOMPARE(shownPoints, 8);
        QCOMPARE(shownColor, QStringLiteral("Автоматический"));
        const QRect screen = window.screen()->geometry();
        QCOMPARE(shownAt.x(), screen.x() + (screen.width() - dialog.width()) / 2);
        QCOMPARE(shownAt.y(), screen.y() + (screen.height() - dialog.height()) / 3);
        QCOMPARE(dialog.dialogFont().family(), QStringLiteral("MS Sans Serif"));
        QCOMPARE(dialog.dialogFont().pixelSize(), 11);
    }

#ifdef Q_OS_WIN
    // A family that the system names but whose styles it never lists (so was
    // "MS Shell Dlg" on a Windows without Tahoma): picking it in the chooser
    // leaves no style to show, and the dialog goes on; OK then takes the face
    // the sample is drawn with, never the name that draws nothing. Qt 6.4.2
    // itself read a style that is not there (the Windows build's Qt is fixed
    // by scripts/windows/qtbase-font-family-without-styles.patch). Windows
    // only: the family is made through Qt's private platform interface, and
    // Debian's Qt, still without the fix, never makes such a family.
    void familyWithoutStyles_picked_dialogGoesOn()
    {
        const QString emptyFamily = u"Talvir Family Without Styles"_qs;
        QVERIFY(!QFontDatabase::families().isEmpty()); // the database is read before the family joins it
        QPlatformFontDatabase::registerFontFamily(emptyFamily);
        FontDialog dialog(nullptr, ppi);
        int styleRows = -1;
        const bool accepted = runWith(dialog, [&] {
            clickRow(chooserList(dialog, 0), emptyFamily);
            styleRows = chooserList(dialog, 1)->model()->rowCount();
            QTest::mouseClick(button(dialog, u"OK"_qs), Qt::LeftButton);
        });
        QVERIFY(accepted);
        QCOMPARE(styleRows, 0);
        QVERIFY(QFontDatabase::styles(emptyFamily).isEmpty());
        QVERIFY(!dialog.dialogFont().family().isEmpty());
        QVERIFY(dialog.dialogFont().family() != emptyFamily);
    }
#endif

    // The machine has no "MS Sans Serif": the chooser shows the face it is
    // drawn with, not a name the font list offers as a stand-in.
    void firstOpening_showsFaceReallyDrawn()
    {
        FontDialog dialog(nullptr, ppi);
        if (QFontDatabase::hasFamily(dialog.dialogFont().family()))
            QSKIP("this machine has the dialog's own face");
        // QFontInfo tells which installed family the system really uses for a requested font,
        // while QFont::family() only repeats the requested name.
        const QString drawn = QFontInfo(dialog.dialogFont()).family();
        QString shownFamily;
        QString listedFamily;
        QString shownStyle;
        runWith(dialog, [&] {
            shownFamily = chooser(dialog)->currentFont().family();
            listedFamily = chooserList(dialog, 0)->currentIndex().data().toString();
            shownStyle = chooserList(dialog, 1)->currentIndex().data().toString();
        });
        // The chooser's current font and the highlighted row are checked separately, since one can
        // name a family that the other does not show.
        QCOMPARE(shownFamily, drawn);
        QCOMPARE(listedFamily, drawn);
        QVERIFY2(isRegular(drawn, shownStyle), qPrintable(shownStyle));
    }

    // Stepping from a bold italic face to another family, by a click or by
    // typing its name letter by letter, gives that family's regular style.
    void pickingFamily_givesItsRegularStyle_data()
    {
        QTest::addColumn<bool>("typed");
        QTest::newRow("clicked") << false;
        QTest::newRow("typed") << true;
    }

    void pickingFamily_givesItsRegularStyle()
    {
        QFETCH(bool, typed);
        const QString target = QStringLiteral("Liberation Serif");
        const QString from = installedFamily();
        // Starting from the target itself would be no step between families, so that case is
        // skipped too.
        if (!QFontDatabase::hasFamily(target) || from.isEmpty() || from == target)
            QSKIP("needs Liberation Serif and another face");

        FontDialog dialog(nullptr, ppi);
        QString styleAfterFamily;
        const bool accepted = runWith(dialog, [&] {
            // Bold italic is set first so that a style carried over to the new family would be
            // noticed.
            QFont boldItalic(from);
            boldItalic.setPointSize(10);
            boldItalic.setBold(true);
            boldItalic.setItalic(true);
            pick(dialog, boldItalic);
            QListView *families = chooserList(dialog, 0);
            if (typed) {
                families->setFocus();
                // The list's keyboard search joins quick keystrokes into a growing prefix, so it
                // may stop at other families on the way: "Liberation S" also fits Liberation Sans.
                QTest::keyClicks(families, target);
            } else {
                clickRow(families, target);
            }
            QCOMPARE(families->currentIndex().data().toString(), target);
            styleAfterFamily = chooserList(dialog, 1)->currentIndex().data().toString();
            // The third line edit is the size field; 14 replaces the 10 points set above, so the
            // size must follow a change made after the family.
            chooser(dialog)->findChildren<QLineEdit *>().value(2)->setText(QStringLiteral("14"));
            QTest::mouseClick(button(dialog, u"OK"_qs), Qt::LeftButton);
        });
        QVERIFY(accepted);
        QVERIFY2(isRegular(target, styleAfterFamily), qPrintable(styleAfterFamily));
        const QFont own = dialog.dialogFont();
        QCOMPARE(own.family(), target);
        QCOMPARE(own.pixelSize(), 19); // 14 points at 96 ppi
        QVERIFY(!own.bold());
        QVERIFY(!own.italic());
    }

    void applyThenClose_keepsAppliedFont_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Отмена") << "cancel";
        QTest::newRow("close box") << "close";
        QTest::newRow("Escape in the chooser") << "escape";
    }

    void applyThenClose_keepsAppliedFont()
    {
        QFETCH(QString, how);
        const QString family = installedFamily();
        if (family.isEmpty())
            QSKIP("no fonts installed");

        FontDialog dialog(nullptr, ppi);
        bool openAfterApply = false;
        QFont appliedAtOnce;
        const bool accepted = runWith(dialog, [&] {
            pick(dialog, pickedFont(family));
            colorList(dialog)->setCurrentIndex(colorList(dialog)->findText(u"Красный"_qs));
            QTest::mouseClick(button(dialog, u"Применить"_qs), Qt::LeftButton);
            // Read while the dialog is still open, to show that applying stores the font at once
            // and does not close the dialog.
            openAfterApply = dialog.isVisible();
            appliedAtOnce = dialog.dialogFont();
            if (how == u"cancel")
                QTest::mouseClick(button(dialog, u"Отмена"_qs), Qt::LeftButton);
            else if (how == u"close")
                dialog.close();
            else
                QTest::keyClick(chooser(dialog)->findChild<QLineEdit *>(), Qt::Key_Escape);
        });
        // The result of run() tells only how the dialog was closed; the applied font and colour
        // stay although it is false.
        QVERIFY(!accepted);
        QVERIFY(openAfterApply);
        QCOMPARE(appliedAtOnce.family(), family);

        const QFont own = dialog.dialogFont();
        QCOMPARE(own.family(), family);
        QCOMPARE(own.pixelSize(), 19); // 14 points at 96 ppi
        QVERIFY(own.bold());
        QCOMPARE(dialog.dialogColor(), QColor(Qt::red));

        // The next opening starts from the applied font.
        QFont shown;
        QString shownColor;
        bool chooserVisible = false;
        runWith(dialog, [&] {
            shown = chooser(dialog)->currentFont();
            shownColor = colorList(dialog)->currentText();
            // QFontDialog is a dialog itself, so Escape typed in it could hide the chooser alone
            // and leave the next opening without it.
            chooserVisible = chooser(dialog)->isVisible();
        });
        QVERIFY(chooserVisible);
        QCOMPARE(shown.family(), family);
        QCOMPARE(shown.pointSize(), 14);
        QVERIFY(shown.bold());
        QCOMPARE(shownColor, QStringLiteral("Красный"));
    }

    void ok_givesChosenFontAndColor()
    {
        const QString family = installedFamily();
        if (family.isEmpty())
            QSKIP("no fonts installed");

        FontDialog dialog(nullptr, ppi);
        // Differs from the picked font in weight, slant, size and both line effects, so each
        // attribute has to travel through the dialog: 12 points give 12 * 96 / 72 = 16 pixels.
        QFont picked = pickedFont(family);
        picked.setBold(false);
        picked.setItalic(true);
        picked.setUnderline(true);
        picked.setStrikeOut(true);
        picked.setPointSize(12);
        const bool accepted = runWith(dialog, [&] {
            pick(dialog, picked);
            colorList(dialog)->setCurrentIndex(colorList(dialog)->findText(u"Тёмно-синий"_qs));
            QTest::mouseClick(button(dialog, u"OK"_qs), Qt::LeftButton);
        });
        QVERIFY(accepted);
        const QFont own = dialog.dialogFont();
        QCOMPARE(own.family(), family);
        QCOMPARE(own.pixelSize(), 16);
        QVERIFY(!own.bold());
        QVERIFY(own.italic());
        QVERIFY(own.underline());
        QVERIFY(own.strikeOut());
        QCOMPARE(dialog.dialogColor(), QColor(0, 0, 0x80));
    }

    void cancelWithoutApply_keepsOwnFont()
    {
        const QString family = installedFamily();
        if (family.isEmpty())
            QSKIP("no fonts installed");

        FontDialog dialog(nullptr, ppi);
        const bool accepted = runWith(dialog, [&] {
            // Both font and colour are changed before cancelling, so the checks below would fail
            // if either were stored without OK or apply.
            chooser(dialog)->setCurrentFont(pickedFont(family));
            colorList(dialog)->setCurrentIndex(colorList(dialog)->findText(u"Красный"_qs));
            QTest::mouseClick(button(dialog, u"Отмена"_qs), Qt::LeftButton);
        });
        QVERIFY(!accepted);
        QCOMPARE(dialog.dialogFont().family(), QStringLiteral("MS Sans Serif"));
        QCOMPARE(dialog.dialogFont().pixelSize(), 11);
        QVERIFY(!dialog.dialogColor().isValid());
    }

    void newDialog_startsFromMsSansSerif()
    {
        const QString family = installedFamily();
        if (family.isEmpty())
            QSKIP("no fonts installed");
        {
            // The block destroys the first dialog before the second is built; the font accepted in
            // one instance must not reach another.
            FontDialog first(nullptr, ppi);
            const bool accepted = runWith(first, [&] {
                chooser(first)->setCurrentFont(pickedFont(family));
                QTest::mouseClick(button(first, u"OK"_qs), Qt::LeftButton);
            });
            QVERIFY(accepted);
            QCOMPARE(first.dialogFont().family(), family);
        }
        FontDialog second(nullptr, ppi);
        QCOMPARE(second.dialogFont().family(), QStringLiteral("MS Sans Serif"));
        QCOMPARE(second.dialogFont().pixelSize(), 11);
        QVERIFY(!second.dialogFont().bold());
    }
};

// The .moc include has to follow the class, because Q_OBJECT is used in a source file and not in a
// header.
TALVIR_TEST_MAIN(TestFontDialog)
#include "tst_fontdialog.moc"
