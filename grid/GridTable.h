/*
 * Declares a table that owns its cells, headers and tool tips, and is filled through setters that
 * address a cell by row and column. Set the column count before writing cells, as new rows take
 * their width from it.
 */
#pragma once

#include "GridSource.h"

#include <vector>

namespace DV {

// A source that stores every cell: for header rows, message rows and small editable grids.
class GridTable : public GridSource {
public:
    explicit GridTable(int columns = 0);

    int rowCount() const override;
    int columnCount() const override;
    void cell(int row, int column, GridCell &cell) const override;
    QString headerText(int column) const override;
    QString toolTip(int row, int column) const override;
    bool setCellText(int row, int column, const QString &text) override;

    void setColumnCount(int columns);
    void setRowCount(int rows);
    int appendRow();
    void clear();
    void setHeaderText(int column, const QString &text);

    // Cell access for reading and for several changes at once (then notifyRowsChanged).
    const GridCell &at(int row, int column) const;
    // The reference holds until the rows or columns are next resized or cleared, since the cells
    // live in vectors.
    GridCell &at(int row, int column);

    void setText(int row, int column, const QString &text);
    void setToolTip(int row, int column, const QString &text);
    void setColours(int row, int firstColumn, int lastColumn, const QColor &back, const QColor &fore);
    void setBorders(int row, int firstColumn, int lastColumn, uint8_t borders);
    void setPicture(int row, int column, const QPixmap &picture);
    void setKind(int row, int column, CellKind kind, const QStringList &comboItems = {});
    void setEditable(int row, int column, bool editable);
    void setAlignment(int row, int column, Qt::Alignment alignment);

private:
    struct Row {
        // Holds m_columns entries, which at() relies on without checking.
        std::vector<GridCell> cells;
        // Filled on the first setToolTip for the row, so rows without tips cost no strings.
        std::vector<QString> toolTips;
    };

    std::vector<Row> m_rows;
    std::vector<QString> m_headers;
    int m_columns;
};

} // namespace DV
