#include "ui/aboutwindow.h"
#include "ui/errorbox.h"
#include "ui/mainwindow.h"
#include "ui/tearofftoolbar.h"
#include "ui/viewpalette.h"
#include "support/testmain.h"

#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>

namespace {

// The pictures as the program ships them: the toolbar's (and the about
// window's button) compiled into the windows' library, where a Qt without
// QtSvg (the Windows build's) has icon files of PNG renderings under the SVG
// names; the application icon with the program (read from its SVG where this
// Qt reads SVG: the Windows program carries it as an icon file of its own).
QStringList pictureFiles()
{
    const QDir windowPictures(QStringLiteral(":/icons"));
    QStringList files;
    for (const QString &name : windowPictures.entryList({QStringLiteral("*.svg")}, QDir::Files, QDir::Name))
        files << windowPictures.filePath(name);
    if (QImageReader::supportedImageFormats().contains("svg"))
        files << QStringLiteral(TALVIR_SOURCE_DIR "/app/icons/talvir.svg");
    return files;
}

// The share of a picture's square that stands out from the toolbar behind it
// (a contrast ratio of 2 at least: a coloured shape reads on a grey of
// the same lightness only where its hue differs, which this ratio does not see).
double visibleShare(const QString &file, const QColor &toolbar, int size)
{
    const QIcon icon(file);
    QImage alone(size, size, QImage::Format_ARGB32);
    alone.fill(Qt::transparent);
    {
        QPainter painter(&alone);
        icon.paint(&painter, alone.rect());
    }
    QImage shown(size, size, QImage::Format_ARGB32);
    shown.fill(toolbar);
    {
        QPainter painter(&shown);
        painter.drawImage(0, 0, alone);
    }
    int visible = 0;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            if (ViewPalette::contrast(QColor(shown.pixel(x, y)), toolbar) >= 2.0)
                ++visible;
        }
    }
    return double(visible) / (size * size);
}

} // namespace

class TestToolbarPictures : public QObject
{
    Q_OBJECT

private slots:
    void picture_standsOutOnDarkAndLightToolbars_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QColor>("toolbar");
        QTest::addColumn<int>("size");
        const QStringList pictures = pictureFiles();
        QVERIFY(pictures.contains(QStringLiteral(":/icons/font.svg")));
        const std::pair<const char *, QColor> toolbars[] = {
            {"light", QColor(0xEFEFEF)}, {"classic", QColor(0xD4D0C8)},
            {"dark", QColor(0x353535)}, {"black", QColor(0x1E1E1E)}};
        for (const QString &picture : pictures) {
            for (const auto &[name, colour] : toolbars) {
                for (int size : {16, 32}) {
                    QTest::addRow("%s on %s at %d px", qPrintable(QFileInfo(picture).fileName()),
                                  name, size)
                        << picture << colour << size;
                }
            }
        }
    }

    // Enough of each picture reads against the toolbar: a dark outline alone
    // vanishes on a dark toolbar, a light one on a light toolbar.
    void picture_standsOutOnDarkAndLightToolbars()
    {
        QFETCH(QString, file);
        QFETCH(QColor, toolbar);
        QFETCH(int, size);
        const double share = visibleShare(file, toolbar, size);
        QVERIFY2(share >= 0.1, qPrintable(QStringLiteral("%1 % of the picture stands out")
                                               .arg(qRound(share * 100))));
    }

    // The windows reach their pictures by name among the compiled ones: a name
    // that is not there leaves a button with an empty face.
    void windowButton_showsItsPicture()
    {
        QTemporaryDir empty;
        QDir::setCurrent(empty.path());
        ErrorBox::setRecorder([](const QString &) {}); // the empty folder's start-up messages
        MainWindow window;
        AboutWindow about;
        QList<QAbstractButton *> buttons;
        for (QToolButton *button : window.toolBar()->findChildren<QToolButton *>(Qt::FindDirectChildrenOnly)) {
            if (!button->objectName().startsWith(QLatin1String("qt_"))) // not the toolbar's extension button
                buttons << button;
        }
        QVERIFY(!buttons.isEmpty());
        buttons << about.findChild<QPushButton *>("okButton");
        for (QAbstractButton *button : buttons) {
            QVERIFY(button);
            QVERIFY2(!button->icon().isNull(), qPrintable(button->objectName()));
        }
    }
};

TALVIR_TEST_MAIN(TestToolbarPictures)
#include "tst_toolbarpictures.moc"
