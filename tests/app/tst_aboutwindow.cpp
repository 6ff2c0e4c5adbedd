/*
 * Drives the about dialog from the main window's button and by key events, and checks its title
 * text and the label that draws such a title. Each test builds its own windows on the stack and
 * reads visibility, text or pixels back after the action. The recorder installed once at the start
 * discards error texts, and the current folder is set to an empty temporary one before each test.
 */
#include "errorbox.h"
#include "shadowlabel.h"
#include "unit1.h"
#include "unit2.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QTemporaryDir>
#include <QtTest>

class TestAboutWindow : public QObject
{
    Q_OBJECT

    QTemporaryDir m_empty;

private slots:
    // The main window starts in an empty folder; its start-up messages are not
    // what this test is about.
    void initTestCase() { ErrorBox::setRecorder([](const QString &) {}); }
    void init() { QDir::setCurrent(m_empty.path()); }

    void aboutButton_showsOneWindowNotModal()
    {
        TForm1 form;
        // Declared after form, so it is destroyed first and leaves its parent's child list; in the
        // other order form would delete an object on the stack.
        TForm2 about(&form);
        form.setAboutWindow(&about);
        form.show();
        QVERIFY(!about.isVisible());
        form.about1->click();
        QVERIFY(about.isVisible());
        QVERIFY(!about.isModal());
        form.about1->click();
        // The second click must reuse the window set above: a new one made as a child of form
        // would raise the count to 2.
        QCOMPARE(form.findChildren<TForm2 *>().size(), 1);
        QVERIFY(about.isVisible());
        QVERIFY(form.isEnabled());
    }

    void enter_closesIt_escDoesNot()
    {
        TForm2 about;
        about.show();
        QVERIFY(QTest::qWaitForWindowExposed(&about));
        QTest::keyClick(&about, Qt::Key_Escape);
        QVERIFY(about.isVisible());
        QTest::keyClick(&about, Qt::Key_Return);
        QVERIFY(!about.isVisible());
    }

    void title_secondLineStartsElevenSpacesIn()
    {
        TForm2 about;
        const QString text = about.RxLabel1->text();
        const QStringList lines = text.split(QStringLiteral("\r\n"));
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines[0], QStringLiteral("Тальвир "));
        QCOMPARE(lines[1], QStringLiteral("           версии 1.4"));
        QCOMPARE(about.windowTitle(), QStringLiteral("О программе"));
        QCOMPARE(about.BitBtn1->text(), QStringLiteral("OK"));
        QVERIFY(about.BitBtn1->isDefault());
    }

    void title_drawsBlackShadowUpLeftOfAqua()
    {
        ShadowLabel label(QStringLiteral("Ш"));
        QFont font;
        font.setPixelSize(40);
        // Smoothed glyph edges would be blends that equal neither pure cyan nor pure black, and
        // the pixel scan would miss them.
        font.setStyleStrategy(QFont::NoAntialias);
        label.setFont(font);
        label.resize(label.sizeHint());
        QImage image(label.size(), QImage::Format_RGB32);
        image.fill(Qt::white);
        label.render(&image, {}, {}, QWidget::DrawChildren);

        // The black copy is the aqua one moved one pixel up and to the left:
        // its bounding box starts one pixel earlier each way.
        QRect aqua, black;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                if (c == QColor(Qt::cyan))
                    aqua |= QRect(x, y, 1, 1);
                else if (c == QColor(Qt::black))
                    black |= QRect(x, y, 1, 1);
            }
        }
        QVERIFY(!aqua.isEmpty());
        QVERIFY(!black.isEmpty());
        QCOMPARE(black.topLeft(), aqua.topLeft() - QPoint(1, 1));
    }
};

QTEST_MAIN(TestAboutWindow)
#include "tst_aboutwindow.moc"
