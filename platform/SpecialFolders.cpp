/*
 * Two of the folders are fixed paths; the temporary one is created or checked again on each call.
 */
#include "SpecialFolders.h"

#include "TempFolders.h"

namespace DV::Platform {

QString SpecialFolders::windowsFolder()
{
    return QStringLiteral("/etc");
}

QString SpecialFolders::systemFolder()
{
    return QStringLiteral("/usr/lib");
}

QString SpecialFolders::tempFolder()
{
    return TempFolders::userTempFolder();
}

} // namespace DV::Platform
