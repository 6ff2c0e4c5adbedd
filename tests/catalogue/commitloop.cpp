// Adds pairs to the catalogue in the folder it is given, one "OK" after
// another. Prints "ready" once it has read the catalogue at start.
//   catalogue_commit_loop FOLDER
//       until it is killed: pair k is ("N<k>", "f<k>.txt"), so whoever reads
//       the catalogue afterwards can tell whether every name still has its file;
//   catalogue_commit_loop FOLDER TAG COUNT
//       COUNT pairs ("<TAG>-<i>", "<TAG>-<i>.txt") for i from 0, each with its
//       own "OK", waiting while another copy holds the lock; then exits.
#include "catalogue/catalogue.h"
#include "common/failure.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QThread>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if ((argc != 2 && argc != 4) || !QDir::setCurrent(QString::fromLocal8Bit(argv[1]))) {
        std::fputs("usage: catalogue_commit_loop FOLDER [TAG COUNT]\n", stderr);
        return 2;
    }
    try {
        Catalogue catalogue = Catalogue::readAtStart();
        catalogue.throwNamesFailure();
        catalogue.throwFilesFailure();
        std::puts("ready");
        std::fflush(stdout);
        if (argc == 2) {
            for (;;) {
                const QByteArray k = QByteArray::number(catalogue.names().count());
                catalogue.append("N" + k, "f" + k + ".txt");
                catalogue.save();
            }
        }
        const QByteArray tag = argv[2];
        const int count = QByteArray(argv[3]).toInt();
        for (int i = 0; i < count; ++i) {
            const QByteArray pair = tag + '-' + QByteArray::number(i);
            catalogue.append(pair, pair + ".txt");
            const QDeadlineTimer deadline(60'000);
            while (catalogue.trySave() == Catalogue::SaveOutcome::Busy) {
                if (deadline.hasExpired())
                    throw Failure(Messages::catalogueBusy());
                QThread::usleep(500);
            }
        }
        return 0;
    } catch (const Failure &failure) {
        std::fprintf(stderr, "%s\n", qPrintable(failure.message()));
        return 1;
    }
}
