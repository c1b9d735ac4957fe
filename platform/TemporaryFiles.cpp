#include "TemporaryFiles.h"

#include "DVError.h"
#include "FileSystem.h"
#include "NativeName.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

#include <algorithm>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace DV::Platform {

namespace {

constexpr char MarkName[] = "user.dorvanel.temporary";
constexpr char MarkValue = '1';
constexpr qsizetype RandomDigits = 8;
constexpr qsizetype CheckDigits = 8;
constexpr QByteArrayView Suffix = ".tmp";
// ".<random><check>.tmp" after the name the temporary stands for.
constexpr qsizetype Tail = 1 + RandomDigits + CheckDigits + 4;
// The longest name the file systems take, in bytes.
constexpr qsizetype NameMax = 255;

// The check digits of a temporary's name, from the part before them.
QByteArray checkOf(QByteArrayView head)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(QByteArrayView("dorvanel temporary\n"));
    hash.addData(head);
    return hash.result().left(CheckDigits / 2).toHex();
}

bool isLowerHex(QByteArrayView digits)
{
    return std::all_of(digits.begin(), digits.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

bool hasTemporaryForm(QByteArrayView name)
{
    if (name.size() < Tail + 2 || name[0] != '.' || !name.endsWith(Suffix) || name[name.size() - Tail] != '.')
        return false;
    const QByteArrayView digits = name.sliced(name.size() - Tail + 1, RandomDigits + CheckDigits);
    return isLowerHex(digits) && checkOf(name.first(name.size() - Tail + 1 + RandomDigits)) == digits.sliced(RandomDigits);
}

// At most limit bytes of a name, not cut inside a UTF-8 sequence.
QByteArrayView shortened(QByteArrayView name, qsizetype limit)
{
    if (name.size() <= limit)
        return name;
    qsizetype end = limit;
    while (end > 0 && (uchar(name[end]) & 0xC0) == 0x80)
        --end;
    return name.first(end);
}

// The attribute, or on a file system without attributes the name, which was tested before.
bool isMarked(int fd)
{
    char value = 0;
    if (::fgetxattr(fd, MarkName, &value, 1) == 1)
        return value == MarkValue;
    return errno == ENOTSUP;
}

bool sameFile(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

int openToLookAt(int folderFd, const char *path)
{
    return ::openat(folderFd, path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
}

void lock(int fd)
{
    while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
    }
}

} // namespace

QByteArray TemporaryFiles::nameBeside(const QByteArray &nativePath)
{
    const qsizetype slash = nativePath.lastIndexOf('/');
    QByteArray name = nativePath.left(slash + 1);
    name += '.';
    name += shortened(QByteArrayView(nativePath).sliced(slash + 1), NameMax - Tail - 1);
    name += '.';
    name += QByteArray::number(QRandomGenerator::global()->generate(), 16).rightJustified(RandomDigits, '0');
    name += checkOf(QByteArrayView(name).sliced(slash + 1));
    name += Suffix;
    return name;
}

int TemporaryFiles::create(int folderFd, const QByteArray &nativePath, mode_t mode, QByteArray &path)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        path = nameBeside(nativePath);
        const int fd = ::openat(folderFd, path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd < 0)
            break;
        // A sweep that took the new file before the lock did has removed it: make another.
        lock(fd);
        struct stat own {};
        struct stat named {};
        if (::fstat(fd, &own) == 0 && ::fstatat(folderFd, path.constData(), &named, AT_SYMLINK_NOFOLLOW) == 0
            && sameFile(own, named)) {
            mark(fd);
            return fd;
        }
        ::close(fd);
        errno = EEXIST;
    }
    const int error = errno;
    path.clear();
    errno = error;
    return -1;
}

void TemporaryFiles::mark(int fd)
{
    // Where this fails, the file system has no attributes and the name is the mark.
    ::fsetxattr(fd, MarkName, &MarkValue, 1, 0);
}

void TemporaryFiles::unmark(int fd)
{
    ::fremovexattr(fd, MarkName);
}

void TemporaryFiles::unmark(const QByteArray &nativePath)
{
    ::lremovexattr(nativePath.constData(), MarkName);
}

bool TemporaryFiles::hasTemporaryName(const char *name)
{
    return name[0] == '.' && hasTemporaryForm(QByteArrayView(name, qsizetype(std::strlen(name))));
}

bool TemporaryFiles::isTemporary(int folderFd, const char *name)
{
    if (!hasTemporaryName(name))
        return false;
    const int fd = openToLookAt(folderFd, name);
    if (fd < 0)
        return errno == ENOENT; // renamed or swept meanwhile
    struct stat st {};
    const bool marked = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && isMarked(fd);
    ::close(fd);
    return marked;
}

bool TemporaryFiles::isTemporaryFor(const QString &name, const QString &fileName)
{
    const QByteArray own = '.' + shortened(NativeName::encode(fileName), NameMax - Tail - 1).toByteArray();
    const QByteArray native = NativeName::encode(name);
    return native.size() == own.size() + Tail && native.startsWith(own);
}

bool TemporaryFiles::removeAbandoned(const QString &path)
{
    const QByteArray native = NativeName::encode(path);
    if (!hasTemporaryForm(QByteArrayView(native).sliced(native.lastIndexOf('/') + 1)))
        return false;
    const int fd = openToLookAt(AT_FDCWD, native.constData());
    struct stat own {};
    struct stat named {};
    // Held while it is unlinked, and still the file of that name.
    const bool removed = fd >= 0 && ::fstat(fd, &own) == 0 && S_ISREG(own.st_mode) && isMarked(fd)
        && ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::lstat(native.constData(), &named) == 0 && sameFile(own, named)
        && ::unlink(native.constData()) == 0;
    if (fd >= 0)
        ::close(fd);
    return removed;
}

void TemporaryFiles::removeAbandonedFor(const QString &path)
{
    const QString folder = FileSystem::parentFolder(path);
    const QString file = FileSystem::fileName(path);
    const auto noFiles = [](QStringView) { return false; };
    try {
        for (const QString &name : FileSystem::readFolder(folder, true, noFiles).temporaries) {
            if (isTemporaryFor(name, file))
                removeAbandoned(folder + QLatin1Char('/') + name);
        }
    } catch (const Error &) {
        // What cannot be listed stays; the caller's own write finds out about the folder.
    }
}

} // namespace DV::Platform
