/*
 * File helpers for tests that work on names as raw bytes: paths pass through NativeName on their
 * way to the system calls, so names that are not UTF-8 can be made and read back. Writers report
 * failures as GoogleTest failures, while readers give an empty or zero result instead.
 */
#include "TestFiles.h"

#include "DVError.h"
#include "FileSystem.h"
#include "NativeName.h"
#include "TemporaryFiles.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using DV::Platform::NativeName;

namespace DV::Test {

namespace {

// Makes every folder above path (by its bytes).
void makeParents(const QByteArray &path)
{
    // The search starts at index 1 to pass the leading slash: /a/b/c.txt makes /a, then /a/b. For
    // a folder that exists mkdir fails, which is ignored.
    for (qsizetype slash = path.indexOf('/', 1); slash > 0; slash = path.indexOf('/', slash + 1))
        ::mkdir(path.left(slash).constData(), 0777);
}

} // namespace

void writeFile(const QString &path, const QByteArray &content)
{
    const QByteArray native = NativeName::encode(path);
    makeParents(native);
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    // A failed ASSERT returns from this function alone; the calling test goes on.
    ASSERT_GE(fd, 0) << native.toStdString();
    const ssize_t written = ::write(fd, content.constData(), size_t(content.size()));
    ::close(fd);
    ASSERT_EQ(written, ssize_t(content.size())) << native.toStdString();
}

void writeFile(const QString &path, const QByteArray &content, int64_t modified)
{
    writeFile(path, content);
    setModifiedTime(path, modified);
}

void setModifiedTime(const QString &path, int64_t modified)
{
    // The first entry is the access time, the second the modification time, both in whole seconds.
    const struct timespec times[2] = {{time_t(modified), 0}, {time_t(modified), 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, NativeName::encode(path).constData(), times, 0), 0) << path.toStdString();
}

void setMode(const QString &path, mode_t mode)
{
    ASSERT_EQ(::chmod(NativeName::encode(path).constData(), mode), 0) << path.toStdString();
}

void removeTree(const QString &path)
{
    try {
        if (DV::Platform::FileSystem::folderExists(path))
            DV::Platform::FileSystem::deleteFolder(path);
    } catch (const DV::Error &) {
        // what is left QTemporaryDir tries again
    }
}

const std::vector<std::pair<QByteArray, QByteArray>> &byteNamedFiles()
{
    // The literal is split after \xFF because b, a and d are hex digits and would be read as part
    // of the escape. The fourth name holds real replacement characters, which a lossy decoding of
    // the third would also give.
    static const std::vector<std::pair<QByteArray, QByteArray>> files{
        {"caf\xE9.txt", "one"}, {"caf\xE8.txt", "two"}, {"\xFF\xFE.txt", "bytes"},
        {"\xEF\xBF\xBD\xEF\xBF\xBD.txt", "replacement characters"}, {"dir\xFF" "bad/in.txt", "inside"}};
    return files;
}

QString makeTemporaryBeside(const QString &path, int *heldFd)
{
    QByteArray made;
    const int fd = DV::Platform::TemporaryFiles::create(AT_FDCWD, DV::Platform::NativeName::encode(path), 0600, made);
    EXPECT_GE(fd, 0) << path.toStdString() << ": " << std::strerror(errno);
    if (fd >= 0)
        EXPECT_EQ(::write(fd, "partial", 7), 7);
    // A caller that passes heldFd gets the open descriptor and has to close it; it is -1 if the
    // creation failed.
    if (heldFd)
        *heldFd = fd;
    else if (fd >= 0)
        ::close(fd);
    return DV::Platform::NativeName::decode(made);
}

QByteArray readFile(const QString &path)
{
    const int fd = ::open(NativeName::encode(path).constData(), O_RDONLY | O_CLOEXEC);
    // A file that cannot be opened reads as empty.
    if (fd < 0)
        return QByteArray();
    QByteArray content;
    char buffer[65536];
    ssize_t got = 0;
    while ((got = ::read(fd, buffer, sizeof buffer)) > 0)
        content.append(buffer, got);
    ::close(fd);
    return content;
}

mode_t modeOf(const QString &path)
{
    // Zeroed first, so a failed stat gives mode 0.
    struct stat info {};
    ::stat(NativeName::encode(path).constData(), &info);
    return info.st_mode & 07777;
}

QStringList zipEntries(const QString &zipPath)
{
    QStringList names;
    zip_t *archive = zip_open(NativeName::encode(zipPath).constData(), ZIP_RDONLY, nullptr);
    if (!archive)
        return names;
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i)
        names << NativeName::decode(zip_get_name(archive, zip_uint64_t(i), ZIP_FL_ENC_RAW));
    // Closes the archive without writing anything back.
    zip_discard(archive);
    return names;
}

} // namespace DV::Test
