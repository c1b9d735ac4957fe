/*
 * Pairs the lines of two lists into rows of 1-based line numbers, with -1 where a side has no
 * line. Lines that occur exactly once on each side, compared without regard to case, become
 * anchors; anchors that cross are thinned out, and the gaps between the rest are searched again
 * until a pass finds nothing new. Rows then follow the anchors, with each gap paired off by
 * position. The index is shared between the stages: it covers the whole lists at first and is
 * refilled for each gap.
 */
#include "ReferenceAligner.h"

#include <QHash>

#include <algorithm>

using DV::Diff::Anchor;
using DV::Diff::ResultRow;

namespace {

// The line number is valid only while count is 1; a second occurrence sets it to 0.
struct Entry {
    int count;
    int line;
};

class Reference {
public:
    Reference(const QStringList &left, const QStringList &right) : m_lines{left, right}
    {
        for (int side = 0; side < 2; ++side) {
            for (int i = 0; i < m_lines[side].size(); ++i)
                indexLine(side, m_lines[side][i], i + 1);
        }
    }

    // Runs once per object, in this order: the first anchors need the whole-list index that
    // scanGaps() overwrites. The loop repeats because new anchors make smaller gaps, in which a
    // line repeated elsewhere can be unique.
    std::vector<ResultRow> run()
    {
        buildUniqueAnchors();
        resolve(m_anchors);
        do {
            scanGaps();
        } while (!m_newAnchors.empty());
        buildResultRows();
        return m_rows;
    }

private:
    // An empty line counts as blank too. Only spaces are tested, since tabs have been widened
    // before the lines get here.
    static bool blank(const QString &text)
    {
        return std::all_of(text.begin(), text.end(), [](QChar c) { return c == u' '; });
    }

    QString text(int side, int64_t line) const { return m_lines[side][int(line - 1)]; }

    void indexLine(int side, const QString &text, int line)
    {
        const QString key = text.toCaseFolded();
        auto it = m_index[side].find(key);
        if (it == m_index[side].end())
            m_index[side].insert(key, {1, line});
        else
            *it = {it->count + 1, 0};
    }

    // Returns 0 for a blank, absent or repeated line, which is free as a marker because line
    // numbers start at 1.
    int uniqueLineNo(int side, const QString &text) const
    {
        if (blank(text))
            return 0;
        const auto it = m_index[side].find(text.toCaseFolded());
        return it != m_index[side].end() && it->count == 1 ? it->line : 0;
    }

    void buildUniqueAnchors()
    {
        for (int i = 1; i <= m_lines[0].size(); ++i) {
            const QString &t = text(0, i);
            if (uniqueLineNo(0, t) != 0) {
                if (const int m = uniqueLineNo(1, t); m > 0)
                    m_anchors.push_back({i, m});
            }
        }
    }

    // Makes the right numbers rise along with the left ones. At an entry not above p, the highest
    // right number kept, it weighs the run ahead that stays at or below p against the kept entries
    // behind that are not below this one, and drops the smaller group, or the run ahead on a tie.
    // Rights 5, 1, 2 drop the 5, as two stand against one; rights 5, 1, 6 drop the 1.
    static void resolve(std::vector<Anchor> &list)
    {
        int64_t p = 0;
        const int n = int(list.size());
        for (int k = 0; k < n; ++k) {
            if (list[k].right == -1)
                continue;
            const int64_t r = list[k].right;
            if (r > p) {
                p = r;
                continue;
            }
            std::vector<int> ahead, behind;
            for (int j = k; j < n; ++j) {
                if (list[j].right == -1)
                    continue;
                if (list[j].right > p)
                    break;
                ahead.push_back(j);
            }
            for (int j = k - 1; j >= 0; --j) {
                if (list[j].right == -1)
                    continue;
                if (list[j].right < r)
                    break;
                behind.push_back(j);
            }
            if (ahead.size() <= behind.size()) {
                for (int j : ahead)
                    list[j] = {-1, -1};
            } else {
                for (int j : behind)
                    list[j] = {-1, -1};
                p = r;
            }
        }
        // Dropped entries stay in place as -1 until here, so the indexes gathered during the walk
        // remain valid.
        std::erase_if(list, [](const Anchor &a) { return a.right == -1; });
    }

    void indexGap(int64_t lStart, int64_t lEnd, int64_t rStart, int64_t rEnd)
    {
        m_index[0].clear();
        m_index[1].clear();
        for (int64_t i = lStart; i <= lEnd; ++i)
            indexLine(0, text(0, i), int(i));
        for (int64_t i = rStart; i <= rEnd; ++i)
            indexLine(1, text(1, i), int(i));
        for (int64_t i = lStart; i <= lEnd; ++i) {
            if (uniqueLineNo(0, text(0, i)) != 0) {
                if (const int m = uniqueLineNo(1, text(0, i)); m > 0)
                    m_newAnchors.push_back({i, m});
            }
        }
    }

    void scanGaps()
    {
        m_newAnchors.clear();
        if (m_anchors.empty())
            return;
        Anchor previous{0, 0};
        std::vector<Anchor> bounds = m_anchors;
        // An end mark one past both lists closes the last gap, as {0, 0} opens the first. A single
        // anchor {3, 5} leaves left 1 to 2 and right 1 to 4 before it.
        bounds.push_back({m_lines[0].size() + 1, m_lines[1].size() + 1});
        for (const Anchor &current : bounds) {
            const int64_t lStart = previous.left + 1, lEnd = current.left - 1;
            const int64_t rStart = previous.right + 1, rEnd = current.right - 1;
            if (lEnd - lStart + 1 > 0 && rEnd - rStart + 1 > 0)
                indexGap(lStart, lEnd, rStart, rEnd);
            previous = current;
        }
        resolve(m_newAnchors);
        merge();
    }

    // Both lists rise, so old {1, 1}, {9, 9} and new {4, 5} give {1, 1}, {4, 5}, {9, 9}. New
    // anchors past the last old one are added by the final loop. m_newAnchors stays filled,
    // because run() tests it to decide on another pass.
    void merge()
    {
        if (m_newAnchors.empty())
            return;
        std::vector<Anchor> merged;
        size_t next = 0;
        Anchor p = m_newAnchors[0];
        int64_t mL = 0, mR = 0;
        for (const Anchor &a : m_anchors) {
            if (a.left < p.left && a.right < p.right) {
                merged.push_back(a);
                mL = a.left;
                mR = a.right;
                continue;
            }
            while (next < m_newAnchors.size() && p.left < a.left && p.right < a.right) {
                merged.push_back(p);
                ++next;
                if (next < m_newAnchors.size())
                    p = m_newAnchors[next];
            }
            merged.push_back(a);
        }
        for (; next < m_newAnchors.size(); ++next) {
            const Anchor &q = m_newAnchors[next];
            if (q.left > mL && q.right > mR) {
                merged.push_back(q);
                mL = q.left;
                mR = q.right;
            }
        }
        m_anchors = std::move(merged);
    }

    // Takes both ends first, then both starts. Left 2 to 3 against right 2 to 5 gives (2,2),
    // (3,3), (-1,4), (-1,5). When both sides are empty the span is -1 and no row is added.
    void EmitGapRows(int64_t lEnd, int64_t rEnd, int64_t lStart, int64_t rStart)
    {
        const int64_t span = std::max(lEnd - lStart, rEnd - rStart);
        for (int64_t d = 0; d <= span; ++d)
            m_rows.push_back({lStart + d <= lEnd ? lStart + d : -1, rStart + d <= rEnd ? rStart + d : -1});
    }

    void buildResultRows()
    {
        int64_t pl = 0, pr = 0;
        for (const Anchor &a : m_anchors) {
            EmitGapRows(a.left - 1, a.right - 1, pl + 1, pr + 1);
            m_rows.push_back({a.left, a.right});
            pl = a.left;
            pr = a.right;
        }
        const int64_t nL = m_lines[0].size(), nR = m_lines[1].size();
        if (pl != nL || pr != nR)
            EmitGapRows(nL, nR, pl + 1, pr + 1);
    }

    QStringList m_lines[2];
    QHash<QString, Entry> m_index[2];
    std::vector<Anchor> m_anchors;
    std::vector<Anchor> m_newAnchors;
    std::vector<ResultRow> m_rows;
};

} // namespace

std::vector<ResultRow> referenceAlign(const QStringList &left, const QStringList &right)
{
    // Works on copies, so the caller's lists keep their tabs. Widening first makes a tab equal to
    // four typed blanks and a line of tabs blank.
    QStringList l = left, r = right;
    for (QString &s : l)
        s.replace(u'\t', QStringLiteral("    "));
    for (QString &s : r)
        s.replace(u'\t', QStringLiteral("    "));
    return Reference(l, r).run();
}
