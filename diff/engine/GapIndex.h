#pragma once

#include "AlignmentTypes.h"

namespace DV::Diff {

// A stretch of both files between two anchors: left lines [leftStart, leftEnd] and right
// lines [rightStart, rightEnd]; either range may be empty.
struct Gap {
    int64_t leftStart;
    int64_t leftEnd;
    int64_t rightStart;
    int64_t rightEnd;

    int64_t leftSize() const { return leftEnd - leftStart + 1; }
    int64_t rightSize() const { return rightEnd - rightStart + 1; }
    bool hasLinesOnBothSides() const { return leftSize() > 0 && rightSize() > 0; }
};

// How often each line class occurs inside one gap, on each side, kept up to date while
// lines are added and removed, with the set of classes that occur exactly once on each
// side. Such a class is an anchor inside the gap; the position of its one line per side
// is the XOR of the positions counted there.
class GapIndex {
public:
    explicit GapIndex(const ClassifiedLines &lines);

    void add(const Gap &gap);
    // Keeps only the lines of inner, which lies inside outer, the gap now indexed.
    void shrink(const Gap &outer, const Gap &inner);
    void clear(const Gap &gap);

    // The anchors of the gap now indexed, ordered by left line.
    std::vector<Anchor> anchors(const Gap &gap) const;

private:
    struct Counts {
        int64_t left = 0;
        int64_t right = 0;
        uint64_t leftPositions = 0;
        uint64_t rightPositions = 0;
        int64_t uniqueSlot = -1;   // position in m_unique, or -1
    };

    void addLine(int side, int64_t line);
    void removeLine(int side, int64_t line);
    void removeRange(int side, int64_t first, int64_t last);
    void updateUnique(int64_t cls);
    int64_t classOf(int side, int64_t line) const;

    const ClassifiedLines &m_lines;
    std::vector<Counts> m_counts;
    std::vector<int64_t> m_unique;
};

} // namespace DV::Diff
