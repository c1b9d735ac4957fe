#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

// Small text and file helpers of DVView.
namespace ViewGlobals {

// The last piece of the text split at the delimiter (a path's file name for "/").
QString GetLastToken(const QString &text, QChar delimiter);
// The legal notice of the about box.
QString CopyrightText();
// Major, minor and revision joined by ".".
QString AppVersionString();
int32_t RoundDownToEven(int32_t n);
// Creates every missing folder of an absolute path; throws DV::Error "Can not create
// destination folder." (source "CreatePath") on failure. A relative path creates nothing.
void CreatePath(const QString &path);
// False when the text holds a character no path may hold here: "*", "?", "<", ">", "|", NUL.
bool IsValidPathText(const QString &text);
// The user's temporary folder, "/" and the name.
QString TempFilePath(const QString &name);
// The two arguments that DVDiff takes: "/1:" + left and "/2:" + right.
QStringList CompareCmdLine(const QString &leftFile, const QString &rightFile);
bool IsIniFileName(const QString &name);
// Kilobytes rounded up (a remainder of more than one byte counts), grouped, then "KB".
QString FormatSizeKB(int64_t size);
// The folder below root that a record's relative path ("../sub") names; root for "".
QString TargetFolderFor(const QString &relativePath, const QString &root);
// a, "/" unless a ends with one, then b.
QString JoinPath(const QString &a, const QString &b);
// Copies over a read-only destination; clearAfter also leaves the copy writable.
void CopyOverReadOnly(const QString &source, const QString &destination, bool clearAfter);
// True when the file existed and was read-only, which it no longer is.
bool ClearReadOnly(const QString &path);

} // namespace ViewGlobals
