#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

class QFileDevice;
class QIODevice;

// The one place that replaces a file for good. A new file is written beside
// the target, flushed to the disk, and renamed over it; the rename is made
// durable too. A crash or a power loss at any instant leaves the old file or
// the new one, never a mixture.
//
// Linux: a written file counts once fsync() has returned; a rename, a new file
// or a removal counts once the folder holding it has been fsync'ed too.
// Windows: FlushFileBuffers() for the file's bytes; MoveFileEx() with
// MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH for a replacing rename,
// which returns only once the rename is on the disk, so there is no folder to
// flush.
namespace DurableFile {

enum class Outcome {
    Done,
    CannotCreate, // the file beside the target could not be made, or the rename failed
    WriteFailed,  // not every byte reached the file or the disk
};

// replace(): writes bytes beside target as "<target>.XXXXXX" (six letters and
// digits, a name no other writer has at that moment), flushes them, gives the
// new file the target's permissions and renames it over the target, durably.
// A symbolic link is followed: the link stays and what it names gets the new
// bytes. On failure the target is as it was and nothing is left beside it; a
// crash can leave the file beside it, which removeStrays() removes.
Outcome replace(const QString &target, const QByteArray &bytes);
// The same with the bytes written by write, which returns false when it could
// not write them all (a file too long to hold in memory is copied so).
Outcome replace(const QString &target, const std::function<bool(QIODevice &file)> &write);

// Throws Failure with the program's words for a replace that did not succeed:
// "Cannot create file %s" with target, or "Stream write error".
void throwIfFailed(Outcome outcome, const QString &target);

// Removes the files "<target>.XXXXXX" that replace() made and a crash left:
// only those no live replace() is writing.
void removeStrays(const QString &target);

// The steps replace() is made of, for a caller that puts steps of its own
// between them (the catalogue writes two files, then a marker, then renames).
// writeAside() writes bytes to the file path (created, or emptied if there),
// flushes them to the disk and gives it the permissions of permissionsOf (or
// the usual ones for a new file when that is not there).
Outcome writeAside(const QString &path, const QByteArray &bytes, const QString &permissionsOf);

// The bytes written to an open file reach the disk. False when the system
// reports that they may not have.
bool flush(QFileDevice &file);

// The folder's entries (files created, renamed or removed in it) reach the
// disk. True where the system has nothing of the kind to flush.
bool flushFolder(const QString &folder);

// Renames from to to in one step of the file system, replacing to when it
// exists, and makes the rename durable. Both must be in the same folder (or
// at least on the same volume). False when the rename did not happen; to is
// then as it was.
bool rename(const QString &from, const QString &to);

// Removes the file and makes the removal durable. True when the file is gone
// (also when it was not there).
bool remove(const QString &path);

// The file a replace() writes: a symbolic link is followed to what it names.
QString resolvedTarget(const QString &path);

// For tests: told of each step once it has succeeded, in the order they happen.
enum class Step {
    Written,       // path: every byte written to the open file
    Flushed,       // path: the file's bytes are on the disk (fsync, FlushFileBuffers)
    Renamed,       // path: the file renamed over other
    FolderFlushed, // path: the folder
    Removed,       // path: the file removed
};
using Observer = std::function<void(Step step, const QString &path, const QString &other)>;
void setObserver(Observer observer);

} // namespace DurableFile
