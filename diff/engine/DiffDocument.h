#pragma once

#include "AlignmentTypes.h"
#include "LineStore.h"
#include "ProgressThrottle.h"

#include <optional>

namespace DV::Diff {

enum class RowKind : uint8_t {
    Equal,       // equal lines, or both blank
    LeftOnly,    // the right side is a filler
    RightOnly,   // the left side is a filler
    Changed,     // both lines present and different
};

// The result of a text comparison: both files' lines and the aligned rows, each with
// what differs in it. Rows are numbered from 0.
class DiffDocument {
public:
    DiffDocument() = default;

    // nullopt when the progress sink asked to stop. ends are the lines the two stores
    // share at their top and bottom (commonEnds); rows that pair such lines are equal.
    static std::optional<DiffDocument> build(LineStore left, LineStore right, std::vector<ResultRow> rows,
                                             const CommonEnds &ends, ProgressThrottle &progress);
    // The same for two equally long files paired line by line: row i holds line i + 1 of
    // each, without a list of rows to keep.
    static std::optional<DiffDocument> buildLineByLine(LineStore left, LineStore right, const CommonEnds &ends,
                                                       ProgressThrottle &progress);

    int64_t rowCount() const { return int64_t(m_kinds.size()); }
    ResultRow row(int64_t index) const
    {
        return m_lineByLine ? ResultRow{index + 1, index + 1} : m_rows[size_t(index)];
    }
    RowKind kind(int64_t index) const { return m_kinds[size_t(index)]; }
    bool isDifference(int64_t index) const { return kind(index) != RowKind::Equal; }
    bool hasDifferences() const { return m_hasDifferences; }

    // Line number of the row on that side (0 left, 1 right), or Filler.
    int64_t lineNumber(int side, int64_t index) const;
    // The row's text on that side; empty for a filler.
    QString text(int side, int64_t index) const;
    // At most limit characters of it; cut tells whether the line goes on.
    QString textPrefix(int side, int64_t index, qsizetype limit, bool &cut) const;

    const LineStore &store(int side) const { return m_stores[side]; }

    // False when both are blank; otherwise whether they differ, letter case counting.
    static bool LinesDiffer(QStringView a, QStringView b);

private:
    RowKind classifyRow(const ResultRow &row) const;
    bool pairsCommonLines(const ResultRow &row, const CommonEnds &ends) const;
    bool classifyRows(int64_t first, int64_t end, const CommonEnds &ends, ProgressThrottle &progress);

    LineStore m_stores[2];
    std::vector<ResultRow> m_rows;   // empty when paired line by line
    bool m_lineByLine = false;
    std::vector<RowKind> m_kinds;
    bool m_hasDifferences = false;
};

} // namespace DV::Diff
