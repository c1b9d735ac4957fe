#pragma once

#include "GridCell.h"

#include <QVariant>

namespace DV {

class GridModel;

// The rows behind a grid. A source keeps its rows in whatever plain form suits it and
// describes a cell only when the view asks, so a million rows cost no per-cell objects.
// After changing its rows a source tells the attached model through the notify members.
class GridSource {
public:
    virtual ~GridSource();

    virtual int rowCount() const = 0;
    virtual int columnCount() const = 0;
    virtual void cell(int row, int column, GridCell &cell) const = 0;
    virtual QString headerText(int column) const;
    // The value a sort by this column orders the rows by (numbers compare as numbers).
    virtual QVariant sortKey(int row, int column) const;
    virtual QString toolTip(int row, int column) const;
    // Stores an edited text; false when the cell does not take it.
    virtual bool setCellText(int row, int column, const QString &text);

    void notifyReset();
    void notifyRowsAppended(int first, int last);
    void notifyRowsChanged(int firstRow, int lastRow);

private:
    friend class GridModel;
    GridModel *m_model = nullptr;
};

} // namespace DV
