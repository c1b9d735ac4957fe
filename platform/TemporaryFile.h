#pragma once

#include "FileSystem.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <sys/types.h>

namespace DV::Platform {

// One of the system's temporary files beside the file it is made for, created, locked and
// marked (TemporaryFiles), written and read at any offset, then given that file's name.
// Removed when it goes unless it was put in place.
class TemporaryFile {
public:
    // nativeTarget: the file it is made for. isOpen() is false, with errno set, when none
    // can be made.
    explicit TemporaryFile(const QByteArray &nativeTarget, mode_t mode = 0666);
    ~TemporaryFile();
    TemporaryFile(const TemporaryFile &) = delete;
    TemporaryFile &operator=(const TemporaryFile &) = delete;

    bool isOpen() const { return m_fd >= 0; }
    QString path() const;

    // Each answers false (readAt -1, status nothing) with errno set when it fails.
    bool writeAt(const char *data, int64_t size, int64_t offset);
    int64_t readAt(char *data, int64_t size, int64_t offset);
    bool truncate();
    bool setMode(mode_t mode);
    bool sync();
    std::optional<FileStatus> status() const;
    // Renames it over nativeTarget and takes the mark off; it stays open.
    bool putInPlace(const QByteArray &nativeTarget);
    // Closes it, checked; a temporary not in place is removed first.
    bool close();

private:
    int m_fd = -1;
    QByteArray m_native; // empty once in place
};

} // namespace DV::Platform
