/*
 * Pairs two line stores with their aligned rows and works out once, while building, whether each
 * row is equal, changed or one-sided. The builders fill in the frame and the rows first, then
 * classifyRows walks the middle rows, taking pairs of common lines as equal and comparing the
 * texts of the others. Afterwards texts are fetched on demand: a row index becomes a line number,
 * and that line is read from its side's store.
 */
#include "DiffDocument.h"

#include "TextPieces.h"

namespace DV::Diff {

int64_t DiffDocument::lineNumber(int side, int64_t index) const
{
    const ResultRow r = row(index);
    return side == 0 ? r.left : r.right;
}

QString DiffDocument::text(int side, int64_t index) const
{
    const int64_t line = lineNumber(side, index);
    return line == Filler ? QString() : m_stores[side].line(line);
}

QString DiffDocument::textPrefix(int side, int64_t index, qsizetype limit, bool &cut) const
{
    // Set before the filler test, so a filler row reports an empty text that is not cut.
    cut = false;
    const int64_t line = lineNumber(side, index);
    return line == Filler ? QString() : m_stores[side].linePrefix(line, limit, cut);
}

RowKind DiffDocument::classifyRow(const ResultRow &row) const
{
    if (row.left == Filler)
        return RowKind::RightOnly;
    if (row.right == Filler)
        return RowKind::LeftOnly;
    // Two blank lines are equal; any others when their texts are, letter case counting.
    const QByteArrayView left = m_stores[0].rawLine(row.left), right = m_stores[1].rawLine(row.right);
    if (m_stores[0].isBlank(left) && m_stores[1].isBlank(right))
        return RowKind::Equal;
    QString scratch[2];
    return TextPieces::same(m_stores[0], left, m_stores[1], right, false, scratch) ? RowKind::Equal
                                                                                  : RowKind::Changed;
}

bool DiffDocument::pairsCommonLines(const ResultRow &row, const CommonEnds &ends) const
{
    if (row.left == Filler || row.right == Filler)
        return false;
    // With top 2, bottom 1 and files of 10 and 12 lines, rows (2, 2) and (10, 12) pair common
    // lines. Row (10, 11) does not, as 0 lines follow on the left and 1 on the right; such a row
    // still has its texts compared.
    if (row.left <= ends.top)
        return row.right == row.left;
    const int64_t fromBottom = m_stores[0].lineCount() - row.left;
    return fromBottom < ends.bottom && m_stores[1].lineCount() - row.right == fromBottom;
}

bool DiffDocument::classifyRows(int64_t first, int64_t end, const CommonEnds &ends, ProgressThrottle &progress)
{
    for (int64_t i = first; i < end; ++i) {
        // row() reads m_top, m_lineByLine and the size of m_kinds, so the builders must have set
        // them by now.
        const ResultRow r = row(i);
        const RowKind kind = pairsCommonLines(r, ends) ? RowKind::Equal : classifyRow(r);
        m_kinds[size_t(i - m_top)] = kind;
        m_hasDifferences = m_hasDifferences || kind != RowKind::Equal;
        // A row takes nanoseconds; asking the clock for each would cost more.
        if ((i & 1023) == 0
            && progress.poll([&] { return QStringLiteral("Loading Lines %1 and %2").arg(r.left).arg(r.right); }))
            return false;
    }
    return true;
}

std::optional<DiffDocument> DiffDocument::build(LineStore left, LineStore right, std::vector<ResultRow> rows,
                                                const CommonEnds &ends, ProgressThrottle &progress)
{
    return build(std::move(left), std::move(right), FramedRows{0, std::move(rows), 0}, ends, progress);
}

std::optional<DiffDocument> DiffDocument::build(LineStore left, LineStore right, FramedRows rows,
                                                const CommonEnds &ends, ProgressThrottle &progress)
{
    DiffDocument doc;
    doc.m_stores[0] = std::move(left);
    doc.m_stores[1] = std::move(right);
    doc.m_top = rows.top;
    doc.m_bottom = rows.bottom;
    doc.m_rows = std::move(rows.middle);
    doc.m_kinds.resize(doc.m_rows.size());
    if (!doc.classifyRows(doc.m_top, doc.m_top + int64_t(doc.m_rows.size()), ends, progress))
        return std::nullopt;
    return doc;
}

std::optional<DiffDocument> DiffDocument::buildLineByLine(LineStore left, LineStore right, const CommonEnds &ends,
                                                          ProgressThrottle &progress)
{
    DiffDocument doc;
    doc.m_top = ends.top;
    doc.m_bottom = ends.bottom;
    // Counted before left is moved from. With 100 lines, top 40 and bottom 50, 10 kinds are kept,
    // for rows 40 to 49. Top and bottom together must not exceed the line count, or the size is
    // negative ahead of the cast.
    doc.m_kinds.resize(size_t(left.lineCount() - ends.top - ends.bottom));
    doc.m_stores[0] = std::move(left);
    doc.m_stores[1] = std::move(right);
    doc.m_lineByLine = true;
    if (!doc.classifyRows(doc.m_top, doc.m_top + int64_t(doc.m_kinds.size()), ends, progress))
        return std::nullopt;
    return doc;
}

} // namespace DV::Diff
