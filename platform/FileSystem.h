#pragma once

#include <QDateTime>
#include <QString>
#include <QUrl>

#include <cstdint>
#include <functional>
#include <optional>
#include <memory>
#include <vector>

struct stat;

namespace DV::Platform {

class FolderHandle;

// What the file system tells about one regular file.
struct FileStatus {
    int64_t size = 0;
    int64_t modified = 0; // seconds since the epoch
    uint32_t mode = 0;    // permission bits
    uint64_t device = 0;
    uint64_t inode = 0;
};

// One regular file of a folder listing (a symbolic link to a regular file counts as that file).
struct FileEntry {
    QString name;
    FileStatus status;
    QString version; // when asked for
};

// The regular files and the real subfolders of one folder, in the order the folder gives them.
// Symbolic links to folders, FIFOs, sockets and devices are left out.
struct FolderListing {
    uint64_t device = 0;
    uint64_t inode = 0;
    std::vector<FileEntry> files;
    std::vector<QString> folders;
    std::vector<QString> temporaries; // the system's own temporary files, not among files
};

// What a file's or folder's properties show.
struct EntryInfo {
    bool folder = false;
    int64_t size = 0;
    int64_t modified = 0; // seconds since the epoch
    uint32_t mode = 0;    // permission bits
    QString owner;        // the user name, else the user number
};

// Attribute bits of the file records.
enum FileAttribute : int32_t {
    AttrReadOnly = 1,
    AttrHidden = 2,
    AttrSystem = 4,
    AttrArchive = 32,
};

// The file-system object: folders, files, attributes, times and copies. Failures throw
// DV::Error with the file-system numbers (53 file not found, 58 file already exists,
// 70 permission denied, 75 path/file access error, 76 path not found).
class FileSystem {
public:
    static bool folderExists(const QString &path);
    // True for a regular file or a symbolic link to one.
    static bool fileExists(const QString &path);

    // The absolute, cleaned spelling of a folder path ("/" for the root, no trailing "/").
    static QString absolutePath(const QString &path);
    // The folder part of a file path ("/" for a file in the root).
    static QString parentFolder(const QString &filePath);
    // The last part of a path.
    static QString fileName(const QString &path);

    // The status of a regular file (following symbolic links); nothing for anything else.
    static std::optional<FileStatus> fileStatus(const QString &path);
    // The properties of a file or folder (following symbolic links); nothing when there is none.
    static std::optional<EntryInfo> entryInfo(const QString &path);
    // Like fileStatus, but throws "File not found" when there is no regular file.
    static FileStatus requireFile(const QString &path);

    // Reads a folder; followLink false refuses a folder reached through a symbolic link.
    // When wantFile is given, only the files it accepts by name are looked at and listed;
    // the files wantVersion accepts by name get their version text too.
    static FolderListing readFolder(const QString &path, bool followLink,
                                    const std::function<bool(QStringView)> &wantFile = {},
                                    const std::function<bool(QStringView)> &wantVersion = {});

    // A: every regular file; R: the owner may not write; H: the name begins with ".".
    static int32_t attributes(const FileStatus &status, QStringView name);
    static int32_t fileAttributes(const QString &path);
    // Only R has an effect: set removes every write permission, clear adds owner write.
    static void setFileAttributes(const QString &path, int32_t bits);

    // The file:// address of a path, its bytes percent-encoded.
    static QUrl fileUrl(const QString &path);
    // The path a file:// address names, by its bytes; empty for any other address.
    static QString pathFromUrl(const QUrl &url);

    // Local time, whole seconds.
    static QDateTime toDateTime(int64_t secondsSinceEpoch);

    // Told the bytes copied so far and the file's size between chunks; false stops the copy.
    using CopyProgress = std::function<bool(int64_t copied, int64_t size)>;
    // Copies content, permission bits and modification time through a temporary file in
    // the target folder that is renamed into place. A copy onto the source itself (the
    // same file by another path) is refused. With a progress, the content goes in chunks;
    // false when it stopped the copy, which leaves the target as it was.
    static bool copyFile(const QString &source, const QString &destination, bool overwrite = true,
                         const CopyProgress &progress = {});

    // A copy written in full but not in place yet: commit puts it there; dropped without a
    // commit it leaves nothing behind. Empty when a progress stopped it.
    class PreparedCopy {
    public:
        PreparedCopy() = default;
        PreparedCopy(PreparedCopy &&other) noexcept;
        PreparedCopy &operator=(PreparedCopy &&other) noexcept;
        ~PreparedCopy();
        explicit operator bool() const { return m_fd >= 0; }
        // True when the source changed again while it was copied a second time: the copy
        // holds what was read, dated so that the next comparison finds it out of date.
        bool sourceChanged() const { return m_sourceChanged; }
        void commit();

    private:
        friend class FileSystem;
        void discard() noexcept;

        int m_fd = -1;
        std::shared_ptr<const FolderHandle> m_folder;
        QByteArray m_name;
        QByteArray m_tempName; // empty while the copy is unnamed
        QString m_destination;
        bool m_targetExisted = false;
        bool m_overwrite = true;
        bool m_sourceChanged = false;
    };
    // The first half of copyFile, which may run on any thread; commit is the second.
    static PreparedCopy prepareCopy(const QString &source, const QString &destination, bool overwrite = true,
                                    const CopyProgress &progress = {});
    // The same into a folder held open, under name there. newFile: a folder listing has just
    // shown the name free, so it is not looked at again; should it be taken meanwhile, the
    // copy replaces it.
    static PreparedCopy prepareCopyInto(const QString &source, const std::shared_ptr<const FolderHandle> &folder,
                                        const QString &name, bool newFile);
    // A file of a folder held open, never read through a symbolic link there, into another.
    static PreparedCopy prepareCopyInto(const FolderHandle &sourceFolder, const QString &sourceName,
                                        const std::shared_ptr<const FolderHandle> &folder, const QString &name);

    static bool isSymbolicLink(const QString &path);
    // The bytes that an unprivileged writer may still store on the file system of path.
    static int64_t freeSpace(const QString &path);

    static void createFolder(const QString &path);
    // Makes the folder and every missing folder above it; false with errno set when that fails.
    static bool makePath(const QString &path);
    // Removes the folder only when it is empty; false when it is not removed.
    static bool removeEmptyFolder(const QString &path);
    // True when both paths name one file or folder, also through a link or a mount.
    static bool sameEntry(const QString &a, const QString &b);
    // A descriptor for reading a regular file (never a FIFO or a device), to be closed by the
    // caller; -1 with errno set.
    static int openForReading(const QString &path);
    // Up to size bytes of the open file at offset, read without moving its position, so that
    // several threads may read one descriptor: the count read, 0 at the end, -1 with errno set.
    static int64_t readAt(int descriptor, char *buffer, int64_t size, int64_t offset);
    static void deleteFile(const QString &path);
    // Deletes the folder with everything in it; symbolic links are removed, not followed.
    static void deleteFolder(const QString &path);

private:
    friend class FolderHandle;
    friend class TemporaryFile;
    static FileStatus toStatus(const struct ::stat &st);
    // Reads the folder open on descriptor, which it closes; path names it in errors.
    static FolderListing listFolder(int descriptor, const QString &path, const std::function<bool(QStringView)> &wantFile,
                                    const std::function<bool(QStringView)> &wantVersion);
    // source: open on a file whose status opened holds.
    static PreparedCopy prepare(int source, const struct ::stat &opened, const QString &sourcePath,
                                const std::shared_ptr<const FolderHandle> &folder,
                                const QString &name, const QString &destination, bool overwrite,
                                const CopyProgress &progress, bool lookAtTarget);
};

} // namespace DV::Platform
