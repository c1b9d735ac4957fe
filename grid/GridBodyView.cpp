/*
 * Shows a model's rows as a plain table or, once windowed, through a model that holds just the
 * rows in view while the vertical scroll bar counts the source's lines. A change of the bar's
 * value reaches placeWindow, which moves the model's window and has showKeptState put back the
 * current cell, the selection and the kept editor as far as they fall inside it. These are stored
 * as line numbers, because an index becomes invalid when its row leaves the window. m_moving marks
 * such moves, so that the selection model's signals don't overwrite the stored lines.
 */
#include "GridBodyView.h"

#include "GridModel.h"
#include "GridSource.h"

#include <QApplication>
#include <QHeaderView>
#include <QPointer>
#include <QScopedValueRollback>
#include <QScrollBar>

#include <algorithm>

namespace DV {

GridBodyView::GridBodyView(GridModel *model, QWidget *parent) : QTableView(parent), m_model(model)
{
    setModel(model);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int top) {
        if (isWindowed())
            placeWindow(top);
    });
    connect(model, &QAbstractItemModel::modelReset, this, &GridBodyView::forgetLines);
    // Rows appended beyond a full window insert nothing in the model, so this signal is what
    // lengthens the scroll bar's range.
    connect(model, &GridModel::sourceRowCountChanged, this, &GridBodyView::updateGeometries);
}

void GridBodyView::setWindowed()
{
    // Scrolling by item makes the bar's value a whole row number, which the rest of the class uses
    // as a line.
    setVerticalScrollMode(ScrollPerItem);
    // One row more than fits whole fills the strip at the edge: 205 pixels with rows of 20 hold 10
    // whole rows, so the window gets 11.
    m_model->setWindow(0, rowsInView() + 1);
    updateGeometries();
}

bool GridBodyView::isWindowed() const
{
    return m_model->isWindowed();
}

int GridBodyView::lineCount() const
{
    return m_model->sourceRowCount();
}

int GridBodyView::lineOf(const QModelIndex &index) const
{
    return index.isValid() ? m_model->windowTop() + index.row() : -1;
}

QModelIndex GridBodyView::indexOf(int line, int column) const
{
    return m_model->index(line - m_model->windowTop(), column);
}

int GridBodyView::currentLine() const
{
    // The view's own current index is invalid while its line is outside the window, so the stored
    // line answers instead.
    return isWindowed() ? m_currentLine : currentIndex().row();
}

int GridBodyView::currentColumn() const
{
    return isWindowed() ? m_currentColumn : currentIndex().column();
}

void GridBodyView::setCurrentLine(int line, int column, QItemSelectionModel::SelectionFlags command)
{
    // A new current cell is scrolled into view; outside the window it needs to be shown first.
    if (isWindowed() && line >= 0 && line < lineCount() && !indexOf(line, column).isValid())
        scrollToLine(line);
    // Looked up after the scroll, since the move gives the line another view row.
    const QModelIndex index = indexOf(line, column);
    if (index.isValid())
        selectionModel()->setCurrentIndex(index, command);
    else
        selectionModel()->clearCurrentIndex();
}

bool GridBodyView::selectedLines(int &first, int &last) const
{
    if (isWindowed()) {
        first = m_selected.top;
        last = m_selected.bottom;
        // A top of -1 means no selection; first and last are then -1 too.
        return first >= 0;
    }
    const QItemSelection selection = selectionModel()->selection();
    if (selection.isEmpty())
        return false;
    first = selection.first().top();
    last = selection.first().bottom();
    // Gives the span over the ranges, gaps included: rows 2 to 4 and 8 to 9 are reported as 2 and
    // 9.
    for (const QItemSelectionRange &range : selection) {
        first = std::min(first, range.top());
        last = std::max(last, range.bottom());
    }
    return true;
}

void GridBodyView::selectLines(int first, int last)
{
    const int columns = m_model->columnCount();
    if (columns == 0 || first < 0 || last < first || last >= lineCount())
        return;
    if (isWindowed()) {
        // The block may reach far beyond the window, so it is stored in lines and showKeptState
        // selects the part in view. m_moving keeps selectionChanged from cutting the stored block
        // down to that part.
        m_selected = {first, last, 0, columns - 1};
        showKeptState();
        return;
    }
    selectionModel()->select(QItemSelection(indexOf(first, 0), indexOf(last, columns - 1)),
                             QItemSelectionModel::ClearAndSelect);
}

void GridBodyView::scrollToLine(int line, ScrollHint hint)
{
    if (!isWindowed()) {
        QTableView::scrollTo(m_model->index(line, std::max(currentIndex().column(), 0)), hint);
        return;
    }
    const int shown = rowsInView();
    QScrollBar *bar = verticalScrollBar();
    // The range is renewed before the value is set, because setValue limits the value to it. With
    // 1000 lines and 20 shown it is 0 to 980.
    bar->setRange(0, std::max(lineCount() - shown, 0));
    bar->setPageStep(shown);
    int top = bar->value();
    switch (hint) {
    case EnsureVisible:
        if (line < top)
            top = line;
        else if (line >= top + shown)
            top = line - shown + 1;
        break;
    case PositionAtTop:
        top = line;
        break;
    case PositionAtBottom:
        top = line - shown + 1;
        break;
    case PositionAtCenter:
        top = line - shown / 2;
        break;
    }
    // A top below 0 or past the end is limited by the bar. A changed value calls placeWindow
    // through the constructor's connection before this returns, so callers can ask indexOf for the
    // line right after.
    bar->setValue(top);
}

// The table scrolls to a cell that becomes current. While the window moves that is ignored, as it
// would set the bar again and start a second move inside the first.
void GridBodyView::scrollTo(const QModelIndex &index, ScrollHint hint)
{
    if (!isWindowed())
        QTableView::scrollTo(index, hint);
    else if (!m_moving && index.isValid())
        scrollToLine(lineOf(index), hint);
}

// As the table searches its rows: typed keys find the next line that starts with them, in
// the current column; the same key again and again steps through the lines starting with it.
void GridBodyView::keyboardSearch(const QString &search)
{
    const int lines = lineCount();
    if (!isWindowed() || lines == 0 || m_model->columnCount() == 0) {
        QTableView::keyboardSearch(search);
        return;
    }
    // Has to be worked out before the timer restarts. An empty search, or a pause longer than the
    // input interval, begins a new text.
    const bool goesOn = !search.isEmpty() && m_typedTime.isValid()
        && m_typedTime.elapsed() <= QApplication::keyboardInputInterval();
    m_typedTime.start();
    m_typed = goesOn ? m_typed + search : search;
    // "aa" counts as the same key pressed twice and searches for "a" again, while "aab" is
    // searched for as it stands.
    const bool sameKey = m_typed.size() > 1 && m_typed.count(m_typed.back()) == m_typed.size();
    const QString wanted = sameKey ? QString(m_typed.front()) : m_typed;
    const int column = std::max(m_currentColumn, 0);
    int line = std::max(m_currentLine, 0);
    // A new search starts behind the current line. A longer text tries the current line first, so
    // typing "b" and then "e" stays on "bear".
    if ((!goesOn && m_currentLine >= 0) || sameKey)
        line = (line + 1) % lines;
    // Wraps at the end and tries each line once, so a text found nowhere costs one source call per
    // line.
    for (int tried = 0; tried < lines; ++tried, line = (line + 1) % lines) {
        GridCell cell;
        // Asks the source, since the model has indexes just for the window. The offset may be
        // negative or past the window; sourceRow adds the top again.
        m_model->source()->cell(m_model->sourceRow(line - m_model->windowTop()), column, cell);
        if (cell.text.startsWith(wanted, Qt::CaseInsensitive)) {
            scrollToLine(line);
            setCurrentIndex(indexOf(line, column));
            return;
        }
    }
}

void GridBodyView::openKeptEditor(int line, int column, const EditorSetUp &setUp)
{
    // Only one editor is kept, so the earlier one goes first, even if the new line turns out to be
    // outside the window and nothing is opened.
    closeKeptEditor();
    const QModelIndex index = indexOf(line, column);
    if (!index.isValid())
        return;
    m_editorLine = line;
    m_editorColumn = column;
    // setUp must hold a function: makeKeptEditor calls it without a test, now and at each later
    // remake.
    m_editorSetUp = setUp;
    makeKeptEditor(index);
}

void GridBodyView::makeKeptEditor(const QModelIndex &index)
{
    openPersistentEditor(index);
    if (QWidget *editor = indexWidget(index))
        m_editorSetUp(editor);
}

void GridBodyView::remakeKeptEditor()
{
    const QModelIndex index = indexOf(m_editorLine, m_editorColumn);
    // This runs from the event loop, so the editor may have been closed, its line may have left
    // again, or an earlier queued call may have made it already.
    if (m_editorLine < 0 || !index.isValid() || indexWidget(index))
        return;
    // The focus goes back to the editor only if it had it.
    const QPointer<QWidget> focus = window()->focusWidget();
    // The set-up may handle events; focus is a QPointer, which turns null if its widget is deleted
    // meanwhile.
    makeKeptEditor(index);
    if (!m_editorHadFocus && focus)
        focus->setFocus();
}

void GridBodyView::closeKeptEditor()
{
    if (m_editorLine < 0)
        return;
    // With the line outside the window there is no widget to close, and forgetting the line is
    // enough to stop a remake.
    const QModelIndex index = indexOf(m_editorLine, m_editorColumn);
    if (index.isValid())
        closePersistentEditor(index);
    m_editorLine = -1;
    m_editorSetUp = {};
}

QWidget *GridBodyView::keptEditor() const
{
    // Null also while the line is outside the window, though the editor is still to be remade.
    return m_editorLine < 0 ? nullptr : indexWidget(indexOf(m_editorLine, m_editorColumn));
}

int GridBodyView::rowsInView() const
{
    // Counts whole rows of the default height. Both limits of 1 matter: one avoids a division by
    // zero, the other keeps page steps above 0 in a view without height.
    return std::max(1, viewport()->height() / std::max(1, verticalHeader()->defaultSectionSize()));
}

void GridBodyView::updateGeometries()
{
    if (!isWindowed()) {
        QTableView::updateGeometries();
        return;
    }
    QScrollBar *bar = verticalScrollBar();
    {
        // The table fits the bar and the rows' offset to the window; both stay with the lines.
        const QSignalBlocker blocker(bar);
        const int top = bar->value();
        const int most = bar->maximum();
        const int page = bar->pageStep();
        bar->setValue(0);   // the rows shown from the window's first on
        QTableView::updateGeometries();
        bar->setRange(0, most);
        bar->setPageStep(page);
        bar->setValue(top);
    }
    const int shown = rowsInView();
    bar->setRange(0, std::max(lineCount() - shown, 0));
    bar->setPageStep(shown);
    // Called even if the bar's value stayed the same, because a resize alone changes how many rows
    // the window needs.
    placeWindow(bar->value());
}

void GridBodyView::scrollContentsBy(int dx, int dy)
{
    // Windowed, the rows stay in place and the window moves under them.
    QTableView::scrollContentsBy(dx, isWindowed() ? 0 : dy);
}

QModelIndex GridBodyView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    if (!isWindowed())
        return QTableView::moveCursor(action, modifiers);
    if (m_currentLine < 0) {
        scrollToLine(0);   // the table's first cell
        return QTableView::moveCursor(action, modifiers);
    }
    const int last = lineCount() - 1;
    if (action == MoveUp || action == MoveDown || action == MovePageUp || action == MovePageDown) {
        const int step = action == MoveUp || action == MoveDown ? 1 : rowsInView();
        const bool up = action == MoveUp || action == MovePageUp;
        const int line = std::clamp(up ? m_currentLine - step : m_currentLine + step, 0, last);
        scrollToLine(line);
        return indexOf(line, m_currentColumn);
    }
    // The table finds the column, from the current line in view.
    scrollToLine(m_currentLine);
    const int row = m_currentLine - m_model->windowTop();
    const QModelIndex moved = QTableView::moveCursor(action, modifiers);
    if (!moved.isValid())
        return moved;
    // The table's answer knows just the window's rows. Ctrl with Home or End becomes the first or
    // last line; Next and Previous that left the row go one line on, wrapping from the last line
    // to the first and back.
    int line = m_currentLine;
    if ((action == MoveHome || action == MoveEnd) && (modifiers & Qt::ControlModifier))
        line = action == MoveHome ? 0 : last;
    else if ((action == MoveNext || action == MovePrevious) && moved.row() != row)
        line = action == MoveNext ? (line < last ? line + 1 : 0) : (line > 0 ? line - 1 : last);
    else
        return moved;
    // After the scroll only the column of moved still holds, as its row belonged to the earlier
    // window.
    scrollToLine(line);
    return indexOf(line, moved.column());
}

void GridBodyView::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    // Read before the table scrolls to the cell, which can move the window.
    const int line = lineOf(current);
    const int column = current.column();
    // During a window move the change comes from showing the stored cell again, so it is neither
    // stored nor announced.
    if (isWindowed() && !m_moving) {
        m_currentLine = line;
        m_currentColumn = column;
    }
    QTableView::currentChanged(current, previous);
    if (!m_moving)
        emit currentLineChanged(line, column);
}

void GridBodyView::selectionChanged(const QItemSelection &selected, const QItemSelection &deselected)
{
    if (isWindowed() && !m_moving) {
        m_selected = {};
        for (const QItemSelectionRange &range : selectionModel()->selection()) {
            const Block block{lineOf(range.topLeft()), lineOf(range.bottomRight()), range.left(), range.right()};
            m_selected = m_selected.top < 0 ? block
                                            : Block{std::min(m_selected.top, block.top), std::max(m_selected.bottom, block.bottom),
                                                    std::min(m_selected.left, block.left), std::max(m_selected.right, block.right)};
        }
    }
    QTableView::selectionChanged(selected, deselected);
}

void GridBodyView::placeWindow(int top)
{
    const int shown = rowsInView();
    const int most = std::max(lineCount() - shown, 0);
    top = std::clamp(top, 0, most);
    // At the end the window starts a line early, for the row the table shows partly above.
    const int first = top > 0 && top == most ? top - 1 : top;
    if (first != m_model->windowTop() || shown + 1 != m_model->windowRows()) {
        const QScopedValueRollback<bool> moving(m_moving, true);
        // The kept editor is made again when its line comes back.
        if (QWidget *editor = keptEditor(); editor && (m_editorLine < first || m_editorLine > first + shown)) {
            m_editorHadFocus = editor == window()->focusWidget();
            if (m_editorHadFocus)
                setFocus();
            // Closed before setWindow, since indexOf counts from the current window top and the
            // index dies with the move.
            closePersistentEditor(indexOf(m_editorLine, m_editorColumn));
        }
        m_model->setWindow(first, shown + 1);
        showKeptState();
    }
    // Also needed without a move: a few pixels of height change the offset but not the number of
    // rows.
    alignRows();
}

// Scrolled to the end, the table puts the last line on the bottom edge.
void GridBodyView::alignRows()
{
    // The window's top is below the bar's value just when placeWindow started it a line early.
    const bool atEnd = m_model->windowTop() < verticalScrollBar()->value();
    // 21 rows of 20 pixels in a viewport of 410 give 420 - 410 = 10, hiding the upper half of the
    // first row.
    const int offset = atEnd ? std::max(verticalHeader()->length() - viewport()->height(), 0) : 0;
    if (offset == verticalHeader()->offset())
        return;
    verticalHeader()->setOffset(offset);
    viewport()->update();
    // Editors are widgets of their own, so repainting the viewport doesn't move them.
    updateEditorGeometries();
}

// Shows the current cell, the selection and the kept editor as far as the window holds them.
void GridBodyView::showKeptState()
{
    // Inside placeWindow the flag is already set and is restored to true; called from selectLines
    // it goes back to false.
    const QScopedValueRollback<bool> moving(m_moving, true);
    const QModelIndex current = indexOf(m_currentLine, m_currentColumn);
    if (current != currentIndex()) {
        if (current.isValid())
            selectionModel()->setCurrentIndex(current, QItemSelectionModel::NoUpdate);
        else
            selectionModel()->clearCurrentIndex();
    }
    QItemSelection shown;
    const int top = std::max(m_selected.top, m_model->windowTop());
    const int bottom = std::min(m_selected.bottom, m_model->windowTop() + m_model->rowCount() - 1);
    if (m_selected.top >= 0 && top <= bottom)
        shown.select(indexOf(top, m_selected.left), indexOf(bottom, m_selected.right));
    if (shown != selectionModel()->selection())
        selectionModel()->select(shown, QItemSelectionModel::ClearAndSelect);
    // Made from the event loop: its set-up may handle events, which the move is no place for.
    if (m_editorLine >= 0 && indexOf(m_editorLine, m_editorColumn).isValid())
        QMetaObject::invokeMethod(this, &GridBodyView::remakeKeptEditor, Qt::QueuedConnection);
}

// After a reset a stored line could name a different row. A remake still queued finds the editor
// line at -1 and does nothing.
void GridBodyView::forgetLines()
{
    m_currentLine = -1;
    m_currentColumn = -1;
    m_selected = {};
    m_editorLine = -1;
    m_editorSetUp = {};
}

} // namespace DV
