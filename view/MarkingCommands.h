#pragma once

#include "ResultRows.h"

#include <QObject>

#include <array>
#include <functional>

class MainWindow;
class QPoint;

// What the user does with the rows of a comparison: marks for copying, row selection,
// the sort by a column caption, the difference navigation and the grid's pop-up menu.
// Rows are numbered as the user sees them: data rows from 3 to the grid's MaxRows.
class MarkingCommands : public QObject {
    Q_OBJECT

public:
    explicit MarkingCommands(MainWindow &window);

    bool IsRowMarked(int row) const;
    // Marks or unmarks rows first to last (last -1: first alone), then shows the count.
    void SetRowMark(bool mark, int first, int last = -1);
    void ToggleRowMark(int row);
    bool AnyRowMarked() const;
    int32_t CountMarkedRows() const;
    void ShowMarkedCount();
    // Mark and Unmark: the selected rows, else the active data row.
    void MarkSelectedRows(bool mark);

    // 0 previous, 1 next.
    void GotoDifference(int direction);
    bool FindPrevDifference(int start);
    bool FindNextDifference(int start);
    bool IsDifferenceRow(int row) const;
    // Selects rows first to last (last -2: first alone) and makes the first the active row.
    bool SelectRows(int first, int last = -2);

    // A click on the caption of a column.
    void SortOnColumn(int column);
    // The column whose values a caption click sorts by.
    static int SortKeyColumn(int column);
    // A right click at a position inside the grid's rows.
    void ShowContextMenu(const QPoint &position);

private:
    enum SortOrder : uint8_t { Unsorted, Ascending, Descending };

    void ConnectGrid();
    void ConnectCommands();
    int ActiveRow() const;
    int BodyRow(int row) const;
    bool IsDataRow(int row) const;
    // Runs an event handler; an error ends it with a message box.
    void Guarded(const std::function<void()> &handler);

    MainWindow &w;
    std::array<SortOrder, ResultRows::ColumnCount> m_sortOrder{};
};
