#pragma once

#include "AlignmentTypes.h"
#include "ProgressThrottle.h"

#include <optional>

namespace DV::Diff {

// Thins out anchors that cross. The anchors come ordered by left line; along the result
// both line numbers ascend. Walking the list, an anchor whose right line does not lie
// above the last one kept starts a conflict: the run of anchors ahead that lie below
// that line (F) is weighed against the run kept behind that lies above it (B); the
// shorter run goes, and on a tie the run ahead goes.
//
// B is found by binary search in the kept list, whose right numbers ascend. The run ahead
// is measured only up to B + 1 anchors: when it is shorter it is skipped, when it is
// longer the B kept anchors are dropped, so every step of that measure is paid for by an
// anchor passed or dropped, and the walk costs O(n log n) in all.
class CrossingResolver {
public:
    // nullopt when the progress sink asked to stop.
    // Works in place: the kept anchors are gathered at the front of the list.
    static std::optional<std::vector<Anchor>> ResolveCrossedAnchors(std::vector<Anchor> anchors,
                                                                    ProgressThrottle &progress);
};

} // namespace DV::Diff
