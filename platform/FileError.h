#pragma once

#include "DVError.h"

#include <QString>

namespace DV::Platform {

// The file-system errors: number and text for errno (53 file not found, 58 file already
// exists, 70 permission denied, 75 path/file access error, 76 path not found), with the path
// on the line after CR LF so that every message names its file.
class FileError {
public:
    static Error fromErrno(int error, const QString &path);
    static Error make(uint32_t number, const QString &text, const QString &path);
    // True for the error of a full file system or an exhausted quota.
    static bool isOutOfSpace(const Error &error);
};

} // namespace DV::Platform
