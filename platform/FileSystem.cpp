/*
 * Wraps the POSIX file calls for paths held as QString, which NativeName turns into the bytes the
 * kernel sees. Its largest part copies in two steps: prepare writes the content into an unnamed or
 * temporary file in the target folder, and commit gives that file the destination name, so a
 * half-written copy never stands there. Both steps work through one open folder descriptor, and a
 * PreparedCopy dropped before commit cleans up after itself. Operations that must succeed throw an
 * Error made from errno, while the queries, makePath, removeEmptyFolder, openForReading and readAt
 * answer through their result.
 */
#include "FileSystem.h"

#include "DVError.h"
#include "FileError.h"
#include "FolderHandle.h"
#include "PeVersionReader.h"
#include "NativeName.h"
#include "TemporaryFiles.h"

#include <QDir>

#include <filesystem>

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace DV::Platform {

namespace {

[[noreturn]] void fail(uint32_t number, const QString &text, const QString &path)
{
    throw FileError::make(number, text, path);
}

// The file-system error that matches errno.
[[noreturn]] void failFromErrno(int error, const QString &path)
{
    throw FileError::fromErrno(error, path);
}

// Closes a descriptor when it goes out of scope.
class Descriptor {
public:
    explicit Descriptor(int fd) : m_fd(fd) { }
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    // A copied object would close the same number twice, and by then it might belong to another
    // file.
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int get() const { return m_fd; }
    int release() { return std::exchange(m_fd, -1); }

private:
    int m_fd;
};

// Opens a regular file for reading without ever opening a FIFO or a device.
int openRegularFile(const QString &path, struct stat &st)
{
    // The type is checked before the open, since merely opening a FIFO or a device can block or
    // have effects, and again on the descriptor, since the name may lead elsewhere by then. On
    // return st describes the file actually opened.
    const QByteArray native = NativeName::encode(path);
    if (::stat(native.constData(), &st) != 0)
        failFromErrno(errno, path);
    if (!S_ISREG(st.st_mode))
        fail(53, QStringLiteral("File not found"), path);
    // Should a FIFO have taken the name since the check, O_NONBLOCK keeps the open from waiting
    // for a writer; O_NOCTTY does the like for a terminal, which must not become the controlling
    // one.
    const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        failFromErrno(errno, path);
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        fail(53, QStringLiteral("File not found"), path);
    }
    return fd;
}

// A write may take less than it was given: if 60 of 100 bytes go out, data moves on by 60 and the
// loop offers the other 40.
void writeAll(int fd, const char *data, size_t size, const QString &path)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            failFromErrno(errno, path);
        }
        data += written;
        size -= size_t(written);
    }
}

// The share of a file copied between two progress reports.
constexpr size_t kProgressChunk = size_t(8) << 20;

// False when the progress stopped the copy.
bool copyContent(int from, int to, int64_t size, const FileSystem::CopyProgress &progress, const QString &source,
                 const QString &destination)
{
    // A report falls due once 8 MiB (8 << 20 bytes) have come since the last one, which is 32 full
    // reads of 256 KiB in the second loop. A shorter rest brings no report, so the last one can
    // stay below size. Without a progress function the copy simply goes on.
    int64_t done = 0;
    int64_t reported = 0;
    const auto goOn = [&](ssize_t more) {
        done += more;
        if (!progress || done - reported < int64_t(kProgressChunk))
            return true;
        reported = done;
        return progress(done, size);
    };
    // With a listener one kernel call copies at most 8 MiB, so that it can stop the copy in
    // between; without one, 1 GiB.
    const size_t chunk = progress ? kProgressChunk : size_t(1) << 30;
    // In-kernel copy where the file systems allow it; read and write otherwise.
    for (;;) {
        // The null offsets make the kernel use and advance the files' own positions. If it gives
        // up midway, the read loop below carries on exactly where it stopped.
        const ssize_t copied = ::copy_file_range(from, nullptr, to, nullptr, chunk, 0);
        if (copied == 0)
            return true;
        if (copied > 0 && !goOn(copied))
            return false;
        if (copied < 0) {
            if (errno == EINTR)
                continue;
            // These codes are taken to mean that the kernel cannot copy between this pair of
            // files, so reading and writing is tried instead. Others, such as a full disk, would
            // fail there too and are thrown.
            if (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP && errno != EBADF)
                failFromErrno(errno, destination);
            break;
        }
    }
    // Kept for each thread, so that many small copies do not allocate 256 KiB every time.
    static thread_local std::vector<char> buffer(1 << 18);
    for (;;) {
        const ssize_t got = ::read(from, buffer.data(), buffer.size());
        if (got < 0) {
            // EAGAIN can come up because the source is opened with O_NONBLOCK.
            if (errno == EINTR || errno == EAGAIN)
                continue;
            failFromErrno(errno, source);
        }
        if (got == 0)
            return true;
        writeAll(to, buffer.data(), size_t(got), destination);
        if (!goOn(got))
            return false;
    }
}

// An unnamed file in the folder; -1 where the file system has none.
int createUnnamedIn(int folder)
{
    // O_EXCL is left out because it would forbid linking the file to a name later. Mode 0600 keeps
    // the content private until prepare sets the source's mode.
    return ::openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
}

// Gives an unnamed file its name in the folder; false with errno set when that fails.
bool linkUnnamed(int fd, int folder, const QByteArray &name)
{
    // Linking by descriptor can need a privilege, and its lack shows as ENOENT or EPERM; the link
    // under /proc/self/fd then does the same without it. Neither way replaces an existing name:
    // both fail with EEXIST.
    if (::linkat(fd, "", folder, name.constData(), AT_EMPTY_PATH) == 0)
        return true;
    if (errno != EPERM && errno != ENOENT)
        return false;
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
    return ::linkat(AT_FDCWD, self.constData(), folder, name.constData(), AT_SYMLINK_FOLLOW) == 0;
}

// Creates a new temporary file beside name in the folder; answers its descriptor and name.
int createTemporaryIn(int folder, const QByteArray &name, const QString &destination, QByteArray &tempName)
{
    const int fd = TemporaryFiles::create(folder, name, 0600, tempName);
    // ENOENT here means that the folder is gone, so it becomes ENOTDIR, which fromErrno reports as
    // 76, path not found, instead of 53, file not found. Other functions here that need a folder
    // do the same.
    if (fd < 0)
        failFromErrno(errno == ENOENT ? ENOTDIR : errno, destination);
    return fd;
}

// Gives a complete unnamed copy a temporary name beside name in the folder.
void linkUnnamedIn(int fd, int folder, const QByteArray &name, const QString &destination, QByteArray &tempName)
{
    // A name already taken only leads to the next try. tempName is cleared before each throw
    // because discard unlinks whatever it names, and after a failure that could be another
    // process's file.
    for (int attempt = 0; attempt < 100; ++attempt) {
        tempName = TemporaryFiles::nameBeside(name);
        if (linkUnnamed(fd, folder, tempName))
            return;
        if (errno != EEXIST) {
            tempName.clear();
            failFromErrno(errno, destination);
        }
    }
    tempName.clear();
    fail(75, QStringLiteral("Path/File access error"), destination);
}

// Opens a file of the folder for reading, never through a link there.
int openInFolder(const FolderHandle &folder, const QString &name, struct stat &st)
{
    const int fd = ::openat(folder.descriptor(), NativeName::encode(name).constData(),
                            O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    // O_NOFOLLOW answers a link with ELOOP; it is reported as file not found, as if the link were
    // not there.
    if (fd < 0)
        failFromErrno(errno == ELOOP ? ENOENT : errno, folder.pathOf(name));
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        fail(53, QStringLiteral("File not found"), folder.pathOf(name));
    }
    return fd;
}

// The folder that destination goes into, followed through links as the caller named it.
std::shared_ptr<const FolderHandle> folderOf(const QString &destination)
{
    const QString folder = FileSystem::parentFolder(destination);
    const int fd = ::open(NativeName::encode(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        failFromErrno(errno == ENOENT ? ENOTDIR : errno, destination);
    return std::make_shared<const FolderHandle>(fd, folder);
}

// True when the open file no longer has the size and modification time it had.
bool changedSince(int fd, const struct stat &before, struct stat &now)
{
    // A failed look counts as a change. The nanoseconds catch a write within the same second that
    // leaves the size as it was.
    if (::fstat(fd, &now) != 0)
        return true;
    return now.st_size != before.st_size || now.st_mtim.tv_sec != before.st_mtim.tv_sec
        || now.st_mtim.tv_nsec != before.st_mtim.tv_nsec;
}

// Empties the copy and rewinds both files for a copy from the start.
void rewind(int from, int to, const QString &source, const QString &destination)
{
    // Truncating does not move the write position: without the second seek the new content would
    // start behind a gap of zero bytes. Without the truncation a source that became shorter would
    // leave its old end in the copy.
    if (::lseek(from, 0, SEEK_SET) != 0)
        failFromErrno(errno, source);
    if (::ftruncate(to, 0) != 0 || ::lseek(to, 0, SEEK_SET) != 0)
        failFromErrno(errno, destination);
}

// The process's current folder, read as bytes.
QString currentFolder()
{
    std::vector<char> buffer(4096);
    // ERANGE means that the path did not fit, so the buffer doubles from 4096 to 8192 and on until
    // it does.
    while (!::getcwd(buffer.data(), buffer.size())) {
        if (errno != ERANGE)
            failFromErrno(errno, QString());
        buffer.resize(buffer.size() * 2);
    }
    return NativeName::decode(buffer.data());
}

} // namespace

// Links are followed, so a link to a folder counts as one. A failure of any kind, such as a parent
// that may not be entered, reads as false.
bool FileSystem::folderExists(const QString &path)
{
    struct stat st {};
    return !path.isEmpty() && ::stat(NativeName::encode(path).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool FileSystem::fileExists(const QString &path)
{
    return fileStatus(path).has_value();
}

// The path is cleaned as text, without looking at the disk: "/a/x/../b" becomes "/a/b" even where
// x is a link to somewhere else.
QString FileSystem::absolutePath(const QString &path)
{
    return QDir::cleanPath(QDir::isAbsolutePath(path) ? path : currentFolder() + QLatin1Char('/') + path);
}

// For "/tmp/a" the last slash is at 4, giving "/tmp"; for "/a" it is at 0, and the root is
// answered instead of an empty text. A trailing slash is cleaned away first.
QString FileSystem::parentFolder(const QString &filePath)
{
    const QString clean = absolutePath(filePath);
    const qsizetype slash = clean.lastIndexOf(QLatin1Char('/'));
    return slash <= 0 ? QStringLiteral("/") : clean.left(slash);
}

// Without a slash lastIndexOf gives -1, so mid starts at 0 and the whole name is kept. The root
// has no name and gives an empty text.
QString FileSystem::fileName(const QString &path)
{
    const QString clean = QDir::cleanPath(path);
    return clean.mid(clean.lastIndexOf(QLatin1Char('/')) + 1);
}

std::optional<FileStatus> FileSystem::fileStatus(const QString &path)
{
    struct stat st {};
    if (path.isEmpty() || ::stat(NativeName::encode(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    return toStatus(st);
}

std::optional<EntryInfo> FileSystem::entryInfo(const QString &path)
{
    struct stat st {};
    if (path.isEmpty() || ::stat(NativeName::encode(path).constData(), &st) != 0)
        return std::nullopt;
    // The owner starts as the user number and stays so when no account name is found for it.
    EntryInfo info{S_ISDIR(st.st_mode), int64_t(st.st_size), int64_t(st.st_mtim.tv_sec), uint32_t(st.st_mode & 07777),
                   QString::number(st.st_uid)};
    struct passwd entry {};
    struct passwd *found = nullptr;
    std::vector<char> buffer(16384);
    // A result of 0 also comes for an unknown user, with found left null, so both are tested. The
    // name lies in buffer and must be decoded before that goes.
    if (::getpwuid_r(st.st_uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found)
        info.owner = NativeName::decode(found->pw_name);
    return info;
}

FileStatus FileSystem::requireFile(const QString &path)
{
    std::optional<FileStatus> status = fileStatus(path);
    if (!status)
        fail(53, QStringLiteral("File not found"), path);
    return *status;
}

FolderListing FileSystem::readFolder(const QString &path, bool followLink,
                                     const std::function<bool(QStringView)> &wantFile,
                                     const std::function<bool(QStringView)> &wantVersion)
{
    const QByteArray native = NativeName::encode(path);
    const int fd = ::open(native.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | (followLink ? 0 : O_NOFOLLOW));
    // A missing folder and a link refused by O_NOFOLLOW are both reported as path not found. From
    // here on listFolder owns the descriptor.
    if (fd < 0)
        failFromErrno(errno == ENOENT || errno == ELOOP ? ENOTDIR : errno, path);
    return listFolder(fd, path, wantFile, wantVersion);
}

// The mask drops the file type and keeps the permission bits: 0100644 becomes 0644. Device and
// inode together identify the file whatever name it was reached by.
FileStatus FileSystem::toStatus(const struct stat &st)
{
    return FileStatus{int64_t(st.st_size), int64_t(st.st_mtim.tv_sec), uint32_t(st.st_mode & 07777),
                      uint64_t(st.st_dev), uint64_t(st.st_ino)};
}

// Takes over fd and closes it on every way out: by hand until fdopendir succeeds, after that
// through closedir.
FolderListing FileSystem::listFolder(int fd, const QString &path, const std::function<bool(QStringView)> &wantFile,
                                     const std::function<bool(QStringView)> &wantVersion)
{
    FolderListing listing;
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        ::close(fd);
        failFromErrno(errno, path);
    }
    listing.device = uint64_t(st.st_dev);
    listing.inode = uint64_t(st.st_ino);
    DIR *dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        failFromErrno(errno, path);
    }
    const std::unique_ptr<DIR, int (*)(DIR *)> closer(dir, ::closedir);
    while (const dirent *entry = ::readdir(dir)) {
        const char *name = entry->d_name;
        if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
            continue;
        unsigned char type = entry->d_type;
        // Temporary files are sorted out before wantFile is asked, so they are listed even when
        // the filter would refuse their names. Some file systems give no type, hence DT_UNKNOWN.
        if ((type == DT_REG || type == DT_UNKNOWN) && TemporaryFiles::isTemporary(fd, name)) {
            listing.temporaries.push_back(NativeName::decode(name));
            continue;
        }
        // The type is that of the entry itself, so a link to a folder does not come this way;
        // further down it is dropped, and a walk through the folders cannot run in circles over
        // links.
        if (type == DT_DIR) {
            listing.folders.push_back(NativeName::decode(name));
            continue;
        }
        if (type != DT_REG && type != DT_LNK && type != DT_UNKNOWN)
            continue;
        QString fileName;
        if (wantFile) {
            fileName = NativeName::decode(name);
            // Asking by name first saves a stat for each refused file. An entry of unknown type
            // has to wait, since it may be a folder, which the filter is not meant for.
            if (type != DT_UNKNOWN && !wantFile(fileName))
                continue;
        }
        // For links the target is looked at, so a link to a file is listed with the target's size
        // and time.
        if (::fstatat(fd, name, &st, type == DT_REG ? AT_SYMLINK_NOFOLLOW : 0) != 0) {
            // A temporary file of a running copy or save may take its name meanwhile.
            if (type == DT_REG && !(errno == ENOENT && TemporaryFiles::hasTemporaryName(name)))
                failFromErrno(errno, path + QLatin1Char('/') + NativeName::decode(name));
            continue; // a dangling link, or an entry that vanished before we could look
        }
        if (S_ISREG(st.st_mode)) {
            if (fileName.isNull())
                fileName = NativeName::decode(name);
            if (type != DT_UNKNOWN || !wantFile || wantFile(fileName)) {
                FileEntry &file = listing.files.emplace_back(FileEntry{fileName, toStatus(st)});
                if (wantVersion && wantVersion(fileName))
                    file.version = PeVersionReader::fileVersionAt(fd, name);
            }
        } else if (S_ISDIR(st.st_mode) && type == DT_UNKNOWN) {
            // The look above followed links, so a second one without following is needed to list
            // real folders alone, as for DT_DIR.
            struct stat own {};
            if (::fstatat(fd, name, &own, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(own.st_mode))
                listing.folders.push_back(NativeName::decode(name));
        }
    }
    return listing;
}

// The archive bit is always set; the others come from the owner's write bit and a leading dot.
// Mode 0444 with the name ".cfg" thus gives all three.
int32_t FileSystem::attributes(const FileStatus &status, QStringView name)
{
    int32_t bits = AttrArchive;
    if (!(status.mode & S_IWUSR))
        bits |= AttrReadOnly;
    if (name.startsWith(QLatin1Char('.')))
        bits |= AttrHidden;
    return bits;
}

int32_t FileSystem::fileAttributes(const QString &path)
{
    return attributes(requireFile(path), fileName(path));
}

void FileSystem::setFileAttributes(const QString &path, int32_t bits)
{
    const FileStatus status = requireFile(path);
    // Read-only takes the write bit from everyone, but lifting it gives it back to the owner
    // alone: 0664 becomes 0444 and then 0644. The other bits passed in have no effect.
    const mode_t mode = (bits & AttrReadOnly) ? (status.mode & ~mode_t(0222)) : (status.mode | S_IWUSR);
    if (mode != status.mode && ::chmod(NativeName::encode(path).constData(), mode) != 0)
        failFromErrno(errno, path);
}

QUrl FileSystem::fileUrl(const QString &path)
{
    return QUrl::fromEncoded("file://" + NativeName::encode(path).toPercentEncoding("/"));
}

QString FileSystem::pathFromUrl(const QUrl &url)
{
    if (!url.isLocalFile())
        return QString();
    return NativeName::decode(QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()));
}

QDateTime FileSystem::toDateTime(int64_t secondsSinceEpoch)
{
    return QDateTime::fromSecsSinceEpoch(secondsSinceEpoch);
}

// False means only that progress stopped the copy, with the destination untouched; failures are
// thrown.
bool FileSystem::copyFile(const QString &source, const QString &destination, bool overwrite,
                          const CopyProgress &progress)
{
    PreparedCopy copy = prepareCopy(source, destination, overwrite, progress);
    if (!copy)
        return false;
    copy.commit();
    return true;
}

FileSystem::PreparedCopy FileSystem::prepareCopy(const QString &source, const QString &destination, bool overwrite,
                                                 const CopyProgress &progress)
{
    struct stat from {};
    // Needed just for the reading: the source is closed on return, while the PreparedCopy keeps
    // its own descriptor for the new file.
    const Descriptor input(openRegularFile(source, from));
    return prepare(input.get(), from, source, folderOf(destination), fileName(destination), destination, overwrite, progress,
                   true);
}

FileSystem::PreparedCopy FileSystem::prepareCopyInto(const QString &source,
                                                     const std::shared_ptr<const FolderHandle> &folder,
                                                     const QString &name, bool newFile)
{
    struct stat from {};
    const Descriptor input(openRegularFile(source, from));
    // With newFile the look at the target is skipped, which saves a call. Should the name exist
    // after all, commit meets EEXIST and, as overwrite is true here, renames over it.
    return prepare(input.get(), from, source, folder, name, folder->pathOf(name), true, {}, !newFile);
}

FileSystem::PreparedCopy FileSystem::prepareCopyInto(const FolderHandle &sourceFolder, const QString &sourceName,
                                                     const std::shared_ptr<const FolderHandle> &folder,
                                                     const QString &name)
{
    struct stat from {};
    const Descriptor input(openInFolder(sourceFolder, sourceName, from));
    return prepare(input.get(), from, sourceFolder.pathOf(sourceName), folder, name, folder->pathOf(name), true, {}, true);
}

FileSystem::PreparedCopy FileSystem::prepare(int source, const struct stat &opened, const QString &sourcePath,
                                             const std::shared_ptr<const FolderHandle> &folder, const QString &name,
                                             const QString &destination, bool overwrite, const CopyProgress &progress,
                                             bool lookAtTarget)
{
    struct stat from = opened;
    // From here on a throw runs the destructor of copy, which closes the new file and removes its
    // temporary name.
    PreparedCopy copy;
    copy.m_folder = folder;
    copy.m_destination = destination;
    copy.m_name = NativeName::encode(name);
    copy.m_overwrite = overwrite;
    const int at = folder->descriptor();
    struct stat own {};
    copy.m_targetExisted = lookAtTarget && ::fstatat(at, copy.m_name.constData(), &own, AT_SYMLINK_NOFOLLOW) == 0;
    if (copy.m_targetExisted) {
        struct stat to {};
        // This look follows links, unlike the one before, so that a target that is a link or a
        // hard link to the source is recognised too, by device and inode.
        if (::fstatat(at, copy.m_name.constData(), &to, 0) == 0 && to.st_dev == from.st_dev && to.st_ino == from.st_ino)
            fail(70, QStringLiteral("Permission denied: a file cannot be copied onto itself"), destination);
        // A symbolic link is replaced by the copy, never followed.
        if (!S_ISREG(own.st_mode) && !S_ISLNK(own.st_mode))
            fail(70, QStringLiteral("Permission denied"), destination);
        if (!overwrite)
            fail(58, QStringLiteral("File already exists"), destination);
    }
    // The copy stays unnamed until complete where the file system allows it; elsewhere it
    // has a temporary name, locked so that a sync knows it belongs to a running copy.
    copy.m_fd = createUnnamedIn(at);
    if (copy.m_fd < 0)
        copy.m_fd = createTemporaryIn(at, copy.m_name, destination, copy.m_tempName);
    // A source that changes while it is read is read again from the start, once.
    int64_t oldestSeconds = from.st_mtim.tv_sec;
    for (int pass = 0;; ++pass) {
        if (!copyContent(source, copy.m_fd, from.st_size, progress, sourcePath, destination))
            return PreparedCopy();
        struct stat after {};
        if (!changedSince(source, from, after))
            break;
        // With source times 100, 103 after the first pass and 107 after the second, the oldest
        // stays 100 and the copy is stamped 95.
        oldestSeconds = std::min(oldestSeconds, int64_t(after.st_mtim.tv_sec));
        if (pass == 1) {
            // More than 4 s older than the source ever was: a later sync replaces it.
            copy.m_sourceChanged = true;
            from.st_mtim = timespec{time_t(oldestSeconds - 5), 0};
            break;
        }
        from = after;
        rewind(source, copy.m_fd, sourcePath, destination);
    }
    // Mode and times are set after the last write, as writing would move the modification time
    // again. Unlike the mode given at creation, fchmod is not cut down by the umask.
    if (::fchmod(copy.m_fd, from.st_mode & 07777) != 0)
        failFromErrno(errno, destination);
    const struct timespec times[2] = {from.st_atim, from.st_mtim};
    if (::futimens(copy.m_fd, times) != 0)
        failFromErrno(errno, destination);
    return copy;
}

// The descriptor and temporary name are taken out of other, because its destructor acts on these
// two and would otherwise discard the copy that has just moved here.
FileSystem::PreparedCopy::PreparedCopy(PreparedCopy &&other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)), m_folder(std::move(other.m_folder)), m_name(std::move(other.m_name)),
      m_tempName(std::exchange(other.m_tempName, QByteArray())), m_destination(std::move(other.m_destination)),
      m_targetExisted(other.m_targetExisted), m_overwrite(other.m_overwrite),
      m_sourceChanged(other.m_sourceChanged)
{
}

FileSystem::PreparedCopy &FileSystem::PreparedCopy::operator=(PreparedCopy &&other) noexcept
{
    // Assigning an object to itself would otherwise discard the very copy it holds.
    if (this != &other) {
        discard();
        m_fd = std::exchange(other.m_fd, -1);
        m_folder = std::move(other.m_folder);
        m_name = std::move(other.m_name);
        m_tempName = std::exchange(other.m_tempName, QByteArray());
        m_destination = std::move(other.m_destination);
        m_targetExisted = other.m_targetExisted;
        m_overwrite = other.m_overwrite;
        m_sourceChanged = other.m_sourceChanged;
    }
    return *this;
}

FileSystem::PreparedCopy::~PreparedCopy()
{
    discard();
}

// Closing an unnamed file that was never linked frees its content, so only a temporary name needs
// unlinking. Both members are reset, which makes a second call do nothing.
void FileSystem::PreparedCopy::discard() noexcept
{
    if (!m_tempName.isEmpty())
        ::unlinkat(m_folder->descriptor(), m_tempName.constData(), 0);
    m_tempName.clear();
    if (m_fd >= 0)
        ::close(std::exchange(m_fd, -1));
}

// A new file is linked into place; a replaced one, or a name another process made
// meanwhile, gets a temporary name renamed over the destination.
void FileSystem::PreparedCopy::commit()
{
    const int at = m_folder->descriptor();
    const bool unnamed = m_tempName.isEmpty();
    if (unnamed && !m_targetExisted) {
        // Linking fails when the name exists, so a file made since prepare is never overwritten
        // unless overwrite allows the way below. After success discard only closes the descriptor,
        // as there is no temporary name.
        if (linkUnnamed(m_fd, at, m_name)) {
            discard();
            return;
        }
        if (errno != EEXIST || !m_overwrite)
            failFromErrno(errno, m_destination);
    }
    // An unnamed file cannot be renamed, so it needs a temporary name first. Lock and mark are set
    // before that, so that the name never shows without them.
    if (unnamed) {
        ::flock(m_fd, LOCK_EX);
        TemporaryFiles::mark(m_fd);
        linkUnnamedIn(m_fd, at, m_name, m_destination, m_tempName);
    }
    // The rename swaps the files in one step: others see the old file or the complete new one. If
    // it fails, m_tempName is still set and the destructor removes the temporary file.
    if (::renameat(at, m_tempName.constData(), at, m_name.constData()) != 0)
        failFromErrno(errno, m_destination);
    m_tempName.clear();
    TemporaryFiles::unmark(m_fd);
    // Some file systems, network ones above all, report a failed write only on close. m_fd becomes
    // -1 first, so the descriptor is not closed again after a throw.
    if (::close(std::exchange(m_fd, -1)) != 0)
        failFromErrno(errno, m_destination);
}

bool FileSystem::isSymbolicLink(const QString &path)
{
    struct stat st {};
    return ::lstat(NativeName::encode(path).constData(), &st) == 0 && S_ISLNK(st.st_mode);
}

int64_t FileSystem::freeSpace(const QString &path)
{
    struct statvfs info {};
    if (::statvfs(NativeName::encode(path).constData(), &info) != 0)
        failFromErrno(errno == ENOENT ? ENOTDIR : errno, path);
    // Counts the blocks open to ordinary users, without the reserve for root: 1000 blocks of 4096
    // bytes give 4096000.
    return int64_t(info.f_bavail) * int64_t(info.f_frsize);
}

// An existing folder is an error here (58), unlike in makePath. The umask narrows the mode 0777.
void FileSystem::createFolder(const QString &path)
{
    if (::mkdir(NativeName::encode(path).constData(), 0777) != 0)
        failFromErrno(errno == ENOENT ? ENOTDIR : errno, path);
}

bool FileSystem::makePath(const QString &path)
{
    const QByteArray native = NativeName::encode(absolutePath(path));
    struct stat st {};
    // For "/a/b/c" this makes "/a", "/a/b" and, when no further slash is found, the whole path.
    // The search starts at 1 to pass over the root's slash. Folders made before a failure stay.
    for (qsizetype slash = native.indexOf('/', 1);; slash = native.indexOf('/', slash + 1)) {
        const QByteArray part = slash < 0 ? native : native.left(slash);
        if (::mkdir(part.constData(), 0777) != 0 && errno != EEXIST)
            return false;
        // EEXIST does not say what exists, so each part is looked at: a folder or a link to one
        // will do, anything else ends with ENOTDIR in errno.
        if (::stat(part.constData(), &st) != 0)
            return false;
        if (!S_ISDIR(st.st_mode)) {
            errno = ENOTDIR;
            return false;
        }
        if (slash < 0)
            return true;
    }
}

bool FileSystem::removeEmptyFolder(const QString &path)
{
    return ::rmdir(NativeName::encode(path).constData()) == 0;
}

// Compares what the paths lead to, so a link and its target are the same entry; if either cannot
// be looked at, the answer is false.
bool FileSystem::sameEntry(const QString &a, const QString &b)
{
    struct stat first {};
    struct stat second {};
    return ::stat(NativeName::encode(a).constData(), &first) == 0
        && ::stat(NativeName::encode(b).constData(), &second) == 0 && first.st_dev == second.st_dev
        && first.st_ino == second.st_ino;
}

// Makes the same double check as openRegularFile but answers -1 with errno set instead of
// throwing: EISDIR for a folder, ENXIO for other kinds. The caller closes the descriptor.
int FileSystem::openForReading(const QString &path)
{
    const QByteArray native = NativeName::encode(path);
    struct stat st {};
    if (::stat(native.constData(), &st) != 0)
        return -1;
    if (!S_ISREG(st.st_mode)) {
        errno = S_ISDIR(st.st_mode) ? EISDIR : ENXIO;
        return -1;
    }
    const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
        ::close(fd);
        errno = ENXIO;
        return -1;
    }
    return fd;
}

// Leaves the descriptor's own position alone. The result can be less than size, is 0 at the end of
// the file and -1 with errno set on failure.
int64_t FileSystem::readAt(int descriptor, char *buffer, int64_t size, int64_t offset)
{
    ssize_t got;
    do {
        got = ::pread(descriptor, buffer, size_t(size), off_t(offset));
    } while (got < 0 && errno == EINTR);
    return got;
}

void FileSystem::deleteFile(const QString &path)
{
    const QByteArray native = NativeName::encode(path);
    struct stat st {};
    // The entry itself is looked at, so a link is deleted and its target stays, and a dangling
    // link can be deleted too.
    if (::lstat(native.constData(), &st) != 0)
        failFromErrno(errno, path);
    if (S_ISDIR(st.st_mode))
        fail(53, QStringLiteral("File not found"), path);
    if (::unlink(native.constData()) != 0)
        failFromErrno(errno, path);
}

void FileSystem::deleteFolder(const QString &path)
{
    const std::filesystem::path native(NativeName::encode(path).toStdString());
    std::error_code error;
    // A link to a folder is refused like a missing path, since its own type is tested. Links
    // inside the folder are removed without touching their targets; after a failure part of the
    // content may already be gone.
    if (!std::filesystem::is_directory(std::filesystem::symlink_status(native, error)))
        fail(76, QStringLiteral("Path not found"), path);
    std::filesystem::remove_all(native, error);
    if (error)
        failFromErrno(error.value(), path);
}

} // namespace DV::Platform
