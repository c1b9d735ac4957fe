#pragma once

#include "TemporaryFile.h"

#include <QByteArray>
#include <QString>

#include <zip.h>

#include <cstdint>

// Where a new archive is written before it takes its name: one of the system's temporary
// files beside the archive, locked while this lives, so that no scan lists it and a sweep
// knows it for what it is when a kill leaves it. The zip library writes into it through a
// source of this object's instead of a temporary file of its own.
class ZipOutputFile {
public:
    // Throws the archive's "Couldn't open to write" when no temporary can be made.
    explicit ZipOutputFile(const QString &zipName);
    // Removes the temporary unless it was put in place.
    ~ZipOutputFile();
    ZipOutputFile(const ZipOutputFile &) = delete;
    ZipOutputFile &operator=(const ZipOutputFile &) = delete;

    // A source to open the new archive on; it writes here, so this must outlive the archive.
    zip_source_t *source(zip_error_t *error);
    QString path() const { return m_file.path(); }
    // Puts what was written on the disk; false with errno set when that fails.
    bool sync();
    // Gives the temporary the archive's name; false with errno set when that fails.
    bool putInPlace(const QString &zipName);

private:
    static zip_int64_t callback(void *self, void *data, zip_uint64_t length, zip_source_cmd_t command);
    zip_int64_t fail(int libzipError);
    zip_int64_t write(const void *data, zip_uint64_t length);
    bool flush();
    zip_int64_t seek(void *args, zip_uint64_t length, int64_t &offset, int64_t size);

    DV::Platform::TemporaryFile m_file;
    zip_error_t m_error;
    int64_t m_readAt = 0;
    int64_t m_writeAt = 0;
    int64_t m_end = 0;
    // The zip library writes a header in many small pieces, and again after the entry's
    // data: writes gather here, over a stretch of the file that starts at m_bufferAt.
    QByteArray m_buffer;
    int64_t m_bufferAt = 0;
};
