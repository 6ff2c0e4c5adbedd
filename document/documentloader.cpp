/*
 * Runs a DocumentReading to its end in one blocking call and turns a failed open or reading into a
 * Failure.
 */
#include "document/documentloader.h"

#include "common/cp1251.h"
#include "common/failure.h"
#include "common/regularfile.h"
#include "document/documentreading.h"

#include <QFile>
#include <QTextDocument>

namespace DocumentLoader {

std::unique_ptr<QIODevice> open(const QByteArray &path)
{
    const QString name = Cp1251::decode(path);
    auto file = std::make_unique<QFile>();
    if (!openRegularFile(*file, name))
        throw Failure(Messages::cannotOpenFile(name));
    return file;
}

LoadedDocument load(QIODevice &device, ReadingMode mode)
{
    DocumentReading reading(device, mode, capacity);
    // About 1 MiB a turn (16 pieces of 64 KiB); falling back to the other mode leaves the state at
    // Reading, so this loop runs that too.
    while (reading.readPieces(16) == DocumentReading::State::Reading) {
    }
    if (reading.state() == DocumentReading::State::Failed)
        throw Failure(Messages::failedToLoadStream());
    return {reading.document(), reading.mode(), reading.truncated(), reading.tooTall(), reading.estimatedHeight()};
}

LoadedDocument load(const QByteArray &path)
{
    // The temporary device outlives the inner load(), which only borrows it.
    return load(*open(path), readingModeFor(Cp1251::decode(path)));
}

} // namespace DocumentLoader
