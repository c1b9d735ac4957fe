#pragma once

#include "GridCell.h"

#include <QAbstractTableModel>

#include <vector>

namespace DV {

class GridSource;

// Table model over a GridSource. It adds the row order of the last sort; every cell is
// asked from the source when the view paints it.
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

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // Orders the rows first..last (last -1: the last row) by the source's sort key of column.
    void sortRows(int column, Qt::SortOrder order, int first = 0, int last = -1);
    // The source row shown at a view row.
    int sourceRow(int viewRow) const;
    // The described cell at a view position.
    GridCell cellAt(int viewRow, int column) const;

private:
    friend class GridSource;
    void sourceReset();
    void sourceRowsAppended(int first, int last);
    void sourceRowsChanged(int firstRow, int lastRow);
    const GridCell &cachedCell(int viewRow, int column) const;

    GridSource *m_source = nullptr;
    std::vector<int> m_order; // empty while rows are in source order
    mutable GridCell m_cell;
    mutable int m_cellRow = -1;
    mutable int m_cellColumn = -1;
};

} // namespace DV
