/*
 * Chooses 32-bit or 64-bit offsets once, by the largest expected, and starts without the default
 * initial 0.
 */
#include "LineOffsets.h"

#include <limits>

namespace DV::Diff {

LineOffsets::LineOffsets(size_t count, int64_t largest)
    : m_wide(largest > int64_t(std::numeric_limits<uint32_t>::max())), m_narrowOffsets()
{
    if (m_wide)
        m_wideOffsets.reserve(count);
    else
        m_narrowOffsets.reserve(count);
}

} // namespace DV::Diff
