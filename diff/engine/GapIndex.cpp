/*
 * Tracks the classes of one gap at a time, so that its anchors can be listed without a recount.
 * Each added or removed line ends in updateUnique, which keeps m_unique in step with the counts;
 * only clear resets both directly. Line numbers start at 1, and the ClassifiedLines are held by
 * reference, so they must outlive the index.
 */
#include "GapIndex.h"

#include <algorithm>
#include <bit>

namespace DV::Diff {

GapIndex::GapIndex(const ClassifiedLines &lines)
    : m_lines(lines), m_counts(size_t(lines.classCount))
{
}

int64_t GapIndex::classOf(int side, int64_t line) const
{
    return side == 0 ? m_lines.left[size_t(line - 1)] : m_lines.right[size_t(line - 1)];
}

// Runs in constant time by moving the last entry into the freed slot: when class 7 leaves {7, 3,
// 9}, the list becomes {9, 3}. Its order therefore means nothing.
void GapIndex::updateUnique(int64_t cls)
{
    Counts &c = m_counts[size_t(cls)];
    const bool unique = c.left == 1 && c.right == 1;
    if (unique == (c.uniqueSlot >= 0))
        return;
    if (unique) {
        c.uniqueSlot = int64_t(m_unique.size());
        m_unique.push_back(cls);
        return;
    }
    const int64_t moved = m_unique.back();
    m_unique[size_t(c.uniqueSlot)] = moved;
    m_counts[size_t(moved)].uniqueSlot = c.uniqueSlot;
    m_unique.pop_back();
    // Comes last because moved can be cls itself, whose slot was just written again above.
    c.uniqueSlot = -1;
}

void GapIndex::addLine(int side, int64_t line)
{
    const int64_t cls = classOf(side, line);
    if (cls == NoClass)
        return;
    Counts &c = m_counts[size_t(cls)];
    if (side == 0) {
        ++c.left;
        c.leftPositions ^= uint64_t(line);
    } else {
        ++c.right;
        c.rightPositions ^= uint64_t(line);
    }
    updateUnique(cls);
}

void GapIndex::removeLine(int side, int64_t line)
{
    const int64_t cls = classOf(side, line);
    if (cls == NoClass)
        return;
    Counts &c = m_counts[size_t(cls)];
    if (side == 0) {
        --c.left;
        c.leftPositions ^= uint64_t(line);
    } else {
        --c.right;
        c.rightPositions ^= uint64_t(line);
    }
    updateUnique(cls);
}

void GapIndex::removeRange(int side, int64_t first, int64_t last)
{
    for (int64_t line = first; line <= last; ++line)
        removeLine(side, line);
}

void GapIndex::add(const Gap &gap)
{
    for (int64_t line = gap.leftStart; line <= gap.leftEnd; ++line)
        addLine(0, line);
    for (int64_t line = gap.rightStart; line <= gap.rightEnd; ++line)
        addLine(1, line);
}

void GapIndex::shrink(const Gap &outer, const Gap &inner)
{
    removeRange(0, outer.leftStart, inner.leftStart - 1);
    removeRange(0, inner.leftEnd + 1, outer.leftEnd);
    removeRange(1, outer.rightStart, inner.rightStart - 1);
    removeRange(1, inner.rightEnd + 1, outer.rightEnd);
}

// Touches only the classes met in gap, not the whole table, so gap must be the one now indexed or
// stale counts would remain.
void GapIndex::clear(const Gap &gap)
{
    const auto reset = [this](int64_t cls) {
        if (cls != NoClass)
            m_counts[size_t(cls)] = Counts();
    };
    for (int64_t line = gap.leftStart; line <= gap.leftEnd; ++line)
        reset(classOf(0, line));
    for (int64_t line = gap.rightStart; line <= gap.rightEnd; ++line)
        reset(classOf(1, line));
    m_unique.clear();
}

std::vector<Anchor> GapIndex::anchors(const Gap &gap) const
{
    std::vector<Anchor> result;
    result.reserve(m_unique.size());
    // Walking the gap's left lines gives the order for free; sorting pays when few are unique.
    const size_t unique = m_unique.size();
    // With 8 unique classes the sort is put at 8 * 4 = 32 steps, so a gap of up to 31 left lines
    // is walked instead.
    if (unique * size_t(std::bit_width(unique)) > size_t(gap.leftSize())) {
        for (int64_t line = gap.leftStart; line <= gap.leftEnd; ++line) {
            const int64_t cls = classOf(0, line);
            if (cls != NoClass && m_counts[size_t(cls)].uniqueSlot >= 0)
                result.push_back({line, int64_t(m_counts[size_t(cls)].rightPositions)});
        }
        return result;
    }
    for (const int64_t cls : m_unique) {
        const Counts &c = m_counts[size_t(cls)];
        result.push_back({int64_t(c.leftPositions), int64_t(c.rightPositions)});
    }
    std::sort(result.begin(), result.end(),
              [](const Anchor &a, const Anchor &b) { return a.left < b.left; });
    return result;
}

} // namespace DV::Diff
