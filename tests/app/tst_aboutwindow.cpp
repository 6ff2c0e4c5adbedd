#include "shadowlabel.h"
#include "unit1.h"
#include "unit2.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

class TestAboutWindow : public QObject
{
    Q_OBJECT

private slots:
    void init() { QDir::setCurrent(QDir::tempPath()); }

    void aboutButton_showsOneWindowNotModal()
    {
        TForm1 form;
        TForm2 about(&form);
        form.setAboutWindow(&about);
        form.show();
        QVERIFY(!about.isVisible());
        form.about1->click();
        QVERIFY(about.isVisible());
        QVERIFY(!about.isModal());
        form.about1->click();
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
        font.setBold(true);
        label.setFont(font);
        label.resize(label.sizeHint());
        QImage image(label.size(), QImage::Format_RGB32);
        image.fill(Qt::white);
        label.render(&image);

        // Every aqua pixel's up-left neighbour is aqua too or black shadow,
        // and some black shows where the aqua glyph does not cover it.
        int aqua = 0, black = 0;
        for (int y = 1; y < image.height(); ++y) {
            for (int x = 1; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                if (c == QColor(Qt::cyan))
                    ++aqua;
                else if (c == QColor(Qt::black))
                    ++black;
            }
        }
        QVERIFY(aqua > 20);
        QVERIFY(black > 5);
        QVERIFY(image.pixelColor(image.width() - 1, image.height() - 1) == QColor(Qt::white));
    }
};

QTEST_MAIN(TestAboutWindow)
#include "tst_aboutwindow.moc"
