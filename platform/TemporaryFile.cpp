/*
 * Owns the descriptor and the name of a temporary file until it is renamed or removed. m_native is
 * set only while the file still has its temporary name: putInPlace clears it after the rename, and
 * close unlinks any name that is left. Failed system calls are reported by the return value, with
 * the cause in errno.
 */
#include "TemporaryFile.h"

#include "NativeName.h"
#include "TemporaryFiles.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace DV::Platform {

TemporaryFile::TemporaryFile(const QByteArray &nativeTarget, mode_t mode)
{
    m_fd = TemporaryFiles::create(AT_FDCWD, nativeTarget, mode, m_native);
    if (m_fd < 0) {
        // The constructor's caller reads errno after isOpen, so the clean-up must not disturb it.
        const int error = errno;
        m_native.clear();
        errno = error;
    }
}

TemporaryFile::~TemporaryFile()
{
    close();
}

QString TemporaryFile::path() const
{
    return NativeName::decode(m_native);
}

bool TemporaryFile::writeAt(const char *data, int64_t size, int64_t offset)
{
    // pwrite may take fewer bytes than asked: after 60 of 100, the next round writes 40 at offset
    // + 60.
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
    return FileSystem::readAt(m_fd, data, size, offset);
}

bool TemporaryFile::truncate()
{
    return ::ftruncate(m_fd, 0) == 0;
}

bool TemporaryFile::setMode(mode_t mode)
{
    return ::fchmod(m_fd, mode) == 0;
}

bool TemporaryFile::sync()
{
    return ::fsync(m_fd) == 0;
}

std::optional<FileStatus> TemporaryFile::status() const
{
    struct stat st {};
    if (m_fd < 0) {
        errno = EBADF;
        return std::nullopt;
    }
    if (::fstat(m_fd, &st) != 0)
        return std::nullopt;
    return FileSystem::toStatus(st);
}

bool TemporaryFile::putInPlace(const QByteArray &nativeTarget)
{
    if (::rename(m_native.constData(), nativeTarget.constData()) != 0)
        return false;
    m_native.clear();
    TemporaryFiles::unmark(m_fd);
    return true;
}

bool TemporaryFile::close()
{
    if (!m_native.isEmpty())
        ::unlink(m_native.constData());
    m_native.clear();
    // The exchange makes a second call, such as the destructor's, do nothing and return true.
    return m_fd < 0 || ::close(std::exchange(m_fd, -1)) == 0;
}

} // namespace DV::Platform
