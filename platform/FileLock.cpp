/*
 * Ties a lock to a descriptor: a failed open or flock leaves -1, and closing releases the lock but
 * leaves the file in place.
 */
#include "FileLock.h"

#include "NativeName.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace DV::Platform {

FileLock::FileLock(const QString &path, bool wait)
    : m_fd(::open(NativeName::encode(path).constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600))
{
    if (m_fd >= 0 && ::flock(m_fd, LOCK_EX | (wait ? 0 : LOCK_NB)) != 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

FileLock::~FileLock()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

} // namespace DV::Platform
