#pragma once

#include <QString>

namespace DV::Platform {

// The user's private temporary folder and the scratch folder of this process inside it.
class TempFolders {
public:
    // $XDG_RUNTIME_DIR/dorvanel, else $TMPDIR (or /tmp) + /dorvanel-<uid>; created with mode
    // 0700. Throws DV::Error when it is a symbolic link, not a folder or owned by someone else.
    static QString userTempFolder();

    // A folder of this process inside the user's temporary folder, made on first use and
    // removed with everything in it when the process ends.
    static QString scratchFolder();
};

} // namespace DV::Platform
