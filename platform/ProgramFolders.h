#pragma once

#include <QString>

namespace DV::Platform {

// The folders a program finds its component libraries and data files in. In the build
// tree both are the program's own folder; an installed program finds them at fixed paths
// relative to its folder (lib/dorvanel and share/dorvanel of its prefix), so an installed
// tree works from any prefix.
class ProgramFolders {
public:
    // The folder of the running program (symbolic links resolved).
    static QString programFolder();

    static QString privateLibraryFolder(const QString &programFolder);

    // The installed data folder when it exists, else the program folder itself.
    static QString dataFolder(const QString &programFolder);
    static QString dataFolder();
};

} // namespace DV::Platform
