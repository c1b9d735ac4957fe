/*
 * Reduces a list of matched lines to one without crossings in a single forward walk, compacting
 * the list in place and polling for a cancel request on the way.
 */
#include "CrossingResolver.h"

#include <algorithm>

namespace DV::Diff {

std::optional<std::vector<Anchor>> CrossingResolver::ResolveCrossedAnchors(std::vector<Anchor> anchors,
                                                                           ProgressThrottle &progress)
{
    // anchors[0, kept) are the anchors kept so far; the walk reads at k >= kept.
    size_t kept = 0;
    size_t k = 0;
    // A step takes nanoseconds: the clock is asked at every 1024th.
    for (uint64_t step = 0; k < anchors.size(); ++step) {
        const Anchor a = anchors[k];
        if ((step & 1023) == 0 && progress.poll([&] {
                return QStringLiteral("Analyzing Matched Lines: %1=%2").arg(a.left).arg(a.right);
            }))
            return std::nullopt;
        // Line numbers start at 1, so with 0 here the first anchor is kept.
        const int64_t last = kept == 0 ? 0 : anchors[kept - 1].right;
        if (a.right > last) {
            anchors[kept++] = a;
            ++k;
            continue;
        }
        // An equal right number counts as a conflict too, so behind is at least 1 here.
        const auto firstAbove = std::lower_bound(
            anchors.begin(), anchors.begin() + ptrdiff_t(kept), a.right,
            [](const Anchor &x, int64_t right) { return x.right < right; });
        const size_t behind = kept - size_t(firstAbove - anchors.begin());
        const size_t limit = std::min(anchors.size(), k + behind + 1);
        size_t runEnd = k;
        while (runEnd < limit && anchors[runEnd].right <= last)
            ++runEnd;
        // For (1,5), (2,1), (3,2) the run ahead is 2 against 1 behind, so (1,5) goes and the other
        // two stay. Without (3,2) it is 1 against 1, and (1,5) stays.
        if (runEnd - k <= behind) {
            k = runEnd;
        } else {
            kept -= behind;
            anchors[kept++] = a;
            ++k;
        }
    }
    anchors.resize(kept);
    return anchors;
}

} // namespace DV::Diff
