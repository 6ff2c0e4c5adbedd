/*
 * Checks the about window through the main window's button, through key presses and through the
 * pixels of its title label. Child widgets are found by object name, so those names are part of
 * what is checked. initTestCase() takes over the error messages once for the run, and init() makes
 * the empty folder current before each function builds its windows.
 */
#include "ui/errorbox.h"
#include "ui/shadowlabel.h"
#include "ui/mainwindow.h"
#include "ui/aboutwindow.h"
#include "support/testmain.h"

#include "talvirversion.h"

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
        MainWindow window;
        // Declared after its parent, so it is destroyed first and leaves the parent's list of
        // children; the other way round the parent would delete an object on the stack.
        AboutWindow about(&window);
        window.setAboutWindow(&about);
        window.show();
        auto *aboutButton = window.findChild<QToolButton *>("aboutButton");
        QVERIFY(aboutButton);
        QVERIFY(!about.isVisible());
        aboutButton->click();
        QVERIFY(about.isVisible());
        QVERIFY(!about.isModal());
        // A second click while the window is open must reuse it: the count of AboutWindow children
        // stays 1.
        aboutButton->click();
        QCOMPARE(window.findChildren<AboutWindow *>().size(), 1);
        QVERIFY(about.isVisible());
        QVERIFY(window.isEnabled());
    }

    void enter_closesIt_escDoesNot()
    {
        AboutWindow about;
        about.show();
        QVERIFY(QTest::qWaitForWindowExposed(&about));
        QTest::keyClick(&about, Qt::Key_Escape);
        QVERIFY(about.isVisible());
        QTest::keyClick(&about, Qt::Key_Return);
        QVERIFY(!about.isVisible());
    }

    void title_secondLineStartsElevenSpacesIn()
    {
        AboutWindow about;
        const QString text = about.findChild<ShadowLabel *>("title")->text();
        const QStringList lines = text.split(QStringLiteral("\r\n"));
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines[0], QStringLiteral("Тальвир "));
        // The project's version, the one CMake sets.
        QCOMPARE(lines[1], QStringLiteral("           версии ") + QLatin1String(talvirVersion));
        QVERIFY(QRegularExpression(QStringLiteral("^\\d+\\.\\d+(\\.\\d+)?$")).match(QLatin1String(talvirVersion)).hasMatch());
        QCOMPARE(about.windowTitle(), QStringLiteral("О программе"));
        auto *okButton = about.findChild<QPushButton *>("okButton");
        QVERIFY(okButton);
        QCOMPARE(okButton->text(), QStringLiteral("OK"));
        QVERIFY(okButton->isDefault());
    }

    void title_drawsBlackShadowUpLeftOfAqua()
    {
        ShadowLabel label(QStringLiteral("Ш"));
        QFont font;
        font.setPixelSize(40);
        // Antialiasing would blend the edges into colours that equal neither cyan nor black, and
        // the scan below would miss those pixels.
        font.setStyleStrategy(QFont::NoAntialias);
        label.setFont(font);
        label.resize(label.sizeHint());
        QImage image(label.size(), QImage::Format_RGB32);
        image.fill(Qt::white);
        // Without DrawWindowBackground the white fill stays as the backdrop, so the label's own
        // background cannot colour pixels.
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
        // If the aqua box starts at (5, 9), the black one must start at (4, 8).
        QCOMPARE(black.topLeft(), aqua.topLeft() - QPoint(1, 1));
    }
};

TALVIR_TEST_MAIN(TestAboutWindow)
#include "tst_aboutwindow.moc"
