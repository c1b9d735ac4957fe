#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <utility>
#include <vector>
#include <sys/types.h>

namespace DV::Test {

// Writes content to path, making the folders above it; the modification time is left as it comes.
void writeFile(const QString &path, const QByteArray &content);
// The same, then sets the modification (and access) time to modified, in seconds since 1970.
void writeFile(const QString &path, const QByteArray &content, int64_t modified);
void setModifiedTime(const QString &path, int64_t modified);
void setMode(const QString &path, mode_t mode);

// Removes the folder and everything in it by their bytes, also names that are not UTF-8,
// which QTemporaryDir cannot remove; a missing folder or a failure is passed over.
void removeTree(const QString &path);

// Names by their bytes, each with a content of its own: two that are not UTF-8 and differ in
// one byte, bytes that are no UTF-8 at all, the replacement characters such bytes would
// become, and a file in a folder whose name is not UTF-8.
const std::vector<std::pair<QByteArray, QByteArray>> &byteNamedFiles();

// A temporary file of the system's own beside path, holding "partial", as a copy or a save
// makes it; closed, as a killed run leaves it, unless heldFd is given to keep it open (held).
// Answers its path.
QString makeTemporaryBeside(const QString &path, int *heldFd = nullptr);

// The file's content; empty when it cannot be read.
QByteArray readFile(const QString &path);
// The permission bits; 0 when the file is missing.
mode_t modeOf(const QString &path);
// The names of the entries of a zip archive, in their order; empty when it cannot be opened.
QStringList zipEntries(const QString &zipPath);

} // namespace DV::Test
