#include "cp1251.h"
#include "errorbox.h"
#include "unit1.h"
#include "unit2.h"
#include "unit4.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QTranslator>

#include <cstdio>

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
    QApplication app(argc, argv);
    QApplication::setApplicationName("talvir");
    QApplication::setWindowIcon(QIcon(":/icons/talvir.svg"));

    if (!Cp1251::isAvailable()) {
        const QString message = QStringLiteral("Эта сборка Qt не знает кодировки Windows-1251: "
                                               "Тальвир не может читать свои файлы.");
        std::fputs(qPrintable(message + u'\n'), stderr);
        QMessageBox::critical(nullptr, ErrorBox::applicationTitle, message);
        return 1;
    }

    // Qt's own dialogs (the font dialog, the file dialog) speak Russian too.
    QTranslator qtTexts;
    if (qtTexts.load(QLocale(QLocale::Russian), "qtbase", "_",
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTexts);

    substituteFonts();

    // The windows are created in a fixed order; each creation handler reports
    // its own failures and start-up goes on.
    TForm1 form1;
    TForm2 form2(&form1);
    TDB db(&form1);
    form1.setAboutWindow(&form2);
    form1.setAddDictionaryDialog(&db);

    form1.show();
    app.exec();
    return 0;
}
