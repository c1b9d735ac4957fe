/*
 * Builds a FAT image in a temporary folder and mounts it with outside programs. The destructor
 * detaches the mount before m_folder is destroyed, so that the folder's removal does not meet a
 * mounted file system.
 */
#include "FatDisk.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <sys/mount.h>
#include <unistd.h>

namespace DV::Test {

namespace {

bool succeeds(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(program, arguments);
    return process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

} // namespace

FatDisk::FatDisk(int megabytes)
{
    if (!m_folder.isValid() || ::geteuid() != 0 || !QDir(m_folder.path()).mkdir(QStringLiteral("mount")))
        return;
    const QString image = m_folder.filePath(QStringLiteral("fat.img"));
    // The chain stops at the first step that fails and leaves m_mounted false; fusefat is tried
    // just when mount fails, and success of either is enough.
    m_mounted = succeeds(QStringLiteral("truncate"), {QStringLiteral("-s"), QString::number(megabytes) + u'M', image})
        && succeeds(QStringLiteral("mkfs.vfat"), {image})
        && (succeeds(QStringLiteral("mount"), {QStringLiteral("-o"), QStringLiteral("loop"), QStringLiteral("-t"),
                                                QStringLiteral("vfat"), image, path()})
            || succeeds(QStringLiteral("fusefat"), {QStringLiteral("-o"), QStringLiteral("rw+"), image, path()}));
}

FatDisk::~FatDisk()
{
    if (m_mounted)
        ::umount2(QFile::encodeName(path()).constData(), MNT_DETACH);
}

} // namespace DV::Test
