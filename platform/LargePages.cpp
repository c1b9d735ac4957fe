#include "LargePages.h"

#include <sys/mman.h>

namespace DV::Platform {

namespace {

constexpr uintptr_t LargePageBytes = uintptr_t(2) << 20;

} // namespace

void LargePages::prefer(char *buffer, int64_t size)
{
#ifdef MADV_HUGEPAGE
    const auto start = reinterpret_cast<uintptr_t>(buffer);
    const uintptr_t first = (start + LargePageBytes - 1) & ~(LargePageBytes - 1);
    const uintptr_t end = (start + uintptr_t(size)) & ~(LargePageBytes - 1);
    if (size > 0 && end > first)
        ::madvise(reinterpret_cast<void *>(first), end - first, MADV_HUGEPAGE);   // advice only: a refusal changes nothing
#else
    (void)buffer;
    (void)size;
#endif
}

} // namespace DV::Platform
