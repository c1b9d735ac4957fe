/*
 * Collects the bytes of a save in a buffer, writes them to a temporary file and renames that over
 * the target. Data passes from write through flush, at 65536 buffered bytes or on sync; commit
 * syncs, renames, closes and then syncs the folder. Errors in these steps go through fail, which
 * drops the temporary file before throwing, so a later sync or commit on the same object fails
 * with EBADF.
 */
#include "SaveFile.h"

#include "DVError.h"
#include "FileError.h"
#include "NativeName.h"
#include "TemporaryFile.h"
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
    // "/a/b" gives "/a", "/b" gives "/" because at least one character is kept, and a bare name
    // gives ".".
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
    m_file.emplace(m_target, mode);
    if (!m_file->isOpen())
        fail(errno == ENOENT ? ENOTDIR : errno);
    // Set explicitly because the umask may have cut the mode given at creation. A new shared file
    // is left out, so that the umask holds for it.
    if ((access == Access::Private || replacing) && !m_file->setMode(access == Access::Private ? 0600 : old.st_mode & 07777))
        fail(errno);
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
    if (!m_file->sync())
        fail(errno);
}

void SaveFile::commit()
{
    sync();
    // Renamed while it is locked, so that no sweep takes it for abandoned.
    if (!m_file->putInPlace(m_target))
        fail(errno);
    // Closed by hand before the reset, since the destructor would lose an error reported by close.
    const bool closed = m_file->close();
    m_file.reset();
    if (!closed)
        fail(errno);
    syncFolderOf(m_target);
}

FileStatus SaveFile::status() const
{
    const std::optional<FileStatus> status = m_file ? m_file->status() : std::nullopt;
    if (!status)
        throw FileError::fromErrno(m_file ? errno : EBADF, m_path);
    return *status;
}

void SaveFile::flush()
{
    if (!m_file)
        fail(EBADF);
    if (m_buffer.isEmpty())
        return;
    // Counts flushes that have data. An unset variable gives 0, which the count, starting at 1,
    // does not match.
    if (++m_writes == m_faultAt)
        fail(ENOSPC);
    if (!m_file->writeAt(m_buffer.constData(), m_buffer.size(), m_written))
        fail(errno);
    m_written += m_buffer.size();
    m_buffer.clear();
}

void SaveFile::fail(int error)
{
    // The error comes as a parameter because the cleanup may change errno.
    discard();
    throw FileError::fromErrno(error, m_path);
}

void SaveFile::discard()
{
    m_file.reset();
    m_buffer.clear();
}

} // namespace DV::Platform
