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
    // share at their top and bottom (commonEnds); rows that pair such lines are equal, as
    // the top and bottom rows of a framed list must.
    static std::optional<DiffDocument> build(LineStore left, LineStore right, std::vector<ResultRow> rows,
                                             const CommonEnds &ends, ProgressThrottle &progress);
    static std::optional<DiffDocument> build(LineStore left, LineStore right, FramedRows rows,
                                             const CommonEnds &ends, ProgressThrottle &progress);
    // The same for two equally long files paired line by line: row i holds line i + 1 of
    // each, without a list of rows to keep.
    static std::optional<DiffDocument> buildLineByLine(LineStore left, LineStore right, const CommonEnds &ends,
                                                       ProgressThrottle &progress);

    int64_t rowCount() const { return m_top + int64_t(m_kinds.size()) + m_bottom; }
    ResultRow row(int64_t index) const
    {
        const int64_t middle = index - m_top;
        if (middle >= 0 && middle < int64_t(m_kinds.size()) && !m_lineByLine)
            return m_rows[size_t(middle)];
        if (index < m_top + int64_t(m_kinds.size()))
            return {index + 1, index + 1};
        const int64_t fromEnd = rowCount() - index;
        return {m_stores[0].lineCount() + 1 - fromEnd, m_stores[1].lineCount() + 1 - fromEnd};
    }
    RowKind kind(int64_t index) const
    {
        const int64_t middle = index - m_top;
        return middle >= 0 && middle < int64_t(m_kinds.size()) ? m_kinds[size_t(middle)] : RowKind::Equal;
    }
    bool isDifference(int64_t index) const { return kind(index) != RowKind::Equal; }
    bool hasDifferences() const { return m_hasDifferences; }

    // Line number of the row on that side (0 left, 1 right), or Filler.
    int64_t lineNumber(int side, int64_t index) const;
    // The row's text on that side; empty for a filler.
    QString text(int side, int64_t index) const;
    // At most limit characters of it; cut tells whether the line goes on.
    QString textPrefix(int side, int64_t index, qsizetype limit, bool &cut) const;

    const LineStore &store(int side) const { return m_stores[side]; }

private:
    RowKind classifyRow(const ResultRow &row) const;
    bool pairsCommonLines(const ResultRow &row, const CommonEnds &ends) const;
    bool classifyRows(int64_t first, int64_t end, const CommonEnds &ends, ProgressThrottle &progress);

    // The first m_top and the last m_bottom rows pair equal lines and keep neither rows nor
    // kinds; the middle ones are m_rows, or pair line i with line i when paired line by line.
    LineStore m_stores[2];
    int64_t m_top = 0;
    int64_t m_bottom = 0;
    std::vector<ResultRow> m_rows;   // empty when paired line by line
    bool m_lineByLine = false;
    std::vector<RowKind> m_kinds;    // of the middle rows
    bool m_hasDifferences = false;
};

} // namespace DV::Diff
