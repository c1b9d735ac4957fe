#include "SaveFile.h"

#include "DVError.h"
#include "FileError.h"
#include "NativeName.h"
#include "TemporaryFiles.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace DV::Platform {

namespace {

constexpr qsizetype BufferSize = 1 << 16;

// A link to the file is saved through: its target is replaced, not the link.
QByteArray resolvedTarget(const QByteArray &path)
{
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0 || !S_ISLNK(st.st_mode))
        return path;
    char resolved[PATH_MAX];
    return ::realpath(path.constData(), resolved) ? QByteArray(resolved) : path;
}

// Makes the rename itself durable.
void syncFolderOf(const QByteArray &file)
{
    const qsizetype slash = file.lastIndexOf('/');
    const QByteArray folder = slash < 0 ? QByteArray(".") : file.left(qMax(slash, qsizetype(1)));
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

SaveFile::SaveFile(const QString &path, Access access)
    : m_path(path), m_target(resolvedTarget(NativeName::encode(path))),
      m_faultAt(qEnvironmentVariableIntValue("DV_SAVE_FAULT"))
{
    struct stat old {};
    const bool replacing = ::stat(m_target.constData(), &old) == 0;
    if (replacing && S_ISDIR(old.st_mode))
        fail(EISDIR);
    // A killed save leaves its temporary file; one that no running save holds is removed.
    TemporaryFiles::removeAbandonedFor(NativeName::decode(m_target));
    const mode_t mode = access == Access::Private ? 0600 : 0666;
    m_fd = TemporaryFiles::create(AT_FDCWD, m_target, mode, m_temporary);
    if (m_fd < 0)
        fail(errno == ENOENT ? ENOTDIR : errno);
    if (access == Access::Private || replacing) {
        if (::fchmod(m_fd, access == Access::Private ? 0600 : old.st_mode & 07777) != 0)
            fail(errno);
    }
}

SaveFile::~SaveFile()
{
    discard();
}

void SaveFile::write(QByteArrayView bytes)
{
    m_buffer.append(bytes);
    if (m_buffer.size() >= BufferSize)
        flush();
}

void SaveFile::sync()
{
    flush();
    if (::fsync(m_fd) != 0)
        fail(errno);
}

void SaveFile::commit()
{
    sync();
    // Renamed while it is locked, so that no sweep takes it for abandoned.
    if (::rename(m_temporary.constData(), m_target.constData()) != 0)
        fail(errno);
    m_temporary.clear();
    TemporaryFiles::unmark(m_fd);
    if (::close(std::exchange(m_fd, -1)) != 0)
        fail(errno);
    syncFolderOf(m_target);
}

FileStatus SaveFile::status() const
{
    struct stat st {};
    if (m_fd < 0 || ::fstat(m_fd, &st) != 0)
        throw FileError::fromErrno(m_fd < 0 ? EBADF : errno, m_path);
    FileStatus status;
    status.size = st.st_size;
    status.modified = st.st_mtime;
    status.mode = st.st_mode & 07777;
    status.device = st.st_dev;
    status.inode = st.st_ino;
    return status;
}

void SaveFile::flush()
{
    if (m_fd < 0)
        fail(EBADF);
    writeToDisk(m_buffer.constData(), m_buffer.size());
    m_buffer.clear();
}

void SaveFile::writeToDisk(const char *data, qsizetype size)
{
    while (size > 0) {
        if (++m_writes == m_faultAt)
            fail(ENOSPC);
        const ssize_t written = ::write(m_fd, data, size_t(size));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            fail(errno);
        }
        data += written;
        size -= written;
    }
}

void SaveFile::fail(int error)
{
    discard();
    throw FileError::fromErrno(error, m_path);
}

void SaveFile::discard()
{
    if (m_fd >= 0)
        ::close(std::exchange(m_fd, -1));
    if (!m_temporary.isEmpty())
        ::unlink(m_temporary.constData());
    m_temporary.clear();
    m_buffer.clear();
}

} // namespace DV::Platform
