/*
 * Turns libzip failures into the wrapper's own numbers and those numbers into DV::Error objects.
 * The path has two steps: zipCodeFor or unzipCodeFor picks a code from the libzip error, the errno
 * value and the stage, then zipError or unzipError looks up its text and lets makeError build the
 * error. Apart from 0, a code below UnmappedBase returned by a mapping has a text in the table of
 * the same side, so a mapping and its table have to change together. The functions keep no state
 * between calls.
 */
#include "ZipResultCodes.h"

#include <zip.h>

#include <cerrno>

namespace ZipResultCodes {

namespace {

const QString SupportSource = QStringLiteral("ZipSupport");

DV::Error makeError(int code, const QString &text, const QString &detail)
{
    const QString description = detail.isEmpty() ? text : text + QStringLiteral("\r\n") + detail;
    // The sum is unsigned and wraps, so a negative code lands below the base: with a base of
    // 0x80040000, code -1 gives 0x8003FFFF.
    return DV::Error(DV::ErrBase + uint32_t(code), SupportSource, description);
}

} // namespace

QString zipText(int code)
{
    switch (code) {
    case -1: return QStringLiteral("Zip library msg [used by procname(), zipbare()] Your guess is as good as mine");
    case 2: return QStringLiteral("Unexpected end of zip file");
    case 3: return QStringLiteral("Zip file structure error");
    case 4: return QStringLiteral("Out of memory");
    case 5: return QStringLiteral("Internal logic error");
    case 6: return QStringLiteral("Entry too large to split");
    case 7: return QStringLiteral("Invalid comment format");
    case 8: return QStringLiteral("Zip test (-T) failed or out of memory");
    case 9: return QStringLiteral("User interrupt or termination");
    case 10: return QStringLiteral("Error using a temp file");
    case 11: return QStringLiteral("Read or seek error");
    case 12: return QStringLiteral("Nothing to do");
    case 13: return QStringLiteral("Missing or empty zip file");
    case 14: return QStringLiteral("Error writing to a file");
    case 15: return QStringLiteral("Couldn't open to write");
    case 16: return QStringLiteral("Bad command line");
    case 17: return QStringLiteral("Could Not Complete Operation");
    case 18: return QStringLiteral("Could not open a specified file to read");
    case 19: return QStringLiteral("Media error or hardware failure");
    case 20: return QStringLiteral("Invalid combination of control parameters");
    case 21: return QStringLiteral("Improper use of a Multi-Volume Zip file");
    // Codes raised by UnmappedBase end here too. The number is part of the text, so libzip's own
    // code can still be read from it: 107 is libzip error 7.
    default:
        return QStringLiteral("Unspecified error occurred during Zip operation - Err Code:") + QString::number(code);
    }
}

QString unzipText(int code)
{
    switch (code) {
    case 2: return QStringLiteral("Unexpected end of zip file");
    case 3: return QStringLiteral("Structure error in zip file");
    case 4:
    case 5: return QStringLiteral("Out of memory");
    case 9: return QStringLiteral("File not found error");
    case 11:
    case 12: return QStringLiteral("Nothing to do");
    case 25: return QStringLiteral("Index out of bounds");
    case 28: return QStringLiteral("Error creating output file");
    case 29: return QStringLiteral("Error opening output file");
    case 39: return QStringLiteral("Bad Crc");
    case 41: return QStringLiteral("File skipped, encrypted");
    case 42: return QStringLiteral("Unknown compression method");
    case 46: return QStringLiteral("Can't unzip a volume item");
    case 47: return QStringLiteral("Bad command structure");
    case 48: return QStringLiteral("User cancelled this operation");
    case 49: return QStringLiteral("User skipped this operation");
    case 50: return QStringLiteral("Disk full");
    default:
        return QStringLiteral("Unspecified error occurred during Unzip operation - Err Code:") + QString::number(code);
    }
}

int zipCodeFor(int libzipError, int systemError, Stage stage)
{
    switch (libzipError) {
    // 0 means no error and has no text of its own, so test for it before calling zipError.
    case ZIP_ER_OK: return 0;
    case ZIP_ER_EOF: return 2;
    case ZIP_ER_NOZIP:
    case ZIP_ER_INCONS: return 3;
    case ZIP_ER_MEMORY: return 4;
    case ZIP_ER_INTERNAL: return 5;
    case ZIP_ER_CANCELLED: return 9;
    case ZIP_ER_TMPOPEN: return 10;
    case ZIP_ER_SEEK:
    case ZIP_ER_TELL: return 11;
    // Only a failed read of a file being added can be blamed on that file (18); at other stages it
    // is a general read error (11).
    case ZIP_ER_READ: return stage == Stage::ReadSource ? 18 : 11;
    case ZIP_ER_WRITE:
    case ZIP_ER_CLOSE:
    // systemError has to be the errno of this very failure: a full disk or an I/O error gives 19,
    // anything else the plain write error 14.
    case ZIP_ER_RENAME: return systemError == ENOSPC || systemError == EIO ? 19 : 14;
    case ZIP_ER_NOENT:
    case ZIP_ER_OPEN: return stage == Stage::ReadSource ? 18 : 15;
    case ZIP_ER_INVAL: return 20;
    case ZIP_ER_MULTIDISK: return 21;
    default: return UnmappedBase + libzipError;
    }
}

int unzipCodeFor(int libzipError, int systemError, Stage stage)
{
    switch (libzipError) {
    case ZIP_ER_OK: return 0;
    case ZIP_ER_EOF: return 2;
    case ZIP_ER_NOZIP:
    case ZIP_ER_INCONS:
    case ZIP_ER_ZLIB:
    case ZIP_ER_COMPRESSED_DATA: return 3;
    case ZIP_ER_MEMORY: return 4;
    // Applies at every stage, unlike in zipCodeFor, where the stage decides between 18 and 15.
    case ZIP_ER_NOENT: return 9;
    case ZIP_ER_CRC: return 39;
    case ZIP_ER_ENCRNOTSUPP:
    case ZIP_ER_NOPASSWD:
    case ZIP_ER_WRONGPASSWD: return 41;
    case ZIP_ER_COMPNOTSUPP: return 42;
    case ZIP_ER_MULTIDISK: return 46;
    case ZIP_ER_INVAL: return 47;
    case ZIP_ER_CANCELLED: return 48;
    case ZIP_ER_OPEN:
    case ZIP_ER_TMPOPEN:
    case ZIP_ER_WRITE:
    case ZIP_ER_RENAME:
        // The table's texts for these errors speak of the output file, so they fit only while one
        // is being written. At another stage the libzip code is passed on raised by 100.
        if (stage == Stage::WriteOutput)
            return systemError == ENOSPC ? 50 : 28;
        return UnmappedBase + libzipError;
    default: return UnmappedBase + libzipError;
    }
}

DV::Error zipError(int code, const QString &detail)
{
    return makeError(code, zipText(code), detail);
}

DV::Error unzipError(int code, const QString &detail)
{
    return makeError(code, unzipText(code), detail);
}

} // namespace ZipResultCodes
