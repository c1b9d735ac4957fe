#pragma once

#include <QString>

namespace DV::Platform {

// Holds an exclusive flock on a file (made 0600 when missing, never through a link) while it
// lives. Without wait, the lock is not held when another holder has it.
class FileLock {
public:
    FileLock(const QString &path, bool wait);
    ~FileLock();
    FileLock(const FileLock &) = delete;
    FileLock &operator=(const FileLock &) = delete;

    bool held() const { return m_fd >= 0; }

private:
    int m_fd;
};

} // namespace DV::Platform
