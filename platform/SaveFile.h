#pragma once

#include "FileSystem.h"
#include "TemporaryFile.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace DV::Platform {

// Every file the system saves is written through here: into a temporary file beside the
// target, then flushed, checked, fsync'ed and renamed over the target by commit(). Until
// then the old file stays as it was; a save that fails, or is dropped before commit(),
// removes its temporary file. Failures throw the file-system error naming the path.
//
// For tests: with DV_SAVE_FAULT=n in the environment, the n-th write to the disk of every
// save fails with "No space left on device".
class SaveFile {
public:
    // Shared: a new file gets 0666 less the umask, a replaced one keeps its permission bits.
    // Private: the file is 0600 either way.
    enum class Access { Shared, Private };

    explicit SaveFile(const QString &path, Access access = Access::Shared);
    ~SaveFile();
    SaveFile(const SaveFile &) = delete;
    SaveFile &operator=(const SaveFile &) = delete;

    void write(QByteArrayView bytes);
    // Puts what was written on the disk; a commit after it only gives the file its name.
    void sync();
    void commit();
    // The file being written (device and inode), which keeps them when commit() names it.
    FileStatus status() const;

    const QString &path() const { return m_path; }

private:
    void flush();
    [[noreturn]] void fail(int error);
    void discard();

    QString m_path;
    QByteArray m_target;
    std::optional<TemporaryFile> m_file;
    QByteArray m_buffer;
    int64_t m_written = 0;
    int m_writes = 0;
    int m_faultAt = 0;
};

} // namespace DV::Platform
