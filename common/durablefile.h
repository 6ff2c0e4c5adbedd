#pragma once

#include <QString>

class QFileDevice;

// What makes a change of a file count after a power loss, where the systems
// differ. Everything else (which file is written when, and how an interrupted
// change is completed or undone) is the callers' business.
//
// Linux: a written file counts once fsync() has returned; a rename, a new file
// or a removal counts once the folder holding it has been fsync'ed too.
// Windows: FlushFileBuffers() for the file's bytes; MoveFileEx() with
// MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH for a replacing rename,
// which returns only once the rename is on the disk, so there is no folder to
// flush.
namespace DurableFile {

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
bool replace(const QString &from, const QString &to);

// Removes the file and makes the removal durable. True when the file is gone
// (also when it was not there).
bool remove(const QString &path);

} // namespace DurableFile
