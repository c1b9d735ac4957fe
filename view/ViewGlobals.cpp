#include "ViewGlobals.h"

#include "DVError.h"
#include "FileSystem.h"
#include "TempFolders.h"

#include <QLocale>

namespace ViewGlobals {

QString GetLastToken(const QString &text, QChar delimiter)
{
    return text.section(delimiter, -1);
}

QString CopyrightText()
{
    return QStringLiteral("Copyright \u00A9 The Dorvanel developers. All rights reserved.");
}

QString AppVersionString()
{
    return QStringLiteral("2.0.167");
}

int32_t RoundDownToEven(int32_t n)
{
    return n % 2 ? n - 1 : n;
}

void CreatePath(const QString &path)
{
    if (!path.startsWith(u'/'))
        return;
    const QStringList pieces = path.split(u'/', Qt::SkipEmptyParts);
    QString joined;
    try {
        for (const QString &piece : pieces) {
            joined += u'/' + piece;
            if (!DV::Platform::FileSystem::folderExists(joined))
                DV::Platform::FileSystem::createFolder(joined);
        }
    } catch (const DV::Error &) {
        throw DV::Error(DV::ErrBase, QStringLiteral("CreatePath"), QStringLiteral("Can not create destination folder."));
    }
}

bool IsValidPathText(const QString &text)
{
    for (QChar c : text)
        if (c == u'*' || c == u'?' || c == u'<' || c == u'>' || c == u'|' || c == QChar(0))
            return false;
    return true;
}

QString TempFilePath(const QString &name)
{
    QString folder = DV::Platform::TempFolders::userTempFolder();
    if (!folder.endsWith(u'/'))
        folder += u'/';
    return folder + name;
}

QStringList CompareCmdLine(const QString &leftFile, const QString &rightFile)
{
    return {QStringLiteral("/1:") + leftFile, QStringLiteral("/2:") + rightFile};
}

bool IsIniFileName(const QString &name)
{
    return name.endsWith(QLatin1String(".ini"), Qt::CaseInsensitive);
}

QString FormatSizeKB(int64_t size)
{
    int64_t kilobytes = size / 1024;
    if (size % 1024 > 1)
        ++kilobytes;
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(qlonglong(kilobytes)) + QStringLiteral("KB");
}

QString TargetFolderFor(const QString &relativePath, const QString &root)
{
    if (relativePath.isEmpty())
        return root;
    QString below = relativePath;
    const qsizetype marker = below.indexOf(QLatin1String("../"));
    if (marker >= 0)
        below.remove(marker, 3);
    return JoinPath(root, below);
}

QString JoinPath(const QString &a, const QString &b)
{
    return a.endsWith(u'/') ? a + b : a + u'/' + b;
}

void CopyOverReadOnly(const QString &source, const QString &destination, bool clearAfter)
{
    ClearReadOnly(destination);
    DV::Platform::FileSystem::copyFile(source, destination, true);
    if (clearAfter)
        ClearReadOnly(destination);
}

bool ClearReadOnly(const QString &path)
{
    using DV::Platform::FileSystem;
    if (!FileSystem::fileExists(path))
        return false;
    const int32_t bits = FileSystem::fileAttributes(path);
    if (!(bits & DV::Platform::AttrReadOnly))
        return false;
    FileSystem::setFileAttributes(path, bits & ~DV::Platform::AttrReadOnly);
    return true;
}

} // namespace ViewGlobals
