#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace DV::Diff {

// Leaves the slots a vector grows by unset, for ones about to be written anyway.
template<typename T>
struct UnsetSlots : std::allocator<T> {
    template<typename U>
    struct rebind {
        using other = UnsetSlots<U>;
    };
    UnsetSlots() = default;
    template<typename U>
    UnsetSlots(const UnsetSlots<U> &) noexcept {}
    template<typename U>
    void construct(U *slot) noexcept { ::new (static_cast<void *>(slot)) U; }
    template<typename U, typename... Args>
    void construct(U *slot, Args &&...args) { ::new (static_cast<void *>(slot)) U(std::forward<Args>(args)...); }
};

// Ascending byte offsets into one file, 32 bits each while the file is below 4 GiB.
class LineOffsets {
public:
    LineOffsets() = default;
    // Empty, with room for count offsets, none of them above largest.
    LineOffsets(size_t count, int64_t largest);

    // count offsets, none above largest, written by write(out) through a pointer to
    // uint32_t or to int64_t, which finds the slots unset; resize then drops those left
    // unwritten.
    template<typename Write>
    static LineOffsets filled(size_t count, int64_t largest, Write &&write)
    {
        LineOffsets offsets(0, largest);
        if (offsets.m_wide) {
            offsets.m_wideOffsets.resize(count);
            write(offsets.m_wideOffsets.data());
        } else {
            offsets.m_narrowOffsets.resize(count);
            write(offsets.m_narrowOffsets.data());
        }
        return offsets;
    }

    size_t size() const { return m_wide ? m_wideOffsets.size() : m_narrowOffsets.size(); }
    int64_t operator[](size_t i) const { return m_wide ? m_wideOffsets[i] : int64_t(m_narrowOffsets[i]); }
    int64_t back() const { return (*this)[size() - 1]; }

    void push_back(int64_t offset)
    {
        if (m_wide)
            m_wideOffsets.push_back(offset);
        else
            m_narrowOffsets.push_back(uint32_t(offset));
    }

    void resize(size_t count)
    {
        if (m_wide)
            m_wideOffsets.resize(count);
        else
            m_narrowOffsets.resize(count);
    }

private:
    bool m_wide = false;
    std::vector<uint32_t, UnsetSlots<uint32_t>> m_narrowOffsets{0};
    std::vector<int64_t, UnsetSlots<int64_t>> m_wideOffsets;
};

} // namespace DV::Diff
