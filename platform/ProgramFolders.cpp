/*
 * Finds a program's library and data folders by joining build-time relative paths to the folder of
 * its resolved executable.
 */
#include "ProgramFolders.h"

#include <QDir>
#include <QFileInfo>

namespace DV::Platform {

QString ProgramFolders::programFolder()
{
    const QString program = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    // canonicalFilePath is empty when the link cannot be resolved, and the result is then empty
    // too.
    return program.isEmpty() ? QString() : QFileInfo(program).absolutePath();
}

QString ProgramFolders::privateLibraryFolder(const QString &programFolder)
{
    return QDir::cleanPath(programFolder + QStringLiteral("/" DV_LIBDIR_FROM_BINDIR));
}

QString ProgramFolders::dataFolder(const QString &programFolder)
{
    const QString installed = QDir::cleanPath(programFolder + QStringLiteral("/" DV_DATADIR_FROM_BINDIR));
    return QFileInfo(installed).isDir() ? installed : programFolder;
}

QString ProgramFolders::dataFolder()
{
    return dataFolder(programFolder());
}

} // namespace DV::Platform
