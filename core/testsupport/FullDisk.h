#pragma once

#include <QString>
#include <QTemporaryDir>

namespace DV::Test {

// A really full disk: a tmpfs of a few pages mounted on a temporary folder while this lives,
// filled to its last block by fill(). Only root may mount; isMounted() is false otherwise.
class FullDisk {
public:
    explicit FullDisk(int kilobytes = 256);
    ~FullDisk();
    FullDisk(const FullDisk &) = delete;
    FullDisk &operator=(const FullDisk &) = delete;

    bool isMounted() const { return m_mounted; }
    QString path() const { return m_folder.path(); }
    QString filePath(const QString &name) const { return m_folder.filePath(name); }
    // Takes the free space left with a file named ".filler".
    void fill();

private:
    QTemporaryDir m_folder;
    bool m_mounted = false;
};

} // namespace DV::Test
