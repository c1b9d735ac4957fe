#include "TempFolders.h"

#include "DVError.h"

#include <QFile>
#include <QFileInfo>

#include <filesystem>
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
    const QByteArray native = QFile::encodeName(folder);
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

// Removes the scratch folder at shutdown, in the process that made it only (not in a fork).
struct ScratchFolder {
    std::mutex mutex;
    QString path;
    pid_t owner = 0;

    ~ScratchFolder()
    {
        if (!path.isEmpty() && owner == ::getpid()) {
            std::error_code ignored;
            std::filesystem::remove_all(std::filesystem::path(QFile::encodeName(path).toStdString()), ignored);
        }
    }
};

ScratchFolder scratch;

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

QString TempFolders::scratchFolder()
{
    const QString folder = userTempFolder() + QStringLiteral("/run-") + QString::number(::getpid());
    makePrivateFolder(folder);
    const std::lock_guard lock(scratch.mutex);
    if (scratch.path != folder) {
        scratch.path = folder;
        scratch.owner = ::getpid();
    }
    return folder;
}

} // namespace DV::Platform
