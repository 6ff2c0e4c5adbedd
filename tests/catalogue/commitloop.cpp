// Adds pairs to the catalogue in the folder it is given, one "OK" after
// another, until it is killed: pair k is ("N<k>", "f<k>.txt"), so whoever
// reads the catalogue afterwards can tell whether every name still has its
// file. Prints "ready" once it has read the catalogue at start.
#include "catalogue/catalogue.h"
#include "common/failure.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 2 || !QDir::setCurrent(QString::fromLocal8Bit(argv[1]))) {
        std::fputs("usage: catalogue_commit_loop FOLDER\n", stderr);
        return 2;
    }
    try {
        Catalogue catalogue = Catalogue::readAtStart();
        catalogue.throwNamesFailure();
        catalogue.throwFilesFailure();
        std::puts("ready");
        std::fflush(stdout);
        for (;;) {
            const QByteArray k = QByteArray::number(catalogue.names().count());
            catalogue.append("N" + k, "f" + k + ".txt");
            catalogue.save();
        }
    } catch (const Failure &failure) {
        std::fprintf(stderr, "%s\n", qPrintable(failure.message()));
        return 1;
    }
}
