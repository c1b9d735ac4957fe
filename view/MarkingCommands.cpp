/*
 * Lets the user sort, mark, select and step through the rows of the comparison grid. The
 * constructor wires grid signals and menu or toolbar actions to the commands, and these handlers
 * do nothing while the window is busy. Three row numberings meet here: user rows, body rows (user
 * row minus kFirstDataRow) and source rows, which the grid model looks up from body rows. Marks
 * are stored by source row, so they do not depend on the displayed order. Changes of marks go
 * through SetRowMark, which also refreshes the grid, the status text and the menu states.
 */
#include "MarkingCommands.h"

#include "DVError.h"
#include "GridView.h"
#include "MainWindow.h"
#include "MenuCommands.h"
#include "MessageBoxes.h"
#include "ResultGrid.h"
#include "UIGlobals.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPalette>
#include <QTableView>

namespace {

constexpr int kFirstDataRow = ResultGrid::HeaderRows + 1;

// Qt keeps override cursors on a stack, so each set needs one restore. Doing that in the
// destructor keeps the pair intact when an exception or an early return leaves the scope.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

} // namespace

// The window must already have its grid, menus and toolbar: the grid is used at once, and an
// action that does not exist yet stays unwired.
MarkingCommands::MarkingCommands(MainWindow &window) : QObject(&window), w(window)
{
    ConnectGrid();
    ConnectCommands();
}

void MarkingCommands::ConnectGrid()
{
    DV::GridView *grid = w.GridWidget();
    connect(grid, &DV::GridView::headerClicked, this,
            [this](int column) { Guarded([this, column] { SortOnColumn(column); }); });
    // The grid reports body rows counted from 0, while the commands take user rows, so body row 0
    // becomes row 3.
    connect(grid, &DV::GridView::cellActivated, this, [this](int bodyRow, int) {
        if (!w.IsBusy() && w.CompareShown())
            Guarded([this, bodyRow] { ToggleRowMark(bodyRow + kFirstDataRow); });
    });
    grid->bodyView()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grid->bodyView(), &QWidget::customContextMenuRequested, this,
            [this](const QPoint &position) { Guarded([this, position] { ShowContextMenu(position); }); });
}

void MarkingCommands::ConnectCommands()
{
    // The busy test runs when the action fires, not when it is wired, so one connection serves for
    // the life of the window.
    auto wire = [this](QAction *action, const std::function<void()> &command) {
        if (action)
            connect(action, &QAction::triggered, this, [this, command] {
                if (!w.IsBusy())
                    command();
            });
    };
    for (const char *name : {"mnuCtxMark", "mnuEdMark"})
        wire(w.MenuItem(QString::fromLatin1(name)), [this] { MarkSelectedRows(true); });
    for (const char *name : {"mnuCtxUnmark", "mnuEdUnmark"})
        wire(w.MenuItem(QString::fromLatin1(name)), [this] { MarkSelectedRows(false); });
    const auto next = [this] { Guarded([this] { GotoDifference(1); }); };
    const auto previous = [this] { Guarded([this] { GotoDifference(0); }); };
    wire(w.MenuItem(QStringLiteral("mnuEdDown")), next);
    wire(w.ToolItem(QStringLiteral("Down")), next);
    wire(w.MenuItem(QStringLiteral("mnuEdUp")), previous);
    wire(w.ToolItem(QStringLiteral("Up")), previous);
}

// Qt does not support exceptions that leave a slot, so a DV::Error has to end here. Other
// exception types are not caught.
void MarkingCommands::Guarded(const std::function<void()> &handler)
{
    try {
        handler();
    } catch (const DV::Error &e) {
        MessageBoxes::critical(MainWindow::AppTitle, e.description(), &w);
    }
}

int MarkingCommands::BodyRow(int row) const
{
    return row - kFirstDataRow;
}

bool MarkingCommands::IsDataRow(int row) const
{
    return row >= kFirstDataRow && row <= w.Grid()->MaxRows();
}

int MarkingCommands::ActiveRow() const
{
    const int bodyRow = w.GridWidget()->currentRow();
    return bodyRow < 0 ? 0 : bodyRow + kFirstDataRow;
}

// ---- marks ------------------------------------------------------------------------------

bool MarkingCommands::IsRowMarked(int row) const
{
    if (!IsDataRow(row))
        return false;
    // A body row is a position on screen; the model turns it into the source row that carries the
    // mark.
    return w.Grid()->rows().isMarked(w.GridWidget()->bodyModel()->sourceRow(BodyRow(row)));
}

void MarkingCommands::SetRowMark(bool mark, int first, int last)
{
    if (last == -1)
        last = first;
    // Clipping keeps header rows and rows past the end out: a request for rows 1 to 5 marks 3 to
    // 5. A range wholly outside the data leaves the loop with nothing to do.
    first = std::max(first, kFirstDataRow);
    last = std::min(last, w.Grid()->MaxRows());
    ResultRows &rows = w.Grid()->rows();
    const DV::GridModel *model = w.GridWidget()->bodyModel();
    // Displayed neighbours can lie far apart in source order, so the loop gathers the lowest and
    // highest source row touched. If rows 3 to 5 show sources 7, 2 and 4, one notice covers 2 to
    // 7. The inverted start values let the first row set both ends.
    int changedFirst = rows.rowCount();
    int changedLast = -1;
    for (int row = first; row <= last; ++row) {
        const int source = model->sourceRow(BodyRow(row));
        rows.setMarked(source, mark);
        changedFirst = std::min(changedFirst, source);
        changedLast = std::max(changedLast, source);
    }
    rows.notifyRowsChanged(changedFirst, changedLast);
    ShowMarkedCount();
    // The copy items depend on the marks, and marking a row changes no selection that would
    // refresh them.
    w.Commands()->UpdateMenuState();
}

void MarkingCommands::ToggleRowMark(int row)
{
    SetRowMark(!IsRowMarked(row), row, -1);
}

bool MarkingCommands::AnyRowMarked() const
{
    return CountMarkedRows() > 0;
}

int32_t MarkingCommands::CountMarkedRows() const
{
    return w.Grid()->rows().markedCount();
}

void MarkingCommands::ShowMarkedCount()
{
    const int32_t count = CountMarkedRows();
    w.SetStatus(count <= 0 ? QString() : QString::number(count) + QStringLiteral(" File(s) Marked"));
}

void MarkingCommands::MarkSelectedRows(bool mark)
{
    WaitCursor wait;
    int first = 0;
    int last = 0;
    if (UIGlobals::GetSelectedRows(w.GridWidget(), first, last, ResultGrid::HeaderRows))
        SetRowMark(mark, first, last);
    else if (IsDataRow(ActiveRow()))
        SetRowMark(mark, ActiveRow(), -1);
}

// ---- selection and differences ----------------------------------------------------------

bool MarkingCommands::SelectRows(int first, int last)
{
    if (last == -2)
        last = first;
    DV::GridView *grid = w.GridWidget();
    // The header rows are not part of the selectable rows.
    const int firstBody = std::max(BodyRow(first), 0);
    const int lastBody = BodyRow(last);
    // A range that ends in the header rows selects nothing but still counts as success.
    if (lastBody < firstBody)
        return true;
    grid->selectRows(firstBody, lastBody);
    // The active column is kept, but moves up to the ordinal column when there is none or it lies
    // before that one.
    grid->setCurrentCell(firstBody, std::max(grid->currentColumn(), int(ResultRows::ColOrdinal)));
    grid->scrollToRow(firstBody);
    return true;
}

bool MarkingCommands::IsDifferenceRow(int row) const
{
    if (!IsDataRow(row))
        return false;
    // A difference is recognised by what the grid shows: an ordinal cell with a background of its
    // own, other than the palette's base colour. A change to the row colours therefore changes
    // what the navigation finds.
    const QColor back = w.GridWidget()->bodyModel()->cellAt(BodyRow(row), ResultRows::ColOrdinal).back;
    return back.isValid() && back != QApplication::palette().color(QPalette::Base);
}

bool MarkingCommands::FindNextDifference(int start)
{
    const int last = w.Grid()->MaxRows();
    // The search starts after the given row, so repeated calls advance. A start of 2, the last
    // header row, begins at row 3.
    for (int row = std::max(start + 1, kFirstDataRow); row <= last; ++row)
        if (IsDifferenceRow(row))
            return SelectRows(row, row);
    return false;
}

bool MarkingCommands::FindPrevDifference(int start)
{
    for (int row = std::min(start - 1, w.Grid()->MaxRows()); row >= kFirstDataRow; --row)
        if (IsDifferenceRow(row))
            return SelectRows(row, row);
    return false;
}

void MarkingCommands::GotoDifference(int direction)
{
    if (w.Grid()->MaxRows() <= ResultGrid::HeaderRows) {
        w.SetStatus(QStringLiteral("No difference to find"));
        return;
    }
    // Without an active row the start is the last header row: Next then searches from the first
    // data row, and Previous finds nothing.
    const int start = std::max(ActiveRow(), ResultGrid::HeaderRows);
    if (direction == 1)
        w.SetStatus(FindNextDifference(start) ? QString() : QStringLiteral("No 'Next Difference' to move to"));
    else if (direction == 0)
        w.SetStatus(FindPrevDifference(start) ? QString() : QStringLiteral("No 'Previous Difference' to move to"));
}

// ---- sort and pop-up menu ---------------------------------------------------------------

int MarkingCommands::SortKeyColumn(int column)
{
    // Ordinal, size and date captions sort by separate key columns; other columns are their own
    // key.
    switch (column) {
    case ResultRows::ColOrdinal:
        return ResultRows::ColKeyOrdinal;
    case ResultRows::ColLeftSize:
        return ResultRows::ColKeyLeftSize;
    case ResultRows::ColLeftDate:
        return ResultRows::ColKeyLeftDate;
    case ResultRows::ColRightSize:
        return ResultRows::ColKeyRightSize;
    case ResultRows::ColRightDate:
        return ResultRows::ColKeyRightDate;
    default:
        return column;
    }
}

void MarkingCommands::SortOnColumn(int column)
{
    if (w.IsBusy() || column < ResultRows::ColOrdinal || column >= ResultRows::ColumnCount
        || w.GridModeValue() == MainWindow::GridEmpty)
        return;
    WaitCursor wait;
    const int key = SortKeyColumn(column);
    // The first click on a caption sorts ascending, the second descending, the third ascending
    // again. The order is remembered per key column and is not reset when another column is
    // sorted.
    const bool descending = m_sortOrder[size_t(key)] == Ascending;
    m_sortOrder[size_t(key)] = descending ? Descending : Ascending;
    w.GridWidget()->sortRows(key, descending ? Qt::DescendingOrder : Qt::AscendingOrder);
    w.SetStatus(descending ? QStringLiteral("Descending Sort") : QStringLiteral("Ascending Sort"));
}

void MarkingCommands::ShowContextMenu(const QPoint &position)
{
    if (w.IsBusy())
        return;
    QTableView *body = w.GridWidget()->bodyView();
    const QModelIndex index = body->indexAt(position);
    if (!index.isValid())
        return;
    int first = 0;
    int last = 0;
    // A selection of two or more rows is kept, so that Mark and Unmark can act on it. Otherwise
    // the clicked row becomes the active one, which the item commands work on.
    if (!(w.GridWidget()->selectedRows(first, last) && first < last))
        SelectRows(index.row() + kFirstDataRow);
    // This must follow the selection above, since the states are worked out from the active row.
    w.Commands()->UpdateMenuState();
    w.ContextMenu()->popup(body->viewport()->mapToGlobal(position));
}
