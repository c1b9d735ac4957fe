/*
 * Holds a folder open by descriptor and resolves names relative to it, so later calls keep
 * reaching the same folder even if its path is renamed or replaced. The starting folder is opened
 * by path; folders below it are reached without following symbolic links, in one openat2 call or,
 * where that is refused, one part at a time. Both ways end in the same failure handling, which
 * returns null with the kind of obstacle found or throws. The stored path serves error texts and
 * the paths of handles opened below.
 */
#include "FolderHandle.h"

#include "FileError.h"
#include "NativeName.h"

#include <atomic>

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace DV::Platform {

namespace {

// O_PATH needs no read permission on the folder itself, but such a descriptor cannot list entries;
// it serves as a base for the *at calls.
constexpr int FolderFlags = O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// Kernels before 5.6 lack openat2; the folder is then opened part by part.
std::atomic<bool> noOpenat2{false};

int openWithoutLinks(int base, const QByteArray &relative)
{
    if (noOpenat2.load(std::memory_order_relaxed)) {
        errno = ENOSYS;
        return -1;
    }
    // Zeroed because the kernel rejects a nonzero mode when no file is being created.
    struct open_how how {};
    how.flags = FolderFlags;
    // Refuses a link in any part of the path, whereas O_NOFOLLOW covers just the last one.
    how.resolve = RESOLVE_NO_SYMLINKS;
    const int fd = int(::syscall(SYS_openat2, base, relative.constData(), &how, sizeof how));
    if (fd < 0 && errno == ENOSYS)
        noOpenat2.store(true, std::memory_order_relaxed);
    return fd;
}

FolderHandle::Entry entryForError(int error)
{
    switch (error) {
    case ENOENT:
        return FolderHandle::Entry::Missing;
    case ELOOP:
        return FolderHandle::Entry::Link;
    case ENOTDIR:
        return FolderHandle::Entry::Other;
    default:
        // Stands for any unexpected error, such as EACCES; failedOpen throws on it instead of
        // returning null.
        return FolderHandle::Entry::Folder;
    }
}

} // namespace

FolderHandle::Ptr FolderHandle::open(const QString &path)
{
    // Without O_NOFOLLOW, so the starting path may itself lead through symbolic links.
    const int fd = ::open(NativeName::encode(path).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        throw FileError::fromErrno(errno == ENOENT ? ENOTDIR : errno, path);
    return std::make_shared<const FolderHandle>(fd, path);
}

FolderHandle::FolderHandle(int descriptor, QString path) : m_descriptor(descriptor), m_path(std::move(path)) { }

FolderHandle::~FolderHandle()
{
    ::close(m_descriptor);
}

QString FolderHandle::pathOf(QStringView name) const
{
    if (name.isEmpty())
        return m_path;
    QString path = m_path;
    if (!path.endsWith(u'/'))
        path += u'/';
    return path += name;
}

FolderHandle::Ptr FolderHandle::openBelow(QStringView relative, Entry &found) const
{
    found = Entry::Folder;
    const QByteArray native = relative.isEmpty() ? QByteArray(".") : NativeName::encode(relative);
    const int fd = openWithoutLinks(m_descriptor, native);
    if (fd >= 0)
        return std::make_shared<const FolderHandle>(fd, pathOf(relative));
    // EPERM can come from a sandbox that filters the call; unlike ENOSYS it is not remembered, so
    // the next open tries openat2 again.
    if (errno == ENOSYS || errno == EPERM)
        return openByParts(relative, found);
    return failedOpen(relative, found);
}

FolderHandle::Ptr FolderHandle::openByParts(QStringView relative, Entry &found) const
{
    int fd = ::openat(m_descriptor, ".", FolderFlags);
    for (QStringView part : relative.split(u'/', Qt::SkipEmptyParts)) {
        if (fd < 0)
            break;
        const int below = ::openat(fd, NativeName::encode(part).constData(), FolderFlags);
        // Saved because close may overwrite errno, which failedOpen reads after the loop.
        const int error = errno;
        ::close(fd);
        fd = below;
        errno = error;
    }
    if (fd >= 0)
        return std::make_shared<const FolderHandle>(fd, pathOf(relative));
    return failedOpen(relative, found);
}

// A link opened with O_PATH | O_NOFOLLOW is no folder: ENOTDIR, as for a file.
FolderHandle::Ptr FolderHandle::failedOpen(QStringView relative, Entry &found) const
{
    // Taken first, since the lookups in linkBelow can change errno.
    const int error = errno;
    found = entryForError(error);
    if (found == Entry::Folder)
        throw FileError::fromErrno(error, pathOf(relative));
    if (found == Entry::Other && !linkBelow(relative).isEmpty())
        found = Entry::Link;
    return nullptr;
}

QString FolderHandle::linkBelow(QStringView relative) const
{
    QString part;
    // Checks growing prefixes: for "a/b/c" it looks at "a", "a/b", then "a/b/c", and returns the
    // first link's full path. Empty when there is no link or a part cannot be examined.
    for (QStringView name : relative.split(u'/', Qt::SkipEmptyParts)) {
        if (!part.isEmpty())
            part += u'/';
        part += name;
        struct stat st {};
        if (::fstatat(m_descriptor, NativeName::encode(part).constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            return QString();
        if (S_ISLNK(st.st_mode))
            return pathOf(part);
    }
    return QString();
}

void FolderHandle::makeFolder(const QString &name) const
{
    if (::mkdirat(m_descriptor, NativeName::encode(name).constData(), 0777) != 0)
        throw FileError::fromErrno(errno == ENOENT ? ENOTDIR : errno, pathOf(name));
}

bool FolderHandle::removeEmptyFolder(const QString &name) const
{
    return ::unlinkat(m_descriptor, NativeName::encode(name).constData(), AT_REMOVEDIR) == 0;
}

std::optional<FileStatus> FolderHandle::fileStatus(const QString &name) const
{
    struct stat st {};
    // Flag 0 follows a symbolic link, so a link to a regular file yields the target's status.
    if (::fstatat(m_descriptor, NativeName::encode(name).constData(), &st, 0) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    return FileSystem::toStatus(st);
}

bool FolderHandle::isSymbolicLink(const QString &name) const
{
    struct stat st {};
    return ::fstatat(m_descriptor, NativeName::encode(name).constData(), &st, AT_SYMLINK_NOFOLLOW) == 0
        && S_ISLNK(st.st_mode);
}

void FolderHandle::clearReadOnly(const QString &name) const
{
    const QByteArray native = NativeName::encode(name);
    struct stat st {};
    // Missing entries, links, non-regular files and files the owner can already write are left
    // alone without an error.
    if (::fstatat(m_descriptor, native.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)
        || (st.st_mode & S_IWUSR))
        return;
    // The mask drops the file type and keeps the other mode bits: 0100444 becomes 0444, then 0644.
    if (::fchmodat(m_descriptor, native.constData(), (st.st_mode & 07777) | S_IWUSR, AT_SYMLINK_NOFOLLOW) != 0)
        throw FileError::fromErrno(errno, pathOf(name));
}

FolderListing FolderHandle::read(const std::function<bool(QStringView)> &wantVersion) const
{
    // Opens the folder anew for reading, with a position of its own; listFolder closes this
    // descriptor, and the handle's stays open.
    const int fd = ::openat(m_descriptor, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        throw FileError::fromErrno(errno, m_path);
    return FileSystem::listFolder(fd, m_path, {}, wantVersion);
}

} // namespace DV::Platform
