#include "LargeBuffer.h"

#include <cstdint>

#include <sys/mman.h>

namespace DV::Platform {

QByteArray LargeBuffer::uninitialized(qsizetype size)
{
    constexpr uintptr_t LargePage = uintptr_t(2) << 20;
    QByteArray buffer(size, Qt::Uninitialized);
    // Only the large pages wholly inside the buffer can be asked for; a refusal costs nothing.
    const auto begin = reinterpret_cast<uintptr_t>(buffer.data());
    const uintptr_t first = (begin + LargePage - 1) & ~(LargePage - 1);
    const uintptr_t last = (begin + uintptr_t(size)) & ~(LargePage - 1);
    if (last > first)
        madvise(reinterpret_cast<void *>(first), last - first, MADV_HUGEPAGE);
    return buffer;
}

} // namespace DV::Platform
