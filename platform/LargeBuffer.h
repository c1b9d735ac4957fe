#pragma once

#include <QByteArray>

namespace DV::Platform {

// Memory for a large buffer that is about to be filled whole, such as a file read at once.
class LargeBuffer {
public:
    // size bytes, uninitialised, which the system backs with large pages where it can: filling
    // them then costs one page fault for each large page instead of one for each small one.
    static QByteArray uninitialized(qsizetype size);
};

} // namespace DV::Platform
