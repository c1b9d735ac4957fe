#include "TempFolders.h"

#include "DVError.h"
#include "FileLock.h"
#include "NativeName.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <filesystem>
#include <memory>
#include <mutex>

#include <sys/stat.h>
#include <unistd.h>

namespace DV::Platform {

namespace {

[[noreturn]] void refuse(const QString &folder, const QString &why)
{
    throw Error(ErrBase, QStringLiteral("TempFolder"),
                QStringLiteral("The temporary folder '%1' %2.").arg(folder, why));
}

// Creates the folder with mode 0700 unless it exists, then checks that it is private.
void makePrivateFolder(const QString &folder)
{
    const QByteArray native = NativeName::encode(folder);
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        refuse(folder, QStringLiteral("cannot be created: %1").arg(QString::fromLocal8Bit(strerror(errno))));
    struct stat st {};
    if (::lstat(native.constData(), &st) != 0)
        refuse(folder, QStringLiteral("cannot be read: %1").arg(QString::fromLocal8Bit(strerror(errno))));
    if (S_ISLNK(st.st_mode))
        refuse(folder, QStringLiteral("is a symbolic link"));
    if (!S_ISDIR(st.st_mode))
        refuse(folder, QStringLiteral("is not a folder"));
    if (st.st_uid != ::getuid())
        refuse(folder, QStringLiteral("is owned by another user"));
    if ((st.st_mode & 07777) != 0700 && ::chmod(native.constData(), 0700) != 0)
        refuse(folder, QStringLiteral("cannot be made private"));
}

void removeTree(const QString &path)
{
    std::error_code ignored;
    std::filesystem::remove_all(std::filesystem::path(NativeName::encode(path).toStdString()), ignored);
}

const QString ScratchPrefix = QStringLiteral("run-");
const QString LockName = QStringLiteral("/lock");

QByteArray contentOf(const char *path)
{
    QFile file(QString::fromLatin1(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// "run-<pid>-<id>": the id tells this process from any other of the same pid, in another pid
// namespace (containers that share one home) or before a reboot. It is made of the boot, the
// pid namespace and the start time of the process, so that every copy of this layer in the
// process finds the same name.
QString scratchName()
{
    QByteArray identity = contentOf("/proc/sys/kernel/random/boot_id").trimmed();
    struct stat ns {};
    if (::stat("/proc/self/ns/pid", &ns) == 0)
        identity += ' ' + QByteArray::number(quint64(ns.st_ino));
    // The start time is the 22nd field; the 2nd, the program's name in brackets, may hold blanks.
    const QByteArray status = contentOf("/proc/self/stat");
    const QList<QByteArray> fields = status.mid(status.lastIndexOf(')') + 2).split(' ');
    if (fields.size() > 19)
        identity += ' ' + fields[19];
    const QByteArray id = QCryptographicHash::hash(identity, QCryptographicHash::Sha256).left(8).toHex();
    return ScratchPrefix + QString::number(::getpid()) + u'-' + QString::fromLatin1(id);
}

// Removes the scratch folders in base whose process no longer holds their lock.
void removeAbandonedScratch(const QString &base, const QString &own)
{
    const QDir folder(base);
    for (const QString &name : folder.entryList({ScratchPrefix + u'*'}, QDir::Dirs | QDir::NoSymLinks | QDir::Hidden)) {
        const QString path = folder.filePath(name);
        if (path != own && FileLock(path + LockName, false).held())
            removeTree(path);
    }
}

// Empties a folder, keeping its lock file.
void emptyScratch(const QString &path)
{
    const QDir folder(path);
    for (const QString &name : folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        if (name != LockName.mid(1))
            removeTree(folder.filePath(name));
    }
}

// The scratch folder of this process below one base folder. Several copies of this layer
// live in one process (the programs and each library): the first to come holds the lock,
// the others find it held and share the folder.
struct ScratchArea {
    std::mutex mutex;
    QString base;
    QString path;
    pid_t owner = 0;
    std::unique_ptr<FileLock> lock;

    QString take(const QString &in)
    {
        const std::lock_guard guard(mutex);
        if (owner == ::getpid() && !path.isEmpty() && base == in)
            return path;
        release();
        const QString folder = in + u'/' + scratchName();
        const FileLock startUp(in + QStringLiteral("/.scratch.lock"), true);
        removeAbandonedScratch(in, folder);
        makePrivateFolder(folder);
        lock = std::make_unique<FileLock>(folder + LockName, false);
        // Taken here: no copy of this layer in this process has the folder, so what it holds
        // is a dead process's of the same name. Not taken: another copy shares it.
        if (lock->held())
            emptyScratch(folder);
        base = in;
        path = folder;
        owner = ::getpid();
        return folder;
    }

    // Removes the folder at shutdown, in the process that made it only (not in a fork).
    void release()
    {
        if (!path.isEmpty() && owner == ::getpid())
            removeTree(path);
        lock.reset();
        path.clear();
    }

    ~ScratchArea() { release(); }
};

ScratchArea scratch;
ScratchArea bulkScratch;

} // namespace

QString TempFolders::userTempFolder()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    QString folder;
    if (!runtime.isEmpty()) {
        folder = runtime + QStringLiteral("/dorvanel");
    } else {
        // A TMPDIR that names no folder is ignored, as the C library's temporary files do.
        QString base = qEnvironmentVariable("TMPDIR");
        if (base.isEmpty() || !QFileInfo(base).isDir())
            base = QStringLiteral("/tmp");
        while (base.size() > 1 && base.endsWith(QLatin1Char('/')))
            base.chop(1);
        folder = base + QStringLiteral("/dorvanel-") + QString::number(::getuid());
    }
    makePrivateFolder(folder);
    return folder;
}

QString TempFolders::userCacheFolder()
{
    QString base = qEnvironmentVariable("XDG_CACHE_HOME");
    if (!QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.cache");
    QDir().mkpath(base);
    const QString folder = QDir::cleanPath(base) + QStringLiteral("/dorvanel");
    makePrivateFolder(folder);
    return folder;
}

QString TempFolders::scratchFolder()
{
    return scratch.take(userTempFolder());
}

QString TempFolders::bulkScratchFolder()
{
    return bulkScratch.take(userCacheFolder());
}

} // namespace DV::Platform
