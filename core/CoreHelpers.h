#pragma once

#include "FileSystem.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <cstdint>

// The free functions DVCore's classes share: path joining and rebasing in the "../a/b"
// notation, key pieces, display texts, attribute and time tests, version texts, the
// snapshot and zip name rules, read-only handling, text files and special folders.
namespace CoreHelpers {

// The version text of a file whose version information could not be read.
inline const QString VersionErrorMarker = QStringLiteral("VerErr");

QString ChangeExtension(const QString &path, const QString &extension);
QString ZipNameFor(const QString &snapshotPath);
bool ContainsNoCase(QStringView list, QStringView piece);
// QString::toLower, without its cost for ASCII text.
QString LowerCase(const QString &text);
// Throws DV::Error when an element is not a number or b has fewer elements than a.
bool VersionIsGreater(const QStringList &a, const QStringList &b);
bool IsLaterByMoreThan4s(const QDateTime &t1, const QDateTime &t2);
bool SameTimeWithin4s(const QDateTime &t1, const QDateTime &t2);
bool SameTimeWithin4s(int64_t seconds1, int64_t seconds2);
// Seconds from one modification time to another. A time read from a wall-clock text of the
// repeated hour (when the clocks go back) stands for either moment of that text: when either
// time is such, the nearer reading counts.
int64_t ModifiedSecondsBetween(int64_t from, int64_t to, bool eitherAmbiguous);
QString FormatSizeKB(int64_t size);
QString FormatAttribLetters(int32_t bits);
// Upper-cases the caller's attribute set in place.
bool AttribPassesFilter(int32_t bits, QString &attribSet);
QString FormatModDate(const QDateTime &time);
QString RelativeFromRoot(const QString &folder, const QString &root);
QString JoinDirAndName(const QString &folder, const QString &name);
QString RebaseWithoutDrive(const QString &baseFolder, const QString &fullPath);
QString ResolveRelative(const QString &root, const QString &relativeName);
QString TargetFolderFor(const QString &relativePath, const QString &root);
QString JoinPath(const QString &a, const QString &b);
// False when the progress stopped the copy (the target is then as it was).
bool CopyOverReadOnly(const QString &source, const QString &destination, bool clearAfter,
                      const DV::Platform::FileSystem::CopyProgress &progress = {});
bool ClearReadOnly(const QString &path);
// An empty value becomes a one-element list; otherwise the value is appended.
void AppendToArray(QVariant &lines, const QString &value);
// The Windows folder, the system folder and the temporary folder ("%WIN%", "%SYS%", "%TMP%").
QStringList GetSpecialFolders();
// Creates or empties the file and writes each line ended by CR LF.
void WriteTxtFile(const QString &path, const QVariant &lines);
bool IsSnapshotFile(const QString &path);
bool IsFtpPath(const QString &path);
QString GetFileVersion(const QString &path);

// The matching key of a record: key path, "/" and key name, or a blank and the key name.
QString MakeKey(const QString &keyPath, const QString &keyName);
// The text after the last point of a name; empty without a point.
QStringView ExtensionOf(QStringView name);
// The number of folder names in a relative path ("../a/b" has 2, the empty text 0).
int FolderDepth(QStringView relativePath);

} // namespace CoreHelpers
