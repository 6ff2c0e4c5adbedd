#include "common/filelock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

FileLock::FileLock(const QString &path) : m_path(path)
{
    tryAgain();
}

FileLock::~FileLock()
{
    release();
}

#ifdef Q_OS_WIN

namespace {
// One byte at 2^62: beyond the end of any file, so the lock never stands in
// the way of reading or writing the file's bytes (Windows' byte-range locks
// are mandatory for the range they cover).
constexpr DWORD lockOffsetHigh = 0x40000000;
} // namespace

FileLock::State FileLock::tryAgain()
{
    if (m_state == State::Taken)
        return m_state;
    if (!m_handle) {
        const std::wstring native = QDir::toNativeSeparators(QFileInfo(m_path).absoluteFilePath()).toStdWString();
        HANDLE handle = CreateFileW(native.c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle == INVALID_HANDLE_VALUE)
            return m_state = State::Unavailable;
        m_handle = handle;
    }
    OVERLAPPED where{};
    where.OffsetHigh = lockOffsetHigh;
    if (LockFileEx(static_cast<HANDLE>(m_handle), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0,
                   &where))
        return m_state = State::Taken;
    return m_state = GetLastError() == ERROR_LOCK_VIOLATION ? State::Busy : State::Unavailable;
}

void FileLock::release()
{
    if (!m_handle)
        return;
    if (m_state == State::Taken) {
        OVERLAPPED where{};
        where.OffsetHigh = lockOffsetHigh;
        UnlockFileEx(static_cast<HANDLE>(m_handle), 0, 1, 0, &where);
    }
    CloseHandle(static_cast<HANDLE>(m_handle));
    m_handle = nullptr;
}

#else

namespace {
bool sameFile(int handle, const QString &path)
{
    struct stat open{};
    struct stat named{};
    return ::fstat(handle, &open) == 0 && ::stat(QFile::encodeName(path).constData(), &named) == 0
           && open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}
} // namespace

FileLock::State FileLock::tryAgain()
{
    if (m_state == State::Taken)
        return m_state;
    // A file replaced under its name while we waited (renamed over) is not the
    // file the name stands for any more: its lock would keep out nobody.
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (m_handle >= 0 && !sameFile(m_handle, m_path)) {
            ::close(m_handle);
            m_handle = -1;
        }
        if (m_handle < 0) {
            m_handle = ::open(QFile::encodeName(m_path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
            if (m_handle < 0)
                return m_state = State::Unavailable;
        }
        int result;
        do
            result = ::flock(m_handle, LOCK_EX | LOCK_NB);
        while (result != 0 && errno == EINTR);
        if (result != 0)
            return m_state = errno == EWOULDBLOCK ? State::Busy : State::Unavailable;
        if (sameFile(m_handle, m_path))
            return m_state = State::Taken;
        ::close(m_handle);
        m_handle = -1;
    }
    return m_state = State::Busy;
}

void FileLock::release()
{
    if (m_handle < 0)
        return;
    ::close(m_handle); // drops the lock with the last handle to it
    m_handle = -1;
}

#endif
