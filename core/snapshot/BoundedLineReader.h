#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

// Reads a text file line by line without ever holding more than one bounded line: a line
// longer than the limit is reported instead of being read. Accepts CR LF and LF line ends
// and skips a UTF-8 byte-order mark.
class BoundedLineReader {
public:
    enum class Status { Line, End, TooLong, ReadError };

    explicit BoundedLineReader(qsizetype maxLineLength);
    ~BoundedLineReader();
    BoundedLineReader(const BoundedLineReader &) = delete;
    BoundedLineReader &operator=(const BoundedLineReader &) = delete;

    bool open(const QString &path);
    // The next line without its line end; the view stays valid until the next call.
    Status next(QByteArrayView &line);
    // 1-based number of the line last returned.
    qsizetype lineNumber() const { return m_lineNumber; }

private:
    bool fill();

    int m_fd = -1;
    qsizetype m_maxLineLength;
    qsizetype m_capacity;
    std::unique_ptr<char[]> m_buffer; // not cleared: only filled bytes are read
    qsizetype m_begin = 0;
    qsizetype m_end = 0;
    qsizetype m_scanned = 0;
    bool m_atEnd = false;
    bool m_first = true;
    qsizetype m_lineNumber = 0;
};
