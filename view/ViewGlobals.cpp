/*
 * Builds small text, path and fixed-string results for the view code. The functions share no state
 * and can be called in any order; CreatePath is the one that changes the disk.
 */
#include "ViewGlobals.h"

#include "DVError.h"
#include "DVVersion.h"
#include "FileSystem.h"
#include "TempFolders.h"


namespace ViewGlobals {

QString GetLastToken(const QString &text, QChar delimiter)
{
    // A text without the delimiter comes back whole, and one that ends with it gives an empty
    // string: "/a/b/" yields "".
    return text.section(delimiter, -1);
}

QString CopyrightText()
{
    return QStringLiteral("Copyright \u00A9 The Dorvanel developers. All rights reserved.");
}

QString AppVersionString()
{
    return QStringLiteral(DV_VERSION);
}

int32_t RoundDownToEven(int32_t n)
{
    // An odd negative number also goes down, since its remainder is -1: 7 gives 6 and -3 gives -4.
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
            // The path grows from the root, so a parent exists before its child: "/a//b" tries
            // "/a", then "/a/b".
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

} // namespace ViewGlobals
