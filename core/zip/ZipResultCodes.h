#pragma once

#include "DVError.h"

#include <QString>

// Result codes of the zip wrapper and their texts. Adding and extracting have separate
// tables: the same code means different things for the two.
namespace ZipResultCodes {

// What was being done when libzip failed: decides which code an error maps to.
enum class Stage {
    OpenArchive,  // opening the archive
    ReadSource,   // reading a file to add, or an entry to extract
    WriteArchive, // writing the archive
    WriteOutput,  // creating or writing an extracted file
};

// Codes without a counterpart in the tables start here (libzip's own code added).
constexpr int UnmappedBase = 100;

QString zipText(int code);
QString unzipText(int code);

// The wrapper's code for a libzip error (ZIP_ER_*) met while adding or extracting.
int zipCodeFor(int libzipError, int systemError, Stage stage);
int unzipCodeFor(int libzipError, int systemError, Stage stage);

// The error of a failed add or extraction: number ErrBase + code, source "ZipSupport".
// detail, when given, follows the table text after CR LF.
DV::Error zipError(int code, const QString &detail = {});
DV::Error unzipError(int code, const QString &detail = {});

} // namespace ZipResultCodes
