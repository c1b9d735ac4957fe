/*
 * Keeps a grid as rows of finished cells and hands out copies of them on request. Most setters
 * change the stored cell and then report its row to the attached model, while writing through at()
 * leaves the report to the caller. Indexes are mostly unchecked and rely on rows being kept
 * m_columns wide, which the two resizing methods see to.
 */
#include "GridTable.h"

namespace DV {

GridTable::GridTable(int columns) : m_headers(size_t(columns)), m_columns(columns) { }

int GridTable::rowCount() const
{
    return int(m_rows.size());
}

int GridTable::columnCount() const
{
    return m_columns;
}

void GridTable::cell(int row, int column, GridCell &cell) const
{
    cell = at(row, column);
}

QString GridTable::headerText(int column) const
{
    return column >= 0 && column < m_columns ? m_headers[size_t(column)] : QString();
}

QString GridTable::toolTip(int row, int column) const
{
    const Row &r = m_rows[size_t(row)];
    // The list is empty until a row gets its first tip, and stays shorter after columns are added;
    // both cases read as no tip.
    return size_t(column) < r.toolTips.size() ? r.toolTips[size_t(column)] : QString();
}

// Refuses a cell that is not editable and, unlike setText, sends no notice after storing.
bool GridTable::setCellText(int row, int column, const QString &text)
{
    if (!at(row, column).editable)
        return false;
    at(row, column).text = text;
    return true;
}

// Cells of the remaining columns keep their content. The rows are resized before the reset, so the
// model finds them at the new width.
void GridTable::setColumnCount(int columns)
{
    m_columns = columns;
    m_headers.resize(size_t(columns));
    for (Row &r : m_rows)
        r.cells.resize(size_t(columns));
    notifyReset();
}

// Growing from 3 to 5 rows reports rows 3 to 4 as appended; shrinking is reported as a reset, and
// an unchanged count not at all.
void GridTable::setRowCount(int rows)
{
    const int old = rowCount();
    m_rows.resize(size_t(rows));
    for (int r = old; r < rows; ++r)
        m_rows[size_t(r)].cells.resize(size_t(m_columns));
    if (rows > old)
        notifyRowsAppended(old, rows - 1);
    else if (rows < old)
        notifyReset();
}

int GridTable::appendRow()
{
    setRowCount(rowCount() + 1);
    return rowCount() - 1;
}

// Column count and headers survive, so rows can be appended again at once.
void GridTable::clear()
{
    m_rows.clear();
    notifyReset();
}

void GridTable::setHeaderText(int column, const QString &text)
{
    m_headers[size_t(column)] = text;
}

const GridCell &GridTable::at(int row, int column) const
{
    return m_rows[size_t(row)].cells[size_t(column)];
}

GridCell &GridTable::at(int row, int column)
{
    return m_rows[size_t(row)].cells[size_t(column)];
}

void GridTable::setText(int row, int column, const QString &text)
{
    at(row, column).text = text;
    notifyRowsChanged(row, row);
}

void GridTable::setToolTip(int row, int column, const QString &text)
{
    std::vector<QString> &tips = m_rows[size_t(row)].toolTips;
    if (tips.size() <= size_t(column))
        tips.resize(size_t(m_columns));
    tips[size_t(column)] = text;
}

void GridTable::setColours(int row, int firstColumn, int lastColumn, const QColor &back, const QColor &fore)
{
    for (int c = firstColumn; c <= lastColumn; ++c) {
        at(row, c).back = back;
        at(row, c).fore = fore;
    }
    notifyRowsChanged(row, row);
}

void GridTable::setBorders(int row, int firstColumn, int lastColumn, uint8_t borders)
{
    for (int c = firstColumn; c <= lastColumn; ++c)
        at(row, c).borders = borders;
    notifyRowsChanged(row, row);
}

void GridTable::setPicture(int row, int column, const QPixmap &picture)
{
    GridCell &c = at(row, column);
    c.picture = picture;
    // Taking the picture away makes this a text cell, whatever kind it had before.
    c.kind = picture.isNull() ? CellKind::Text : CellKind::Picture;
    notifyRowsChanged(row, row);
}

void GridTable::setKind(int row, int column, CellKind kind, const QStringList &comboItems)
{
    at(row, column).kind = kind;
    at(row, column).comboItems = comboItems;
    notifyRowsChanged(row, row);
}

void GridTable::setEditable(int row, int column, bool editable)
{
    at(row, column).editable = editable;
}

void GridTable::setAlignment(int row, int column, Qt::Alignment alignment)
{
    at(row, column).alignment = alignment;
    notifyRowsChanged(row, row);
}

} // namespace DV
