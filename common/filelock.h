#pragma once

#include <QString>

// An exclusive lock on an existing file, held by the system for as long as
// this object lives and dropped by it when the process dies, however it dies:
// flock() on Linux, LockFileEx() on Windows. It needs no file of its own, so it
// works in a folder that takes no new files. Advisory: it keeps out only those
// who ask for it; reading and writing the file go on as before (on Windows the
// locked byte lies far beyond any file's end, so no read or write meets it).
class FileLock
{
public:
    enum class State {
        Taken,       // this object holds the lock
        Busy,        // another holder has it
        Unavailable, // the file cannot be opened, or the system refused the lock
    };

    // Opens path and tries once to take the lock, without waiting.
    explicit FileLock(const QString &path);
    ~FileLock();
    FileLock(const FileLock &) = delete;
    FileLock &operator=(const FileLock &) = delete;

    // Tries once more (after Busy), without waiting.
    State tryAgain();
    State state() const { return m_state; }

private:
    void release();

    QString m_path;
    State m_state = State::Unavailable;
#ifdef Q_OS_WIN
    void *m_handle = nullptr;
#else
    int m_handle = -1;
#endif
};
