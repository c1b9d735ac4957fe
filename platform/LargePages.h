#pragma once

#include <cstdint>

namespace DV::Platform {

// Asks the system to back a large buffer that is about to be filled with large pages: far
// fewer page faults while filling it and fewer pages to free afterwards. Only the whole
// large pages inside the buffer are affected; a system without them ignores the request.
class LargePages {
public:
    static void prefer(char *buffer, int64_t size);
};

} // namespace DV::Platform
