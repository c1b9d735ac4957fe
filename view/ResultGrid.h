#pragma once

#include "GridTable.h"
#include "ResultRows.h"
#include "Stats.h"

#include <QObject>

class RegInfo;

namespace DV {
class GridView;
}

// The result grid of the compare window: the column captions, the side-header row
// ("Left Side", "Right Side"), the legend and side-header row, and one data row per listed
// file or compared pair. Rows are numbered as the user sees them: 1 and 2 are the header
// rows, data rows start at 3, MaxRows is the last data row (2 when there is none).
class ResultGrid : public QObject {
    Q_OBJECT

public:
    static constexpr int HeaderRows = 2;

    explicit ResultGrid(DV::GridView *view, QObject *parent = nullptr);

    DV::GridView *view() const { return m_view; }
    ResultRows &rows() { return m_rows; }
    const ResultRows &rows() const { return m_rows; }
    Stats &stats(int side) { return m_stats[side ? 1 : 0]; }
    // Text of a header cell (rows 1 and 2) or a data cell (row 3 on) in the order shown.
    QString cellText(int column, int row) const;

    void InitResultGrid(const RegInfo &settings);
    int MaxRows() const { return HeaderRows + int(m_rowsWritten); }

    static bool PassesMissingFilter(const RegInfo &settings, int32_t diff);
    static bool IsReportedDifference(const RegInfo &settings, int32_t diff);

    // Empties the data rows.
    void ClearRows();
    void AddCompareRow(const DV::Ptr<DV::IFileInfoCompare> &pair, int32_t diff, const RegInfo &settings);
    void ReserveRows(size_t rows) { m_rows.reserve(rows); }
    // Shows a newly compared pair in the data row at a body row (row 3 is body row 0).
    void RewriteCompareRow(int bodyRow, const DV::Ptr<DV::IFileInfoCompare> &pair, const RegInfo &settings);
    void AddSideRow(DV::IFileInfo *record, int side);
    void AddMessageLine(const QString &text);
    // Shows the rows written so far.
    void Flush();

    void SetDiffColors(bool printerFriendly);
    void SetLegendPictures(bool printerFriendly);
    void ShowLegendRow(bool show);
    void ResetGridHeader();
    // Counts text and source icon of both sides; an empty key leaves the icon cell plain.
    void ShowSideHeaders(const QString &leftKey, const QString &rightKey);
    void SetSideHeaderCell(int side, const QString &key);
    void SetSideToolTip(int side, const QString &text);

private:
    void FormatHeaderBlock(int first, int last, int headRow);

    DV::GridView *m_view;
    DV::GridTable m_head;
    ResultRows m_rows;
    Stats m_stats[2];
    size_t m_rowsWritten = 0;
};
