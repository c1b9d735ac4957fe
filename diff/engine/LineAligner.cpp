#include "LineAligner.h"

#include "CrossingResolver.h"

#include <algorithm>

namespace DV::Diff {

namespace {

// The parts of gap left between the anchors found inside it, in order.
std::vector<Gap> splitGap(const Gap &gap, const std::vector<Anchor> &anchors)
{
    std::vector<Gap> parts;
    parts.reserve(anchors.size() + 1);
    Anchor previous{gap.leftStart - 1, gap.rightStart - 1};
    for (const Anchor &a : anchors) {
        parts.push_back({previous.left + 1, a.left - 1, previous.right + 1, a.right - 1});
        previous = a;
    }
    parts.push_back({previous.left + 1, gap.leftEnd, previous.right + 1, gap.rightEnd});
    return parts;
}

QString rangeText(const Gap &gap)
{
    return QStringLiteral("Range %1, %2, %3, %4")
        .arg(gap.leftStart).arg(gap.leftEnd).arg(gap.rightStart).arg(gap.rightEnd);
}

// Pairs a stretch from its top; the shorter side gets fillers at its bottom.
void emitGapRows(std::vector<ResultRow> &rows, int64_t leftStart, int64_t leftEnd,
                 int64_t rightStart, int64_t rightEnd)
{
    const int64_t span = std::max(leftEnd - leftStart, rightEnd - rightStart);
    for (int64_t d = 0; d <= span; ++d) {
        rows.push_back({leftStart + d <= leftEnd ? leftStart + d : Filler,
                        rightStart + d <= rightEnd ? rightStart + d : Filler});
    }
}

int64_t gapRowCount(int64_t leftStart, int64_t leftEnd, int64_t rightStart, int64_t rightEnd)
{
    return std::max<int64_t>(0, std::max(leftEnd - leftStart, rightEnd - rightStart) + 1);
}

} // namespace

LineAligner::LineAligner(const ClassifiedLines &lines)
    : m_lines(lines),
      m_leftCount(int64_t(lines.left.size())),
      m_rightCount(int64_t(lines.right.size())),
      m_index(lines)
{
}

std::optional<std::vector<ResultRow>> LineAligner::align(const ClassifiedLines &lines,
                                                         ProgressThrottle &progress)
{
    LineAligner aligner(lines);
    if (!aligner.findAnchors(progress))
        return std::nullopt;
    std::vector<ResultRow> rows = aligner.buildRows(progress);
    if (progress.isCanceled())
        return std::nullopt;
    return rows;
}

bool LineAligner::findAnchors(ProgressThrottle &progress)
{
    if (progress.poll([] { return QStringLiteral("Indexing..."); }))
        return false;
    const Gap whole{1, m_leftCount, 1, m_rightCount};
    if (whole.hasLinesOnBothSides())
        m_pending.push_back(whole);
    while (!m_pending.empty()) {
        const Gap gap = m_pending.back();
        m_pending.pop_back();
        m_index.add(gap);
        if (!refine(gap, progress))
            return false;
    }
    std::sort(m_anchors.begin(), m_anchors.end(),
              [](const Anchor &a, const Anchor &b) { return a.left < b.left; });
    return true;
}

// Refines one indexed gap, then keeps refining its largest part with the same index; the
// other parts wait in m_pending. Leaves the index empty.
bool LineAligner::refine(Gap gap, ProgressThrottle &progress)
{
    for (;;) {
        if (progress.poll([&] { return rangeText(gap); }))
            return false;
        const std::optional<std::vector<Anchor>> found =
            CrossingResolver::resolve(m_index.anchors(), progress);
        if (!found)
            return false;
        if (found->empty()) {
            m_index.clear(gap);
            return true;
        }
        m_anchors.insert(m_anchors.end(), found->begin(), found->end());

        const std::vector<Gap> parts = splitGap(gap, *found);
        const Gap *largest = nullptr;
        for (const Gap &part : parts) {
            if (!part.hasLinesOnBothSides())
                continue;
            if (!largest || part.leftSize() + part.rightSize() > largest->leftSize() + largest->rightSize())
                largest = &part;
        }
        if (!largest) {
            m_index.clear(gap);
            return true;
        }
        for (const Gap &part : parts) {
            if (&part != largest && part.hasLinesOnBothSides())
                m_pending.push_back(part);
        }
        m_index.shrink(gap, *largest);
        gap = *largest;
    }
}

std::vector<ResultRow> LineAligner::buildRows(ProgressThrottle &progress) const
{
    int64_t total = int64_t(m_anchors.size());
    Anchor previous{0, 0};
    for (const Anchor &a : m_anchors) {
        total += gapRowCount(previous.left + 1, a.left - 1, previous.right + 1, a.right - 1);
        previous = a;
    }
    total += gapRowCount(previous.left + 1, m_leftCount, previous.right + 1, m_rightCount);

    std::vector<ResultRow> rows;
    rows.reserve(size_t(total));
    previous = {0, 0};
    for (const Anchor &a : m_anchors) {
        emitGapRows(rows, previous.left + 1, a.left - 1, previous.right + 1, a.right - 1);
        rows.push_back({a.left, a.right});
        previous = a;
        if (progress.poll([&] { return QStringLiteral("Resolving %1, %2").arg(a.left).arg(a.right); }))
            return {};
    }
    emitGapRows(rows, previous.left + 1, m_leftCount, previous.right + 1, m_rightCount);
    return rows;
}

} // namespace DV::Diff
