#pragma once

#include "AlignmentTypes.h"
#include "ProgressThrottle.h"

#include <optional>

namespace DV::Diff {

// Thins out anchors that cross. The anchors come ordered by left line; along the result
// both line numbers ascend. Walking the list, an anchor whose right line does not lie
// below the last one kept starts a conflict: the run of anchors ahead that lie below
// that line (F) is weighed against the run kept behind that lies above it (B); the
// shorter run goes, and on a tie the run ahead goes.
//
// Each conflict costs O(log n): the run ahead is measured with a max tree over the right
// line numbers, the run behind by binary search in the kept list, whose right numbers ascend.
class CrossingResolver {
public:
    // nullopt when the progress sink asked to stop.
    static std::optional<std::vector<Anchor>> resolve(const std::vector<Anchor> &anchors,
                                                      ProgressThrottle &progress);

private:
    explicit CrossingResolver(const std::vector<Anchor> &anchors);

    // The first position >= from whose right line is above limit, or the list's size.
    size_t firstRightAbove(size_t from, int64_t limit) const;

    const std::vector<Anchor> &m_anchors;
    size_t m_leaves = 1;
    std::vector<int64_t> m_maxRight;   // max tree, leaves at [m_leaves, 2 * m_leaves)
};

} // namespace DV::Diff
