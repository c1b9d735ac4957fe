#pragma once

#include <QString>

namespace DV::Platform {

// The folders behind "%WIN%", "%SYS%" and "%TMP%".
class SpecialFolders {
public:
    static QString windowsFolder();
    static QString systemFolder();
    // The user's private temporary folder (TempFolders::userTempFolder).
    static QString tempFolder();
};

} // namespace DV::Platform
