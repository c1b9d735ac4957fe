#pragma once

#include <QString>
#include <QTemporaryDir>

namespace DV::Test {

// A FAT file system, as on backup media: no extended attributes, no unnamed files. An image
// made by mkfs.vfat, mounted on a temporary folder while this lives, by the kernel where it
// has FAT, else through FUSE (fusefat). Only root may mount; isMounted() is false otherwise.
class FatDisk {
public:
    explicit FatDisk(int megabytes = 8);
    ~FatDisk();
    FatDisk(const FatDisk &) = delete;
    FatDisk &operator=(const FatDisk &) = delete;

    bool isMounted() const { return m_mounted; }
    QString path() const { return m_folder.path() + QStringLiteral("/mount"); }
    QString filePath(const QString &name) const { return path() + QLatin1Char('/') + name; }

private:
    QTemporaryDir m_folder;
    bool m_mounted = false;
};

} // namespace DV::Test
