#include "TemporaryFile.h"

#include "NativeName.h"
#include "TemporaryFiles.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace DV::Platform {

TemporaryFile::TemporaryFile(const QString &target)
{
    m_fd = TemporaryFiles::create(AT_FDCWD, NativeName::encode(target), 0666, m_native);
    if (m_fd < 0) {
        const int error = errno;
        m_native.clear();
        errno = error;
    }
}

TemporaryFile::~TemporaryFile()
{
    if (!m_native.isEmpty())
        ::unlink(m_native.constData());
    if (m_fd >= 0)
        ::close(m_fd);
}

QString TemporaryFile::path() const
{
    return NativeName::decode(m_native);
}

bool TemporaryFile::writeAt(const char *data, int64_t size, int64_t offset)
{
    while (size > 0) {
        const ssize_t written = ::pwrite(m_fd, data, size_t(size), offset);
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return false;
        data += written;
        size -= written;
        offset += written;
    }
    return true;
}

int64_t TemporaryFile::readAt(char *data, int64_t size, int64_t offset)
{
    for (;;) {
        const ssize_t got = ::pread(m_fd, data, size_t(size), offset);
        if (got >= 0 || errno != EINTR)
            return got;
    }
}

bool TemporaryFile::truncate()
{
    return ::ftruncate(m_fd, 0) == 0;
}

bool TemporaryFile::sync()
{
    return ::fsync(m_fd) == 0;
}

bool TemporaryFile::putInPlace(const QString &target)
{
    if (::rename(m_native.constData(), NativeName::encode(target).constData()) != 0)
        return false;
    m_native.clear();
    TemporaryFiles::unmark(m_fd);
    return true;
}

} // namespace DV::Platform
