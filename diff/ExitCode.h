#pragma once

namespace DV::Diff {

// What dvdiff ends with.
enum ExitCode : int {
    ExitIdentical = 0,   // the files are identical (text or binary)
    ExitDifferent = 1,   // the files differ
    ExitError = 2,       // bad or empty command line, unreadable file, failed comparison
    ExitCanceled = 3,    // the user closed the progress window
};

} // namespace DV::Diff
