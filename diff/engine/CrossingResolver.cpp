#include "CrossingResolver.h"

#include <algorithm>

namespace DV::Diff {

std::optional<std::vector<Anchor>> CrossingResolver::resolve(const std::vector<Anchor> &anchors,
                                                             ProgressThrottle &progress)
{
    std::vector<Anchor> kept;
    kept.reserve(anchors.size());
    size_t k = 0;
    while (k < anchors.size()) {
        const Anchor &a = anchors[k];
        if (progress.poll([&] {
                return QStringLiteral("Analyzing Matched Lines: %1=%2").arg(a.left).arg(a.right);
            }))
            return std::nullopt;
        const int64_t last = kept.empty() ? 0 : kept.back().right;
        if (a.right > last) {
            kept.push_back(a);
            ++k;
            continue;
        }
        const auto firstAbove = std::lower_bound(
            kept.begin(), kept.end(), a.right,
            [](const Anchor &x, int64_t right) { return x.right < right; });
        const size_t behind = size_t(kept.end() - firstAbove);
        const size_t limit = std::min(anchors.size(), k + behind + 1);
        size_t runEnd = k;
        while (runEnd < limit && anchors[runEnd].right <= last)
            ++runEnd;
        if (runEnd - k <= behind) {
            k = runEnd;
        } else {
            kept.erase(firstAbove, kept.end());
            kept.push_back(a);
            ++k;
        }
    }
    return kept;
}

} // namespace DV::Diff
