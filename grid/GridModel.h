#pragma once

#include "GridCell.h"

#include <QAbstractTableModel>

#include <vector>

namespace DV {

class GridSource;

// Table model over a GridSource. It adds the row order of the last sort; every cell is
// asked from the source when the view paints it. Windowed, it shows only a run of the
// source's rows, so that a view over a million rows keeps no state for each of them.
class GridModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Role {
        BordersRole = Qt::UserRole + 1,
        KindRole,
        ComboItemsRole,
    };

    explicit GridModel(QObject *parent = nullptr);
    ~GridModel() override;

    void setSource(GridSource *source);
    GridSource *source() const { return m_source; }

    // From the first call on, shows at most rows source rows from top on.
    void setWindow(int top, int rows);
    bool isWindowed() const { return m_windowRows >= 0; }
    int windowTop() const { return m_top; }
    int windowRows() const { return m_windowRows; }
    // The source's rows, shown or not.
    int sourceRowCount() const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // Orders the source rows first..last (last -1: the last row) by the sort key of column.
    void sortRows(int column, Qt::SortOrder order, int first = 0, int last = -1);
    // The source row shown at a view row.
    int sourceRow(int viewRow) const;
    // The described cell at a view position.
    GridCell cellAt(int viewRow, int column) const;

signals:
    // Windowed: the source has more rows, which the window may not show.
    void sourceRowCountChanged();

private:
    friend class GridSource;
    int rowsInWindow() const;
    void moveWindow(int top);
    void sourceReset();
    void sourceRowsAppended(int first, int last);
    void sourceRowsChanged(int firstRow, int lastRow);
    const GridCell &cachedCell(int viewRow, int column) const;

    GridSource *m_source = nullptr;
    std::vector<int> m_order; // empty while rows are in source order
    int m_top = 0;            // the source row (in sort order) shown first
    int m_windowRows = -1;
    int m_shownRows = 0;      // windowed: the rows the model reports
    mutable GridCell m_cell;
    mutable int m_cellRow = -1;
    mutable int m_cellColumn = -1;
};

} // namespace DV
