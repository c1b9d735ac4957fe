/*
 * Splits a file into lines through one fixed buffer, so memory use does not grow with the file.
 * next() returns lines already in the buffer and calls fill() when no complete line is left.
 * Unread bytes lie between m_begin and m_end, and those before m_scanned are known to hold no
 * newline. A returned line points into the buffer and is valid only until the following next().
 */
#include "BoundedLineReader.h"

#include "FileSystem.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr qsizetype ChunkSize = 1 << 16;

} // namespace

// Room for a longest line with its CRLF plus one chunk. next() calls fill() with at most
// maxLineLength + 1 bytes pending, so read() is never asked for zero bytes, which would look like
// the end of the file.
BoundedLineReader::BoundedLineReader(qsizetype maxLineLength)
    : m_maxLineLength(maxLineLength), m_capacity(maxLineLength + ChunkSize + 2),
      m_buffer(new char[size_t(m_capacity)])
{
}

BoundedLineReader::~BoundedLineReader()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool BoundedLineReader::open(const QString &path)
{
    m_fd = DV::Platform::FileSystem::openForReading(path);
    return m_fd >= 0;
}

bool BoundedLineReader::fill()
{
    // Moves the pending bytes to the front to make room, which overwrites lines returned earlier.
    if (m_begin > 0) {
        std::memmove(m_buffer.get(), m_buffer.get() + m_begin, size_t(m_end - m_begin));
        m_end -= m_begin;
        m_scanned -= m_begin;
        m_begin = 0;
    }
    for (;;) {
        const ssize_t got = ::read(m_fd, m_buffer.get() + m_end, size_t(m_capacity - m_end));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got == 0)
            m_atEnd = true;
        m_end += got;
        return true;
    }
}

BoundedLineReader::Status BoundedLineReader::next(QByteArrayView &line)
{
    if (m_fd < 0)
        return Status::ReadError;
    for (;;) {
        const char *start = m_buffer.get() + m_begin;
        const void *newline = m_scanned < m_end
            ? std::memchr(m_buffer.get() + m_scanned, '\n', size_t(m_end - m_scanned))
            : nullptr;
        qsizetype lineEnd = -1;
        qsizetype nextBegin = 0;
        if (newline) {
            lineEnd = static_cast<const char *>(newline) - m_buffer.get();
            nextBegin = lineEnd + 1;
        } else if (m_atEnd && m_end > m_begin) {
            lineEnd = m_end;
            nextBegin = m_end;
        }
        if (lineEnd >= 0) {
            qsizetype length = lineEnd - m_begin;
            if (length > 0 && start[length - 1] == '\r')
                --length;
            // Returns without moving m_begin, so further calls report the same line again. The
            // limit includes a byte order mark.
            if (length > m_maxLineLength)
                return Status::TooLong;
            if (m_first && length >= 3 && std::memcmp(start, "\xEF\xBB\xBF", 3) == 0) {
                start += 3;
                length -= 3;
            }
            m_first = false;
            line = QByteArrayView(start, length);
            m_begin = m_scanned = nextBegin;
            ++m_lineNumber;
            return Status::Line;
        }
        if (m_atEnd)
            return Status::End;
        m_scanned = m_end;
        // The extra byte allows for a '\r' whose '\n' is not read yet: with a limit of 10, 11
        // pending bytes may still fit, 12 cannot.
        if (m_end - m_begin > m_maxLineLength + 1)
            return Status::TooLong;
        if (!fill())
            return Status::ReadError;
    }
}
