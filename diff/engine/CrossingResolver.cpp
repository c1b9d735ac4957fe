#include "CrossingResolver.h"

#include <algorithm>
#include <limits>

namespace DV::Diff {

CrossingResolver::CrossingResolver(const std::vector<Anchor> &anchors) : m_anchors(anchors)
{
    while (m_leaves < anchors.size())
        m_leaves *= 2;
    m_maxRight.assign(2 * m_leaves, std::numeric_limits<int64_t>::min());
    for (size_t i = 0; i < anchors.size(); ++i)
        m_maxRight[m_leaves + i] = anchors[i].right;
    for (size_t i = m_leaves - 1; i > 0; --i)
        m_maxRight[i] = std::max(m_maxRight[2 * i], m_maxRight[2 * i + 1]);
}

size_t CrossingResolver::firstRightAbove(size_t from, int64_t limit) const
{
    if (from >= m_anchors.size())
        return m_anchors.size();
    size_t node = m_leaves + from;
    // Climb to the first subtree right of "from" that holds a larger value.
    while (m_maxRight[node] <= limit) {
        while (node & 1) {
            node >>= 1;
            if (node == 0)
                return m_anchors.size();
        }
        ++node;
    }
    // Descend to its leftmost such leaf.
    while (node < m_leaves) {
        node *= 2;
        if (m_maxRight[node] <= limit)
            ++node;
    }
    return node - m_leaves;
}

std::optional<std::vector<Anchor>> CrossingResolver::resolve(const std::vector<Anchor> &anchors,
                                                             ProgressThrottle &progress)
{
    const CrossingResolver tree(anchors);
    std::vector<Anchor> kept;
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
        const size_t runEnd = tree.firstRightAbove(k, last);
        const size_t ahead = runEnd - k;
        const auto firstAbove = std::lower_bound(
            kept.begin(), kept.end(), a.right,
            [](const Anchor &x, int64_t right) { return x.right < right; });
        const size_t behind = size_t(kept.end() - firstAbove);
        if (ahead <= behind) {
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
