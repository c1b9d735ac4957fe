/*
 * Turns paths, keys, times and attribute bits into the texts and decisions that records such as
 * FInfo rely on. Folder texts go one way through RelativeFromRoot, which writes the "../a/b" form,
 * and back through ResolveRelative or TargetFolderFor, which put a root in front again. Paths are
 * split at "/" only. The functions keep no state between calls apart from one constant locale.
 */
#include "CoreHelpers.h"

#include <algorithm>

#include "DVError.h"
#include "FileSystem.h"
#include "PeVersionReader.h"
#include "SaveFile.h"
#include "SpecialFolders.h"

#include <QFile>
#include <QLocale>

using DV::Platform::FileSystem;

namespace CoreHelpers {

namespace {

const QLatin1Char slash('/');
const QLatin1String parentMarker("../");

// Fixed to US English so that digit grouping and AM/PM do not change with the user's locale; built
// once, at the first call.
const QLocale &englishLocale()
{
    static const QLocale locale(QLocale::English, QLocale::UnitedStates);
    return locale;
}

} // namespace

QString ChangeExtension(const QString &path, const QString &extension)
{
    // Only a point in the last part of the path starts an extension.
    const qsizetype point = path.lastIndexOf(QLatin1Char('.'));
    // The point in "/data.d/list" belongs to a folder, so "zip" gives "/data.d/list.zip", while
    // "/data/list.snp" becomes "/data/list.zip". Without a slash the second search gives -1, and a
    // point found anywhere counts.
    if (point < 0 || point < path.lastIndexOf(slash))
        return path + QLatin1Char('.') + extension;
    return path.left(point + 1) + extension;
}

QString ZipNameFor(const QString &snapshotPath)
{
    return ChangeExtension(snapshotPath, QStringLiteral("zip"));
}

namespace {

bool isAscii(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
}

char16_t asciiLower(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c;
}

} // namespace

bool ContainsNoCase(QStringView list, QStringView piece)
{
    // A search for an empty text would succeed at the start of the list, so a name without an
    // extension would count as listed.
    if (piece.isEmpty())
        return false;
    // Extensions and their lists are ASCII nearly always: fold the letters here.
    if (!isAscii(list) || !isAscii(piece))
        return list.contains(piece, Qt::CaseInsensitive);
    const auto equalFolded = [](QChar a, QChar b) { return asciiLower(a.unicode()) == asciiLower(b.unicode()); };
    return std::search(list.begin(), list.end(), piece.begin(), piece.end(), equalFolded) != list.end();
}

QString LowerCase(const QString &text)
{
    if (!isAscii(text))
        return text.toLower();
    const auto upper = std::find_if(text.begin(), text.end(), [](QChar c) { return c >= u'A' && c <= u'Z'; });
    if (upper == text.end())
        return text; // shared, nothing to change
    // The copy shares its characters with text until data() detaches it, so the place of the first
    // capital is carried over as an offset.
    QString lower = text;
    for (QChar *c = lower.data() + (upper - text.begin()), *end = lower.data() + lower.size(); c != end; ++c)
        *c = QChar(asciiLower(c->unicode()));
    return lower;
}

// Compares part by part as numbers, and the first difference decides. A part missing in b throws
// only when it is reached: 1.3.0 against 1.2 is already true, 1.2.0 against 1.2 throws. Extra
// parts of b are not looked at, so 1.2 against 1.2.5 is false.
bool VersionIsGreater(const QStringList &a, const QStringList &b)
{
    const QString source = QStringLiteral("VersionIsGreater");
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (i >= b.size())
            throw DV::Error(9, source, QStringLiteral("Subscript out of range"));
        bool okA = false, okB = false;
        const qlonglong numberA = a[i].trimmed().toLongLong(&okA);
        const qlonglong numberB = b[i].trimmed().toLongLong(&okB);
        if (!okA || !okB)
            throw DV::Error(13, source, QStringLiteral("Type mismatch"));
        if (numberA != numberB)
            return numberA > numberB;
    }
    return false;
}

// The second time is the one tested for being later: 12:00:00 and 12:00:05 give true, 12:00:00 and
// 12:00:04 false. Qt's secsTo is 0 when either time is invalid, so such a pair is not later, and
// SameTimeWithin4s calls it the same.
bool IsLaterByMoreThan4s(const QDateTime &t1, const QDateTime &t2)
{
    return t1.secsTo(t2) > 4;
}

bool SameTimeWithin4s(const QDateTime &t1, const QDateTime &t2)
{
    return std::abs(t1.secsTo(t2)) <= 4;
}

bool SameTimeWithin4s(int64_t seconds1, int64_t seconds2)
{
    return std::abs(seconds2 - seconds1) <= 4;
}

int64_t ModifiedSecondsBetween(int64_t from, int64_t to, bool eitherAmbiguous)
{
    const int64_t moments = to - from;
    if (!eitherAmbiguous)
        return moments;
    // Adding the UTC offset in force at each moment gives clock-face seconds. For 1:30 before and
    // 1:30 after the clocks go back one hour, the moments differ by 3600 but the clock faces by 0,
    // and 0 is returned.
    const auto wallClock = [](int64_t seconds) { return seconds + FileSystem::toDateTime(seconds).offsetFromUtc(); };
    const int64_t wallClocks = wallClock(to) - wallClock(from);
    return std::abs(wallClocks) < std::abs(moments) ? wallClocks : moments;
}

QString FormatSizeKB(int64_t size)
{
    int64_t kilobytes = size / 1024;
    if (size % 1024 > 1)
        ++kilobytes;
    return englishLocale().toString(qlonglong(kilobytes)) + QStringLiteral("KB");
}

QString FormatAttribLetters(int32_t bits)
{
    QString letters;
    if (bits & DV::Platform::AttrArchive)
        letters += QLatin1Char('A');
    if (bits & DV::Platform::AttrReadOnly)
        letters += QLatin1Char('R');
    if (bits & DV::Platform::AttrHidden)
        letters += QLatin1Char('H');
    if (bits & DV::Platform::AttrSystem)
        letters += QLatin1Char('S');
    return letters;
}

// The set lists the letters let through. The archive bit is not tested, so a plain or archive-only
// file passes even an empty set; a file with several of the other bits needs the letter of each.
bool AttribPassesFilter(int32_t bits, QString &attribSet)
{
    attribSet = attribSet.toUpper();
    if ((bits & DV::Platform::AttrSystem) && !attribSet.contains(QLatin1Char('S')))
        return false;
    if ((bits & DV::Platform::AttrHidden) && !attribSet.contains(QLatin1Char('H')))
        return false;
    if ((bits & DV::Platform::AttrReadOnly) && !attribSet.contains(QLatin1Char('R')))
        return false;
    return true;
}

QString FormatModDate(const QDateTime &time)
{
    if (!time.isValid())
        return QString();
    return englishLocale().toString(time, QStringLiteral("M/d/yy h:mm AP"));
}

QString RelativeFromRoot(const QString &folder, const QString &root)
{
    // Only the leading root is removed, so a folder name that repeats the root stays.
    const QStringView rest = !root.isEmpty() && folder.startsWith(root) ? QStringView(folder).mid(root.size())
                                                                         : QStringView(folder);
    if (rest.isEmpty())
        return QString();
    // A root with or without a closing slash leads to the same text: "/data/a" gives "../a" for
    // "/data" and for "/data/".
    if (rest.startsWith(slash))
        return QStringLiteral("..") + rest.toString();
    return parentMarker + rest.toString();
}

QString JoinDirAndName(const QString &folder, const QString &name)
{
    if (folder.isEmpty())
        return name;
    if (folder.endsWith(slash))
        return folder + name;
    return folder + slash + name;
}

QString RebaseWithoutDrive(const QString &baseFolder, const QString &fullPath)
{
    const QString rest = fullPath.startsWith(slash) ? fullPath.mid(1) : fullPath;
    if (baseFolder.isEmpty())
        return rest;
    return baseFolder + slash + rest;
}

QString ResolveRelative(const QString &root, const QString &relativeName)
{
    const QString stripped = relativeName.startsWith(parentMarker) ? relativeName.mid(parentMarker.size())
                                                                   : relativeName;
    if (root.isEmpty())
        return stripped;
    return JoinDirAndName(root, stripped);
}

// Takes the first "../" out and hangs the rest below the root: "../a/b" under "/t" gives "/t/a/b".
// An empty path means the root folder itself.
QString TargetFolderFor(const QString &relativePath, const QString &root)
{
    if (relativePath.isEmpty())
        return root;
    QString below = relativePath;
    const qsizetype marker = below.indexOf(parentMarker);
    if (marker >= 0)
        below.remove(marker, parentMarker.size());
    if (root.endsWith(slash))
        return root + below;
    return root + slash + below;
}

QString JoinPath(const QString &a, const QString &b)
{
    if (a.endsWith(slash))
        return a + b;
    return a + slash + b;
}

bool CopyOverReadOnly(const QString &source, const QString &destination, bool clearAfter,
                      const FileSystem::CopyProgress &progress)
{
    ClearReadOnly(destination);
    if (!FileSystem::copyFile(source, destination, true, progress))
        return false;
    if (clearAfter)
        ClearReadOnly(destination);
    return true;
}

// True means the flag was found set and its removal was asked for; false covers missing files,
// links and files without the flag.
bool ClearReadOnly(const QString &path)
{
    // A link's target is not ours to change.
    if (!FileSystem::fileExists(path) || FileSystem::isSymbolicLink(path))
        return false;
    const int32_t bits = FileSystem::fileAttributes(path);
    if (!(bits & DV::Platform::AttrReadOnly))
        return false;
    FileSystem::setFileAttributes(path, bits & ~DV::Platform::AttrReadOnly);
    return true;
}

void AppendToArray(QVariant &lines, const QString &value)
{
    QStringList list = lines.isValid() ? lines.toStringList() : QStringList();
    list.append(value);
    lines = list;
}

QStringList GetSpecialFolders()
{
    using DV::Platform::SpecialFolders;
    return {SpecialFolders::windowsFolder(), SpecialFolders::systemFolder(), SpecialFolders::tempFolder()};
}

void WriteTxtFile(const QString &path, const QVariant &lines)
{
    try {
        DV::Platform::SaveFile file(path);
        for (const QString &line : lines.toStringList()) {
            file.write(line.toUtf8());
            file.write("\r\n");
        }
        file.commit();
    } catch (const DV::Error &) {
        throw DV::Error(DV::ErrBase, QStringLiteral("WriteTxtFile"), QStringLiteral("Cannot create text file."));
    }
}

bool IsSnapshotFile(const QString &path)
{
    return path.endsWith(QLatin1String(".snp"), Qt::CaseInsensitive);
}

bool IsFtpPath(const QString &path)
{
    return path.startsWith(QLatin1String("ftp://"), Qt::CaseInsensitive);
}

QString GetFileVersion(const QString &path)
{
    return DV::Platform::PeVersionReader::fileVersion(path);
}

// The pieces "../a" and "b.txt" give "../a/b.txt"; without a path the key is " b.txt". FInfo
// compares and hashes the pieces through KeyHash without building this text, so the separator rule
// must be the same there.
QString MakeKey(const QString &keyPath, const QString &keyName)
{
    // One allocation: a key is made for every record scanned.
    QString key(keyPath.size() + 1 + keyName.size(), Qt::Uninitialized);
    QChar *out = key.data();
    out = std::copy(keyPath.begin(), keyPath.end(), out);
    *out++ = keyPath.isEmpty() ? QLatin1Char(' ') : slash;
    std::copy(keyName.begin(), keyName.end(), out);
    return key;
}

// The result is a view into the caller's text and must not outlive it. "a.tar.gz" gives "gz", and
// ".profile" gives "profile".
QStringView ExtensionOf(QStringView name)
{
    const qsizetype point = name.lastIndexOf(QLatin1Char('.'));
    return point < 0 ? QStringView() : name.mid(point + 1);
}

int FolderDepth(QStringView relativePath)
{
    if (relativePath.isEmpty())
        return 0;
    return int(relativePath.count(slash));
}

} // namespace CoreHelpers
