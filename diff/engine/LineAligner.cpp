/*
 * Finds the anchors first and lays out the rows afterwards. findAnchors takes gaps off a stack and
 * refine records the anchors of each in m_partner, which is all that BuildResultRows needs besides
 * the line counts. One index serves all gaps in turn, so it has to be empty before the next gap is
 * added. The layout relies on anchors rising on both sides.
 */
#include "LineAligner.h"

#include "CrossingResolver.h"

#include <algorithm>

namespace DV::Diff {

namespace {

// The part of gap between two consecutive anchors found inside it (or its ends).
Gap partBetween(const Anchor &before, const Anchor &after)
{
    // Anchors (3, 5) and (7, 6) give left 4..6 and right 6..5, an empty right range.
    return {before.left + 1, after.left - 1, before.right + 1, after.right - 1};
}

int64_t sizeOf(const Gap &gap)
{
    return gap.leftSize() + gap.rightSize();
}

QString rangeText(const Gap &gap)
{
    return QStringLiteral("Range %1, %2, %3, %4")
        .arg(gap.leftStart).arg(gap.leftEnd).arg(gap.rightStart).arg(gap.rightEnd);
}

// Pairs a stretch from its top; the shorter side gets fillers at its bottom.
void EmitGapRows(std::vector<ResultRow> &rows, int64_t leftStart, int64_t leftEnd,
                 int64_t rightStart, int64_t rightEnd)
{
    // Left 4..6 against right 9..9 gives (4, 9), (5, Filler), (6, Filler). An empty range has end
    // - start = -1, so two empty ranges emit nothing.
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

LineAligner::LineAligner(ClassifiedLines lines)
    : m_lines(std::move(lines)),
      m_leftCount(int64_t(m_lines.left.size())),
      m_rightCount(int64_t(m_lines.right.size()))
{
}

std::optional<std::vector<ResultRow>> LineAligner::align(ClassifiedLines lines, ProgressThrottle &progress)
{
    LineAligner aligner(std::move(lines));
    if (!aligner.findAnchors(progress))
        return std::nullopt;
    std::vector<ResultRow> rows = aligner.BuildResultRows(progress);
    // A stopped BuildResultRows returns no rows, just as two empty files do, so the sink has to be
    // asked which it was.
    if (progress.isCanceled())
        return std::nullopt;
    return rows;
}

bool LineAligner::findAnchors(ProgressThrottle &progress)
{
    if (progress.poll([] { return QStringLiteral("Indexing..."); }))
        return false;
    m_index.emplace(m_lines);
    m_partner.assign(size_t(m_leftCount), 0);
    // No partner is set yet, so this gap spans both files whole.
    if (gapAfter(0).hasLinesOnBothSides())
        m_pending.push_back(0);
    while (!m_pending.empty()) {
        const Gap gap = gapAfter(m_pending.back());
        m_pending.pop_back();
        m_index->add(gap);
        if (!refine(gap, progress))
            return false;
    }
    m_index.reset();
    // The index refers to m_lines and so goes first. The classes are no longer needed, and their
    // memory is released before the rows are built; the line counts were copied at construction.
    m_lines = ClassifiedLines();
    return true;
}

// Refines one indexed gap, then keeps refining its largest part with the same index; the
// other parts wait in m_pending. Leaves the index empty.
bool LineAligner::refine(Gap gap, ProgressThrottle &progress)
{
    for (;;) {
        if (progress.poll([&] { return rangeText(gap); }))
            return false;
        std::optional<std::vector<Anchor>> found = CrossingResolver::ResolveCrossedAnchors(m_index->anchors(gap), progress);
        if (!found)
            return false;
        if (found->empty()) {
            m_index->clear(gap);
            return true;
        }
        // Partners must be stored before parts are queued, because gapAfter later finds the bounds
        // of a queued part in m_partner.
        for (const Anchor &a : *found)
            m_partner[size_t(a.left - 1)] = a.right;
        m_anchorCount += int64_t(found->size());

        const Anchor first{gap.leftStart - 1, gap.rightStart - 1};
        const Anchor last{gap.leftEnd + 1, gap.rightEnd + 1};
        const auto before = [&](size_t part) { return part == 0 ? first : (*found)[part - 1]; };
        const auto after = [&](size_t part) { return part == found->size() ? last : (*found)[part]; };
        std::optional<size_t> largest;
        for (size_t part = 0; part <= found->size(); ++part) {
            const Gap g = partBetween(before(part), after(part));
            if (g.hasLinesOnBothSides()
                && (!largest || sizeOf(g) > sizeOf(partBetween(before(*largest), after(*largest)))))
                largest = part;
        }
        if (!largest) {
            m_index->clear(gap);
            return true;
        }
        for (size_t part = 0; part <= found->size(); ++part) {
            if (part != *largest && partBetween(before(part), after(part)).hasLinesOnBothSides())
                m_pending.push_back(before(part).left);
        }
        const Gap next = partBetween(before(*largest), after(*largest));
        // A class that occurred twice in the old gap may occur once in the new one, which is how
        // another round can find further anchors. Lines of the smaller parts leave the index here
        // and are counted again when their part is taken from m_pending.
        m_index->shrink(gap, next);
        gap = next;
    }
}

// Rebuilds a gap from the left line of the anchor before it, 0 being the start of the files. With
// partners {0, 4, 0, 0, 7}, left = 2 gives left 3..4 and right 5..6. A queued part comes back
// unchanged, since refining another gap sets no partners inside it.
Gap LineAligner::gapAfter(int64_t left) const
{
    const int64_t right = left == 0 ? 0 : m_partner[size_t(left - 1)];
    int64_t next = left + 1;
    while (next <= m_leftCount && m_partner[size_t(next - 1)] == 0)
        ++next;
    const int64_t nextRight = next <= m_leftCount ? m_partner[size_t(next - 1)] : m_rightCount + 1;
    return {left + 1, next - 1, right + 1, nextRight - 1};
}

std::vector<ResultRow> LineAligner::BuildResultRows(ProgressThrottle &progress) const
{
    // A first pass sizes the result. For 5 left and 4 right lines with the anchor (2, 3), that is
    // 1 + 2 + 3 = 6 rows.
    int64_t total = m_anchorCount;
    Anchor previous{0, 0};
    for (int64_t left = 1; left <= m_leftCount; ++left) {
        if (const int64_t right = m_partner[size_t(left - 1)]) {
            total += gapRowCount(previous.left + 1, left - 1, previous.right + 1, right - 1);
            previous = {left, right};
        }
    }
    total += gapRowCount(previous.left + 1, m_leftCount, previous.right + 1, m_rightCount);

    std::vector<ResultRow> rows;
    rows.reserve(size_t(total));
    previous = {0, 0};
    uint64_t emitted = 0;
    for (int64_t left = 1; left <= m_leftCount; ++left) {
        const int64_t right = m_partner[size_t(left - 1)];
        if (!right)
            continue;
        EmitGapRows(rows, previous.left + 1, left - 1, previous.right + 1, right - 1);
        rows.push_back({left, right});
        previous = {left, right};
        if ((++emitted & 1023) == 0 && progress.poll([&] { return QStringLiteral("Resolving %1, %2").arg(left).arg(right); }))
            return {};
    }
    EmitGapRows(rows, previous.left + 1, m_leftCount, previous.right + 1, m_rightCount);
    return rows;
}

} // namespace DV::Diff
