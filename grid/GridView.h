#pragma once

#include "GridBodyView.h"
#include "GridModel.h"
#include "GridPrintLayout.h"

#include <QWidget>

#include <functional>

class QPrinter;

namespace DV {

class GridDelegate;
class GridSource;

// The spreadsheet-style grid: optional head rows that stay in view (with the column
// captions above them) over a scrolling body. Both parts share column widths, hidden
// columns and horizontal scrolling; rows are numbered per part from 0.
class GridView : public QWidget {
    Q_OBJECT

public:
    enum class Selection { None, Rows, Cells };

    explicit GridView(QWidget *parent = nullptr);

    void setHeadSource(GridSource *source);
    void setBodySource(GridSource *source);
    // The body's model then holds only the rows in view, and its scroll bar spans them all:
    // for a million rows. Rows are still numbered over all of them; sorting and printing
    // are not offered.
    void setBodyWindowed();
    int rowCount() const;
    // The body model's index showing that cell; invalid while the row is outside the window.
    QModelIndex bodyIndex(int row, int column) const;
    GridModel *headModel() const { return m_headModel; }
    GridModel *bodyModel() const { return m_bodyModel; }
    QTableView *headView() const { return m_head; }
    QTableView *bodyView() const { return m_body; }

    void setColumnWidth(int column, int width);
    int columnWidth(int column) const;
    void setColumnHidden(int column, bool hidden);
    bool isColumnHidden(int column) const;
    void setRowHeight(int height);
    void setHeadRowHeight(int row, int height);
    void setHeadRowHidden(int row, bool hidden);
    bool isHeadRowHidden(int row) const;

    // Rows: whole rows, one block at a time. Cells: one rectangular block.
    void setSelection(Selection selection);
    // The first and last body row of the selected block; false when nothing is selected.
    bool selectedRows(int &first, int &last) const;
    void selectRows(int first, int last);
    void setCurrentCell(int row, int column);
    int currentRow() const;
    int currentColumn() const;
    void scrollToRow(int row);
    // One editor kept open on a body cell; setUp prepares it each time it is made.
    void openCellEditor(int row, int column, const std::function<void(QWidget *editor)> &setUp);
    void closeCellEditor();
    QWidget *cellEditor() const;
    // Keeps the first column in view: the body then scrolls sideways only by
    // scrollSideways, and back to the first column whenever the current cell moves.
    void setFirstColumnKeptInView(bool kept);
    void scrollSideways(int x);

    void sortRows(int column, Qt::SortOrder order, int first = 0, int last = -1);

    // Prints the visible columns of the head and body rows; gives the number of pages.
    int print(QPrinter *printer, const QString &title = {}) const;
    // What the next printouts show around and of the cells.
    void setPrintLayout(const GridPrintLayout &layout) { m_printLayout = layout; }
    const GridPrintLayout &printLayout() const { return m_printLayout; }

signals:
    void headerClicked(int column);
    void buttonClicked(int row, int column);
    void cellClicked(int row, int column);
    void cellActivated(int row, int column);
    void currentCellChanged(int row, int column);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void updateHeadHeight();
    void updateHeaderPlace();
    void connectHeader(QTableView *view);

    GridModel *m_headModel;
    GridModel *m_bodyModel;
    QTableView *m_head;
    GridBodyView *m_body;
    QWidget *m_headSpacer;
    GridDelegate *m_delegate;
    GridPrintLayout m_printLayout;
    bool m_firstColumnKept = false;
    int m_sidewaysOffset = 0;   // the one sideways position while the first column is kept
};

} // namespace DV
