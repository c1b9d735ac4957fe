/*
 * Turns errno values into numbered errors, and tells from a finished error alone whether lack of
 * space caused it.
 */
#include "FileError.h"

#include "NativeName.h"

#include <cerrno>
#include <cstring>

namespace DV::Platform {

Error FileError::fromErrno(int error, const QString &path)
{
    switch (error) {
    case ENOENT:
        return make(53, QStringLiteral("File not found"), path);
    case ENOTDIR:
        return make(76, QStringLiteral("Path not found"), path);
    case EACCES:
    case EPERM:
    case EROFS:
        return make(70, QStringLiteral("Permission denied"), path);
    case EEXIST:
        return make(58, QStringLiteral("File already exists"), path);
    default:
        return make(75, QStringLiteral("Path/File access error: %1").arg(QString::fromLocal8Bit(std::strerror(error))),
                    path);
    }
}

// The errno is gone by now, so the error for each cause is built again and compared. Both causes
// end as number 75, where only the strerror text tells them from other failures. The text must
// match whole or be followed by CR LF, after which make puts the path.
bool FileError::isOutOfSpace(const Error &error)
{
    for (const int cause : {ENOSPC, EDQUOT}) {
        const Error own = fromErrno(cause, QString());
        if (error.number() == own.number() && error.source() == own.source()
            && (error.description() == own.description()
                || error.description().startsWith(own.description() + QStringLiteral("\r\n"))))
            return true;
    }
    return false;
}

Error FileError::make(uint32_t number, const QString &text, const QString &path)
{
    return Error(number, QStringLiteral("FileSystem"), path.isEmpty() ? text : text + QStringLiteral("\r\n") + NativeName::escaped(path));
}

} // namespace DV::Platform
