#include "app/russianformats.h"
#include "ui/mainwindow.h"
#include "ui/aboutwindow.h"
#include "ui/adddictionarydialog.h"

#include "talvirversion.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace {

// The program's fonts come from another system; name the nearest ones here.
void substituteFonts()
{
    QFont::insertSubstitutions("Lucida Console", {"DejaVu Sans Mono", "Liberation Mono", "Monospace"});
    QFont::insertSubstitutions("MS Sans Serif", {"DejaVu Sans", "Liberation Sans", "Sans Serif"});
    QFont::insertSubstitutions("Comic Sans MS", {"DejaVu Sans", "Sans Serif"});
}

} // namespace

int main(int argc, char *argv[])
{
    useRussianFormats();
    QApplication app(argc, argv);
    QApplication::setApplicationName("talvir");
    QApplication::setApplicationVersion(QString::fromLatin1(talvirVersion));
    // The menu entry's name: desktops match the windows to it (icon, grouping).
    QGuiApplication::setDesktopFileName(QString::fromLatin1(talvirDesktopId));
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    QApplication::setWindowIcon(QIcon(":/icons/talvir.svg"));

    // Qt's own dialogs (the font dialog, the file dialog) speak Russian too.
    QTranslator qtTexts;
    if (qtTexts.load(QLocale(QLocale::Russian), "qtbase", "_",
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTexts);

    substituteFonts();

    // The windows are created in a fixed order; each creation handler reports
    // its own failures and start-up goes on.
    // The catalogue is read once, for the main window and the dialog, after an
    // interrupted commit has been completed or undone.
    const Catalogue catalogue = Catalogue::readAtStart();
    MainWindow mainWindow(catalogue);
    AboutWindow aboutWindow(&mainWindow);
    AddDictionaryDialog addDictionaryDialog(catalogue, &mainWindow);
    mainWindow.setAboutWindow(&aboutWindow);
    mainWindow.setAddDictionaryDialog(&addDictionaryDialog);

    mainWindow.show();
    app.exec();
    return 0;
}
