#pragma once

#include "AlignmentTypes.h"
#include "GapIndex.h"
#include "ProgressThrottle.h"

#include <optional>

namespace DV::Diff {

// Aligns the lines of two files into side-by-side rows.
//
// A line that occurs once in each file (letter case aside, blank lines never) ties the two
// positions together. Crossing anchors are thinned out, then every stretch between two
// anchors is searched again for lines unique within it, until no stretch yields a new
// anchor. The lines between anchors are paired from the top of each stretch, with
// filler rows on the shorter side.
//
// Stretches are refined independently: a stretch that yields nothing never yields
// anything later. The index of a refined stretch is handed on to its largest part by
// removing the other lines, and only the smaller parts are counted afresh, so each line is
// counted O(log n) times even when every pass peels off a single anchor.
class LineAligner {
public:
    // nullopt when the progress sink asked to stop.
    static std::optional<std::vector<ResultRow>> align(ClassifiedLines lines, ProgressThrottle &progress);

private:
    explicit LineAligner(ClassifiedLines lines);

    bool findAnchors(ProgressThrottle &progress);
    bool refine(Gap gap, ProgressThrottle &progress);
    Gap gapAfter(int64_t left) const;
    std::vector<ResultRow> BuildResultRows(ProgressThrottle &progress) const;

    ClassifiedLines m_lines;
    int64_t m_leftCount;
    int64_t m_rightCount;
    std::optional<GapIndex> m_index;   // only while anchors are searched
    std::vector<int64_t> m_partner;    // right line anchored to each left line, or 0
    std::vector<int64_t> m_pending;    // gaps still to refine, by the left line of the anchor before them
    int64_t m_anchorCount = 0;
};

} // namespace DV::Diff
