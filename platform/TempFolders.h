#pragma once

#include <QString>

namespace DV::Platform {

// The user's private temporary folder and the scratch folders of this process.
class TempFolders {
public:
    // $XDG_RUNTIME_DIR/dorvanel, else $TMPDIR (or /tmp) + /dorvanel-<uid>; created with mode
    // 0700. Throws DV::Error when it is a symbolic link, not a folder or owned by someone else.
    static QString userTempFolder();
    // $XDG_CACHE_HOME/dorvanel (default ~/.cache/dorvanel), disk-backed; the same rules.
    static QString userCacheFolder();

    // A folder of this process inside the user's temporary folder ("run-<pid>-<id>", the id
    // unique to the process across pid namespaces and boots), removed with everything in it
    // when the process ends. The process holds a lock on a file inside it; the first use
    // removes the scratch folders that no process holds, so it starts empty.
    static QString scratchFolder();
    // The same inside the user's cache folder, for bulk data such as extracted archives.
    static QString bulkScratchFolder();
};

} // namespace DV::Platform
