/*
 * Gives libzip a source to write a new archive through, backed by a temporary file that this
 * object owns. libzip sends its commands to callback, which keeps separate positions for reading
 * and writing and gathers writes in a buffer. Once the archive is closed, its owner calls sync and
 * then putInPlace.
 */
#include "ZipOutputFile.h"

#include "NativeName.h"
#include "ZipResultCodes.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

// 1 MiB: the buffer is written out once it reaches this size.
constexpr qsizetype FlushSize = qsizetype(1) << 20;

} // namespace

using DV::Platform::NativeName;

ZipOutputFile::ZipOutputFile(const QString &zipName) : m_file(NativeName::encode(zipName))
{
    if (!m_file.isOpen())
        throw ZipResultCodes::zipError(15, zipName + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno)));
    // Set up only after the check above: when the constructor throws, the destructor does not run
    // and could not release it.
    zip_error_init(&m_error);
}

ZipOutputFile::~ZipOutputFile()
{
    zip_error_fini(&m_error);
}

zip_source_t *ZipOutputFile::source(zip_error_t *error)
{
    return zip_source_function_create(&ZipOutputFile::callback, this, error);
}

bool ZipOutputFile::sync()
{
    return flush() && m_file.sync();
}

bool ZipOutputFile::putInPlace(const QString &zipName)
{
    return m_file.putInPlace(NativeName::encode(zipName));
}

zip_int64_t ZipOutputFile::fail(int libzipError)
{
    // Records errno as well, so nothing that may change it should come between the failure and
    // this call.
    zip_error_set(&m_error, libzipError, errno);
    return -1;
}

zip_int64_t ZipOutputFile::write(const void *data, zip_uint64_t length)
{
    // The place of the write inside the buffer. With 100 bytes buffered from 0 and the position
    // moved back to 14, four bytes replace 14 to 17 and m_end stays 100. A position before the
    // buffer or beyond its end cannot be joined to it, so the buffer is flushed and restarted
    // there.
    qsizetype at = qsizetype(m_writeAt - m_bufferAt);
    if (m_writeAt < m_bufferAt || at > m_buffer.size()) {
        if (!flush())
            return fail(ZIP_ER_WRITE);
        m_bufferAt = m_writeAt;
        at = 0;
    }
    const qsizetype end = at + qsizetype(length);
    if (end > m_buffer.size())
        m_buffer.resize(end);
    std::memcpy(m_buffer.data() + at, data, size_t(length));
    m_writeAt += int64_t(length);
    m_end = std::max(m_end, m_writeAt);
    if (m_buffer.size() >= FlushSize && !flush())
        return fail(ZIP_ER_WRITE);
    return zip_int64_t(length);
}

bool ZipOutputFile::flush()
{
    // On failure the buffer and its position stay as they were; on success the next stretch begins
    // right after this one.
    if (!m_file.writeAt(m_buffer.constData(), m_buffer.size(), m_bufferAt))
        return false;
    m_bufferAt += m_buffer.size();
    m_buffer.clear();
    return true;
}

// Shared by the reading and writing positions; offset changes only when the new position is valid.
zip_int64_t ZipOutputFile::seek(void *args, zip_uint64_t length, int64_t &offset, int64_t size)
{
    const zip_int64_t to = zip_source_seek_compute_offset(zip_uint64_t(offset), zip_uint64_t(size), args, length, &m_error);
    if (to < 0)
        return -1;
    offset = to;
    return 0;
}

// A new archive: the file is empty until the zip library writes it whole.
zip_int64_t ZipOutputFile::callback(void *self, void *data, zip_uint64_t length, zip_source_cmd_t command)
{
    ZipOutputFile &out = *static_cast<ZipOutputFile *>(self);
    switch (command) {
    case ZIP_SOURCE_SUPPORTS:
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                              ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, ZIP_SOURCE_SEEK, ZIP_SOURCE_TELL,
                                              ZIP_SOURCE_BEGIN_WRITE, ZIP_SOURCE_COMMIT_WRITE,
                                              ZIP_SOURCE_ROLLBACK_WRITE, ZIP_SOURCE_WRITE, ZIP_SOURCE_SEEK_WRITE,
                                              ZIP_SOURCE_TELL_WRITE, ZIP_SOURCE_REMOVE, ZIP_SOURCE_SUPPORTS, -1);
    case ZIP_SOURCE_STAT:
        // No archive yet: the zip library starts a new one.
        errno = ENOENT;
        return out.fail(ZIP_ER_READ);
    case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&out.m_error, data, length);
    case ZIP_SOURCE_OPEN:
        out.m_readAt = 0;
        return 0;
    case ZIP_SOURCE_READ: {
        // Bytes still in the buffer are not yet in the file, so they are written out before
        // reading.
        if (!out.flush())
            return out.fail(ZIP_ER_WRITE);
        const int64_t got = out.m_file.readAt(static_cast<char *>(data), int64_t(length), out.m_readAt);
        if (got < 0)
            return out.fail(ZIP_ER_READ);
        out.m_readAt += got;
        return got;
    }
    case ZIP_SOURCE_SEEK:
        return out.seek(data, length, out.m_readAt, out.m_end);
    case ZIP_SOURCE_TELL:
        return out.m_readAt;
    // All three go back to an empty file: positions, buffer and file are reset together, or later
    // writes would land at old offsets.
    case ZIP_SOURCE_BEGIN_WRITE:
    case ZIP_SOURCE_ROLLBACK_WRITE:
    case ZIP_SOURCE_REMOVE:
        out.m_writeAt = out.m_end = out.m_bufferAt = 0;
        out.m_buffer.clear();
        return out.m_file.truncate() ? 0 : out.fail(ZIP_ER_WRITE);
    case ZIP_SOURCE_WRITE:
        return out.write(data, length);
    case ZIP_SOURCE_SEEK_WRITE:
        return out.seek(data, length, out.m_writeAt, out.m_end);
    case ZIP_SOURCE_TELL_WRITE:
        return out.m_writeAt;
    case ZIP_SOURCE_COMMIT_WRITE:
        return out.flush() ? 0 : out.fail(ZIP_ER_WRITE);
    // Nothing is released here, because the file belongs to this object and is still needed for
    // sync and putInPlace after libzip has finished.
    case ZIP_SOURCE_CLOSE:
    case ZIP_SOURCE_FREE:
        return 0;
    default:
        // Cleared so that fail does not record a leftover system error with the unsupported
        // command.
        errno = 0;
        return out.fail(ZIP_ER_OPNOTSUPP);
    }
}
