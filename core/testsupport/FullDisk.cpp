/*
 * Mounts a small tmpfs on a temporary folder and writes it full, so that tests meet a real "no
 * space" error from the kernel.
 */
#include "FullDisk.h"

#include <QFile>

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

namespace DV::Test {

FullDisk::FullDisk(int kilobytes)
{
    const QByteArray options = "size=" + QByteArray::number(kilobytes) + "k,mode=0777";
    m_mounted = m_folder.isValid() && ::geteuid() == 0
        && ::mount("tmpfs", QFile::encodeName(m_folder.path()).constData(), "tmpfs", 0, options.constData()) == 0;
}

FullDisk::~FullDisk()
{
    // Runs before m_folder's destructor removes the folder, which a mount would block; MNT_DETACH
    // works even while files on it are open.
    if (m_mounted)
        ::umount2(QFile::encodeName(m_folder.path()).constData(), MNT_DETACH);
}

void FullDisk::fill()
{
    const int fd = ::open(QFile::encodeName(filePath(QStringLiteral(".filler"))).constData(),
                          O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    const QByteArray block(4096, 'f');
    while (::write(fd, block.constData(), size_t(block.size())) > 0) {
    }
    // The last partial block.
    while (::write(fd, "f", 1) > 0) {
    }
    ::close(fd);
}

} // namespace DV::Test
