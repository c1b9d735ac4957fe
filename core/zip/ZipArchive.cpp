/*
 * Writes and reads zip archives through libzip, with one archive handle that serves either
 * direction. The first AddToZip opens the archive; a new one goes to a temporary file beside its
 * final name, its content is gathered when CloseAside closes it, and PutInPlace then gives it its
 * name. For reading, InitExtract opens the archive, and an entry passes checkEntry and
 * requireSpace before extractEntry writes it to a temporary file and renames that to its target.
 * Names are exchanged with the archive and the file system as native bytes. Failures from libzip
 * and the system become DV::Error through the helpers at the top.
 */
#include "ZipArchive.h"

#include "ContainedPath.h"
#include "CoreHelpers.h"
#include "FileSystem.h"
#include "NativeName.h"
#include "TemporaryFiles.h"
#include "ZipOutputFile.h"
#include "ZipResultCodes.h"

#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using ZipResultCodes::Stage;

namespace {

// Extended timestamp extra field: exact modification time in seconds since the epoch.
constexpr zip_uint16_t ExtendedTimestampId = 0x5455;
// Bit 0 of the field's first byte: a modification time follows.
constexpr uint8_t ExtendedTimestampHasMtime = 1;

QByteArray nativePath(const QString &path)
{
    return DV::Platform::NativeName::encode(path);
}

// Entry names are the files' own bytes, marked as UTF-8 where they are. The zip library
// refuses the mark on a name with a control character: that name is stored unmarked.
zip_flags_t nameEncoding(const QString &name)
{
    const bool control = std::any_of(name.cbegin(), name.cend(), [](QChar c) { return c.unicode() < 0x20; });
    return !control && DV::Platform::NativeName::isUtf8(name) ? ZIP_FL_ENC_UTF_8 : ZIP_FL_ENC_GUESS;
}

QString libzipMessage(zip_error_t *error)
{
    return QString::fromLocal8Bit(zip_error_strerror(error));
}

// Reads the error kept inside the archive handle, so it has to be called before zip_discard frees
// that handle.
DV::Error archiveZipError(zip_t *archive, Stage stage, const QString &path = {})
{
    zip_error_t *error = zip_get_error(archive);
    const int code = ZipResultCodes::zipCodeFor(zip_error_code_zip(error), zip_error_code_system(error), stage);
    return ZipResultCodes::zipError(code, path.isEmpty() ? libzipMessage(error) : path + QStringLiteral(": ") + libzipMessage(error));
}

DV::Error archiveUnzipError(zip_error_t *error, Stage stage, const QString &entry)
{
    const int code = ZipResultCodes::unzipCodeFor(zip_error_code_zip(error), zip_error_code_system(error), stage);
    return ZipResultCodes::unzipError(code, entry + QStringLiteral(": ") + libzipMessage(error));
}

DV::Error outputError(int systemError, const QString &path)
{
    // A full disk met while writing gets the same code as the check in requireSpace; other system
    // errors share 28.
    const int code = systemError == ENOSPC ? 50 : 28;
    return ZipResultCodes::unzipError(code, path + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(systemError)));
}

mode_t defaultFileMode()
{
    // The mask can be read only by setting it, so it is set to 0 and put straight back. A mask of
    // 022 gives 0666 & ~022 = 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// Closes and removes a half-written extraction file unless it was handed over.
class PendingOutput {
public:
    explicit PendingOutput(QByteArray path) : m_path(std::move(path)) { }
    ~PendingOutput()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        if (!m_kept)
            ::unlink(m_path.constData());
    }
    // mkstemp replaces the X's inside m_path itself, so path() names the real file only after this
    // call.
    int open()
    {
        m_fd = ::mkstemp(m_path.data());
        return m_fd;
    }
    int fd() const { return m_fd; }
    const QByteArray &path() const { return m_path; }
    // The descriptor is forgotten before the close, so the destructor does not close the same
    // number again, even when this close reports an error.
    int closeFile() { return ::close(std::exchange(m_fd, -1)); }
    // Belongs after a successful rename: until then the destructor must still remove the
    // temporary, and afterwards its old name is no longer ours to unlink.
    void keep() { m_kept = true; }

private:
    QByteArray m_path;
    int m_fd = -1;
    bool m_kept = false;
};

// Closes the entry on every way out of extractEntry, exceptions included; a null entry is allowed,
// so the caller can test get() after construction.
class OpenEntry {
public:
    explicit OpenEntry(zip_file_t *file) : m_file(file) { }
    ~OpenEntry() { if (m_file) zip_fclose(m_file); }
    zip_file_t *get() const { return m_file; }

private:
    zip_file_t *m_file;
};

// write may take less than it is given: of 1000 bytes it may accept 600, and the loop then goes on
// with the other 400. A call interrupted by a signal is repeated; for other errors errno is left
// for the caller.
bool writeAll(int fd, const char *data, zip_int64_t length)
{
    while (length > 0) {
        const ssize_t written = ::write(fd, data, size_t(length));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        length -= written;
    }
    return true;
}

// For failures that come from the system rather than from libzip: ZIP_ER_RENAME stands in as the
// libzip code, and systemError supplies the detail.
DV::Error writeError(const QString &zipName, int systemError)
{
    return ZipResultCodes::zipError(ZipResultCodes::zipCodeFor(ZIP_ER_RENAME, systemError, Stage::WriteArchive),
                                    zipName + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(systemError)));
}

} // namespace

ZipArchive::ZipArchive() = default;

ZipArchive::~ZipArchive()
{
    // Runs in the destructor's body, while m_output still exists: the source libzip frees here
    // calls back into that object.
    if (m_archive)
        zip_discard(m_archive);
}

void ZipArchive::SetCompFactor(int16_t factor)
{
    // 0 stores files uncompressed and 1 to 9 are deflate levels; 12 becomes 9 and -3 becomes 0.
    m_compFactor = std::clamp<int16_t>(factor, 0, 9);
}

void ZipArchive::SetZipName(const QString &name)
{
    // The ending is compared without regard to case, so "a.ZIP" is kept as it is.
    m_zipName = name.right(4).toLower() == QLatin1String(".zip") ? name : CoreHelpers::ZipNameFor(name);
}

void ZipArchive::InitNewZip()
{
    // Nothing is opened or created until the first AddToZip, so a Close with no file added leaves
    // the disk untouched.
    m_newArchive = true;
    m_writing = true;
}

// Opens a new archive on the temporary file of m_output, or else the existing file, which
// ZIP_CREATE allows to be missing. In the second case m_output stays null, and CloseAside then has
// nothing to stage.
void ZipArchive::openForWriting()
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t *source = nullptr;
    int flags = ZIP_CREATE;
    if (m_newArchive) {
        DV::Platform::TemporaryFiles::removeAbandonedFor(m_zipName);
        m_output = std::make_unique<ZipOutputFile>(m_zipName);
        source = m_output->source(&error);
        flags |= ZIP_TRUNCATE;
    } else {
        source = zip_source_file_create(nativePath(m_zipName).constData(), 0, -1, &error);
    }
    m_archive = source ? zip_open_from_source(source, flags, &error) : nullptr;
    if (!m_archive) {
        // A source belongs to the archive only once the open has succeeded; until then it must be
        // freed here.
        if (source)
            zip_source_free(source);
        const int code = ZipResultCodes::zipCodeFor(zip_error_code_zip(&error), zip_error_code_system(&error),
                                                    Stage::OpenArchive);
        // The message is copied before zip_error_fini, which may free the text it comes from.
        const QString detail = m_zipName + QStringLiteral(": ") + libzipMessage(&error);
        zip_error_fini(&error);
        throw ZipResultCodes::zipError(code, detail);
    }
    zip_error_fini(&error);
    m_writing = true;
    m_newArchive = false;
}

void ZipArchive::AddToZip(const QString &filePath)
{
    const QByteArray path = nativePath(filePath);
    struct stat info;
    if (::stat(path.constData(), &info) != 0 || !S_ISREG(info.st_mode))
        throw ZipResultCodes::zipError(18, filePath);
    // The archive itself, by whatever path it is named (relative, through a link), stays out.
    struct stat archive;
    // Device and inode together identify the file. The test comes before openForWriting, so
    // passing over the archive itself does not open anything.
    if (::stat(nativePath(m_zipName).constData(), &archive) == 0 && archive.st_dev == info.st_dev
        && archive.st_ino == info.st_ino)
        return;
    if (!m_archive)
        openForWriting();

    // "/home/a.txt" is stored as "home/a.txt", a relative name that can be joined below a target
    // folder on extraction.
    QString entryName = filePath;
    while (entryName.startsWith(QLatin1Char('/')))
        entryName.remove(0, 1);

    zip_source_t *source = zip_source_file(m_archive, path.constData(), 0, -1);
    if (!source)
        throw archiveZipError(m_archive, Stage::ReadSource, filePath);
    // ZIP_FL_OVERWRITE makes a second file of the same name replace the first entry. On success
    // the archive owns the source; on failure it is still ours to free.
    const zip_int64_t index = zip_file_add(m_archive, nativePath(entryName).constData(), source,
                                           nameEncoding(entryName) | ZIP_FL_OVERWRITE);
    if (index < 0) {
        zip_source_free(source);
        throw archiveZipError(m_archive, Stage::WriteArchive, filePath);
    }
    // Kept because the file is read at closing time, when failedFile goes through this list to
    // find the one to blame.
    m_added.append(filePath);

    const int rc = m_compFactor == 0
        ? zip_set_file_compression(m_archive, zip_uint64_t(index), ZIP_CM_STORE, 0)
        : zip_set_file_compression(m_archive, zip_uint64_t(index), ZIP_CM_DEFLATE, zip_uint32_t(m_compFactor));
    // One flag byte, then the seconds with the lowest byte first: 0x01020304 is stored as 1, 4, 3,
    // 2, 1. entryModTime puts them together again.
    const uint32_t mtime = uint32_t(info.st_mtime);
    const zip_uint8_t stamp[5] = {ExtendedTimestampHasMtime, zip_uint8_t(mtime), zip_uint8_t(mtime >> 8),
                                  zip_uint8_t(mtime >> 16), zip_uint8_t(mtime >> 24)};
    // The Unix mode goes into the upper 16 bits of the attributes: a regular file with 0644 is
    // 0x81A4, stored as 0x81A40000. extractEntry shifts it back down.
    if (rc != 0
        || zip_file_extra_field_set(m_archive, zip_uint64_t(index), ExtendedTimestampId, ZIP_EXTRA_FIELD_NEW,
                                    stamp, sizeof stamp, ZIP_FL_LOCAL | ZIP_FL_CENTRAL) != 0
        || zip_file_set_external_attributes(m_archive, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX,
                                            zip_uint32_t(info.st_mode & 0xFFFF) << 16) != 0)
        throw archiveZipError(m_archive, Stage::WriteArchive, filePath);
}

void ZipArchive::Close()
{
    CloseAside();
    PutInPlace();
}

// Ends the archive handle in every case, but leaves a new archive under its temporary name. An
// archive opened for reading is dropped, and one updated under its own name is finished by
// zip_close alone.
void ZipArchive::CloseAside()
{
    if (!m_archive)
        return;
    // The member is emptied first, so that the destructor cannot discard the handle a second time
    // after a throw.
    zip_t *archive = std::exchange(m_archive, nullptr);
    if (!m_writing) {
        zip_discard(archive);
        return;
    }
    if (zip_close(archive) != 0) {
        // A failed zip_close leaves the handle alive. The error is read from it first, then the
        // handle is discarded.
        const DV::Error error = archiveZipError(archive, Stage::WriteArchive, failedFile());
        zip_discard(archive);
        throw error;
    }
    if (!m_output)
        return;
    m_staged = true;
    // On disk now, so that taking its name later is quick.
    if (!m_output->sync())
        throw writeError(m_zipName, errno);
    // A folder under the archive's name would fail PutInPlace: found out before anything
    // else takes its name.
    struct stat target;
    // lstat looks at the name itself, so a link that leads to a folder does not count as one.
    if (::lstat(nativePath(m_zipName).constData(), &target) == 0 && S_ISDIR(target.st_mode))
        throw writeError(m_zipName, EISDIR);
}

QString ZipArchive::StagedName() const
{
    return m_staged ? m_output->path() : QString();
}

// Does nothing when no archive is staged, which lets Close call it unconditionally. After a
// failure the archive stays staged, and the temporary is still held by m_output.
void ZipArchive::PutInPlace()
{
    if (!m_staged)
        return;
    if (!m_output->putInPlace(m_zipName))
        throw writeError(m_zipName, errno);
    m_staged = false;
    m_output.reset();
}

void ZipArchive::PutStagedInPlace(const QString &staged, const QString &zipName)
{
    const QByteArray target = nativePath(zipName);
    if (::rename(nativePath(staged).constData(), target.constData()) != 0)
        throw writeError(zipName, errno);
    // Works on the new name, because the staged one is gone once the rename has succeeded.
    DV::Platform::TemporaryFiles::unmark(target);
}

QString ZipArchive::failedFile() const
{
    for (const QString &file : m_added) {
        // O_NONBLOCK keeps the open from waiting for a writer if a named pipe has meanwhile taken
        // the file's place.
        const int fd = ::open(nativePath(file).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0)
            return file;
        ::close(fd);
    }
    return m_zipName;
}

// The list of made folders holds full paths below the previous target, so it starts afresh. An
// archive that is already open is kept, along with its index of names.
void ZipArchive::InitExtract(const QString &targetFolder)
{
    m_targetFolder = targetFolder;
    m_madeFolders.clear();
    openForReading();
}

void ZipArchive::openForReading()
{
    if (m_archive)
        return;
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t *source = zip_source_file_create(nativePath(m_zipName).constData(), 0, -1, &error);
    if (source) {
        m_archive = zip_open_from_source(source, ZIP_RDONLY, &error);
        if (!m_archive)
            zip_source_free(source);
    }
    if (!m_archive) {
        // Built before zip_error_fini, since it takes both the codes and the text from the error.
        const DV::Error failure = archiveUnzipError(&error, Stage::OpenArchive, m_zipName);
        zip_error_fini(&error);
        throw failure;
    }
    zip_error_fini(&error);
    // Tells CloseAside to discard the handle instead of writing it.
    m_writing = false;
}

bool ZipArchive::ExtractFile(const QString &entryName)
{
    // Without an open archive, as before InitExtract, there is nothing to search; a missing entry,
    // by contrast, is answered with false.
    if (!m_archive)
        throw ZipResultCodes::unzipError(47);
    const int64_t index = entryIndex(nativePath(entryName));
    if (index < 0)
        return false;
    checkEntry(index);
    requireSpace(declaredSize(index));
    extractEntry(index);
    return true;
}

// libzip looks names up by their decoded spelling, which for names not marked as UTF-8 is
// not their bytes; the stored bytes are matched here.
int64_t ZipArchive::entryIndex(const QByteArray &name)
{
    // The index is built at the first lookup and reused, so extracting many files by name does not
    // scan the archive each time.
    if (m_entries.isEmpty()) {
        const zip_int64_t count = zip_get_num_entries(m_archive, 0);
        m_entries.reserve(qsizetype(count));
        for (zip_int64_t index = 0; index < count; ++index) {
            const char *stored = zip_get_name(m_archive, zip_uint64_t(index), ZIP_FL_ENC_RAW);
            // Of entries with the same name the first is kept. ExtractAll differs: it writes them
            // in turn, so the last one stands.
            if (stored && !m_entries.contains(stored))
                m_entries.insert(stored, int64_t(index));
        }
    }
    return m_entries.value(name, -1);
}

// Two passes: the first checks all entries and adds up their sizes, the second writes. One bad
// entry at the end thus stops the extraction before the first file is made. A failure during the
// second pass leaves the files already extracted in place.
bool ZipArchive::ExtractAll()
{
    if (!m_archive)
        throw ZipResultCodes::unzipError(47);
    const zip_int64_t count = zip_get_num_entries(m_archive, 0);
    int64_t total = 0;
    for (zip_int64_t index = 0; index < count; ++index) {
        checkEntry(index);
        total += declaredSize(index);
    }
    requireSpace(total);
    for (zip_int64_t index = 0; index < count; ++index)
        extractEntry(index);
    return count > 0;
}

void ZipArchive::checkEntry(int64_t index) const
{
    const char *rawName = zip_get_name(m_archive, zip_uint64_t(index), ZIP_FL_ENC_RAW);
    if (!rawName)
        throw archiveUnzipError(zip_get_error(m_archive), Stage::ReadSource, m_zipName);
    const QString name = DV::Platform::NativeName::decode(rawName);
    // The "/" that ends a folder entry is cut off before the test, so "a/b/" is judged as "a/b"
    // and "/" as an empty name.
    QStringView path(name);
    if (path.endsWith(u'/'))
        path.chop(1);
    if (!ContainedPath::isContained(path))
        throw ZipResultCodes::unzipError(3, QStringLiteral("Entry leads outside the target folder: ") + name);

    // The upper 16 bits mean a file mode only when the entry was made on Unix. 0xA1FF0000 gives
    // 0xA1FF, which is octal 0120777, a symbolic link.
    zip_uint8_t opsys = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(m_archive, zip_uint64_t(index), 0, &opsys, &attributes) == 0
        && opsys == ZIP_OPSYS_UNIX && S_ISLNK(attributes >> 16))
        throw ZipResultCodes::unzipError(3, QStringLiteral("Entry is a symbolic link: ") + name);
}

int64_t ZipArchive::declaredSize(int64_t index) const
{
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(m_archive, zip_uint64_t(index), 0, &stat) != 0)
        throw archiveUnzipError(zip_get_error(m_archive), Stage::ReadSource, m_zipName);
    // An entry that gives no size counts as 0 and adds nothing to the space asked for.
    return (stat.valid & ZIP_STAT_SIZE) ? int64_t(stat.size) : 0;
}

// Refuses an extraction that cannot fit before anything is written.
void ZipArchive::requireSpace(int64_t bytes)
{
    // An empty relative path gives the target folder itself, made if needed, so that there is a
    // folder whose free space can be asked.
    const QString folder = outputFolderFor(QString());
    int64_t available = 0;
    try {
        available = DV::Platform::FileSystem::freeSpace(folder);
    } catch (const DV::Error &error) {
        throw ZipResultCodes::unzipError(28, folder + QStringLiteral(": ") + error.description());
    }
    // An exact fit passes: 500 bytes needed with 500 free is accepted.
    if (bytes > available)
        throw ZipResultCodes::unzipError(
            50, QStringLiteral("%1: the archive's files need %2 bytes, %3 are free").arg(folder).arg(bytes).arg(available));
}

// Makes the folders one level at a time and returns the full path. With the target "/t", "a/./b/"
// makes "/t/a" and "/t/a/b"; empty and "." parts are skipped. Folders made or checked once are
// remembered, so later entries in them cost no system call.
QString ZipArchive::outputFolderFor(const QString &relativeFolder)
{
    QString folder = m_targetFolder;
    if (!m_madeFolders.contains(folder)) {
        if (!DV::Platform::FileSystem::makePath(folder))
            throw outputError(errno, folder);
        m_madeFolders.insert(folder);
    }
    for (QStringView part : QStringView(relativeFolder).split(u'/', Qt::SkipEmptyParts)) {
        if (part == u".")
            continue;
        folder += QLatin1Char('/');
        folder += part;
        if (m_madeFolders.contains(folder))
            continue;
        const QByteArray path = nativePath(folder);
        // Going level by level lets each existing part be checked with lstat; making the whole
        // path at once would follow a link in the middle of it.
        if (::mkdir(path.constData(), 0777) != 0) {
            struct stat info;
            // An existing link must not carry the extraction elsewhere.
            if (errno != EEXIST || ::lstat(path.constData(), &info) != 0 || !S_ISDIR(info.st_mode))
                throw ZipResultCodes::unzipError(28, QStringLiteral("Not a folder: ") + folder);
        }
        m_madeFolders.insert(folder);
    }
    return folder;
}

// Prefers the exact seconds over dosTime, which has steps of two seconds. A field that is too
// short or lacks the time flag is passed over.
int64_t ZipArchive::entryModTime(int64_t index, int64_t dosTime) const
{
    zip_uint16_t length = 0;
    const zip_uint8_t *stamp = zip_file_extra_field_get_by_id(m_archive, zip_uint64_t(index), ExtendedTimestampId,
                                                              0, &length, ZIP_FL_CENTRAL);
    if (!stamp || length < 5 || !(stamp[0] & ExtendedTimestampHasMtime))
        return dosTime;
    // The 32 bits are read as signed, so 0xFFFFFFFF means -1, one second before the epoch.
    return int32_t(uint32_t(stamp[1]) | uint32_t(stamp[2]) << 8 | uint32_t(stamp[3]) << 16 | uint32_t(stamp[4]) << 24);
}

// Expects an entry that checkEntry has passed, as both callers ensure. The content goes to a
// temporary file in the target's own folder, so the final rename stays within one folder and a
// failure leaves an earlier file of that name as it was.
void ZipArchive::extractEntry(int64_t index)
{
    zip_stat_t stat;
    zip_stat_init(&stat);
    // Asks for the raw name, so the path built here comes from the same bytes that checkEntry
    // tested.
    if (zip_stat_index(m_archive, zip_uint64_t(index), ZIP_FL_ENC_RAW, &stat) != 0)
        throw archiveUnzipError(zip_get_error(m_archive), Stage::ReadSource, m_zipName);
    const QString name = DV::Platform::NativeName::decode(stat.name);
    const qsizetype slash = name.lastIndexOf(QLatin1Char('/'));
    // A name that ends in "/" is a folder entry: "a/b/" has its last slash at 3 and a size of 4.
    // For "a/b.txt" the slash is at 1, giving folder "a" and file "b.txt"; without a slash the
    // file goes straight into the target folder.
    if (slash == name.size() - 1) {
        outputFolderFor(name);
        return;
    }
    const QString folder = outputFolderFor(slash < 0 ? QString() : name.left(slash));
    const QString fileName = name.mid(slash + 1);
    // "a/." names the folder itself, which has just been made.
    if (fileName == QLatin1String("."))
        return;
    const QString target = folder + QLatin1Char('/') + fileName;

    PendingOutput output(nativePath(folder + QStringLiteral("/.dvx-XXXXXX")));
    if (output.open() < 0)
        throw outputError(errno, target);

    OpenEntry entry(zip_fopen_index(m_archive, zip_uint64_t(index), 0));
    if (!entry.get())
        throw archiveUnzipError(zip_get_error(m_archive), Stage::ReadSource, name);
    // 256 KiB, kept per thread, so that it is not allocated again for each entry.
    static thread_local std::vector<char> buffer(1 << 18);
    // An entry may inflate to far more than it declares; it is stopped there.
    const bool sized = stat.valid & ZIP_STAT_SIZE;
    zip_uint64_t written = 0;
    for (;;) {
        const zip_int64_t got = zip_fread(entry.get(), buffer.data(), buffer.size());
        if (got < 0)
            throw archiveUnzipError(zip_file_get_error(entry.get()), Stage::ReadSource, name);
        if (got == 0)
            break;
        written += zip_uint64_t(got);
        // Tested before the write, so the excess never reaches the file. With 100 bytes declared,
        // a block that brings the count to 101 ends the extraction, and PendingOutput removes the
        // temporary.
        if (sized && written > stat.size)
            throw ZipResultCodes::unzipError(
                3, QStringLiteral("%1: larger than its declared size of %2 bytes").arg(name).arg(stat.size));
        if (!writeAll(output.fd(), buffer.data(), got))
            throw outputError(errno, target);
    }

    zip_uint8_t opsys = 0;
    zip_uint32_t attributes = 0;
    mode_t mode = defaultFileMode();
    // Only the nine permission bits are taken over: octal 104755 becomes 0755, without the
    // set-user-ID bit. Entries without a Unix mode keep the default, which must be set too, as
    // mkstemp makes its file with 0600.
    if (zip_file_get_external_attributes(m_archive, zip_uint64_t(index), 0, &opsys, &attributes) == 0
        && opsys == ZIP_OPSYS_UNIX && S_ISREG(attributes >> 16))
        mode = (attributes >> 16) & 0777;
    const int64_t mtime = (stat.valid & ZIP_STAT_MTIME) ? entryModTime(index, stat.mtime) : ::time(nullptr);
    // The access time comes first, then the modification time.
    const struct timespec times[2] = {{::time(nullptr), 0}, {time_t(mtime), 0}};
    // The times are set after the last write, which would otherwise change them again. close is
    // checked as well, since some file systems report a failed write only there.
    if (::fchmod(output.fd(), mode) != 0 || ::futimens(output.fd(), times) != 0 || output.closeFile() != 0)
        throw outputError(errno, target);
    // Replaces whatever file or link has the target's name; a link is not followed.
    if (::rename(output.path().constData(), nativePath(target).constData()) != 0)
        throw outputError(errno, target);
    output.keep();
}
