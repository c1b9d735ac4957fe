/*
 * Adapts a 0-based table view and its cell store to a grid addressed by 1-based row and column.
 * Program writes go straight into the stored cells and repaint the row. User edits arrive from the
 * view through Cells::setCellText, which passes them to userEdited, and that raises the matching
 * signal. An event filter on the view's body and viewport remembers the open editor, so commitEdit
 * can end it early, and turns Tab on the last cell into a signal.
 */
#include "IniEditorGrid.h"

#include "GridModel.h"
#include "GridTable.h"
#include "GridView.h"

#include <QChildEvent>
#include <QAbstractItemView>
#include <QComboBox>
#include <QKeyEvent>
#include <QTableView>
#include <QTimer>

// The stored cells; an edit the view commits goes back to the grid as a user edit.
class IniEditorGrid::Cells : public DV::GridTable {
public:
    Cells(IniEditorGrid &owner, int columns) : DV::GridTable(columns), m_owner(owner) {}

    bool setCellText(int row, int column, const QString &text) override
    {
        // A drop-down accepts only its own entries; empty text passes too, meaning nothing is
        // chosen.
        const DV::GridCell &cell = at(row, column);
        if (cell.kind == DV::CellKind::Combo && !text.isEmpty() && !cell.comboItems.contains(text))
            return false;
        // An editor closed without a change commits the text it was given: no edit.
        if (cell.editable && cell.text == text)
            return true;
        if (!DV::GridTable::setCellText(row, column, text))
            return false;
        // Told only after the base class took the text, so a refused edit raises no signal. The
        // indexes turn 1-based here: model row 7 is reported as row 8.
        m_owner.userEdited(row + 1, column + 1);
        return true;
    }

private:
    IniEditorGrid &m_owner;
};

IniEditorGrid::IniEditorGrid(DV::GridView *view, int columns, int rows, QObject *parent)
    : QObject(parent), m_cells(std::make_unique<Cells>(*this, columns)), m_view(view)
{
    m_cells->setRowCount(rows);
    m_view->setSelection(DV::GridView::Selection::Cells);
    m_view->setBodySource(m_cells.get());
    QTableView *body = m_view->bodyView();
    body->setSelectionMode(QAbstractItemView::SingleSelection);
    body->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked
                          | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    body->setTabKeyNavigation(true);
    // Two filters are needed: key presses reach the body, while cell editors are created as
    // children of its viewport.
    body->installEventFilter(this);
    m_viewport = body->viewport();
    m_viewport->installEventFilter(this);
    connect(m_view, &DV::GridView::buttonClicked, this,
            [this](int row, int column) { emit buttonClicked(row + 1, column + 1); });
    // The signal carries the cell being entered, not the one left. A negative row means there is
    // no current cell and is not reported.
    connect(m_view, &DV::GridView::currentCellChanged, this, [this](int row, int column) {
        if (row >= 0)
            emit leaveCell(row + 1, column + 1);
    });
    // A drop-down cell opens its list on the first click.
    connect(body, &QTableView::clicked, this, [this, body](const QModelIndex &index) {
        if (isChoiceCell(index.row() + 1, index.column() + 1) && !isLocked(index.row() + 1, index.column() + 1))
            body->edit(index);
    });
}

// Defined here because the unique_ptr member needs the complete Cells type to destroy it.
IniEditorGrid::~IniEditorGrid() = default;

void IniEditorGrid::userEdited(int row, int column)
{
    if (isChoiceCell(row, column))
        emit choiceChanged(row, column);
    else
        emit editChanged(row, column);
}

QString IniEditorGrid::text(int row, int column) const
{
    return m_cells->at(row - 1, column - 1).text;
}

// Writes to the stored cell directly instead of through setCellText, which is why no edit signal
// follows.
void IniEditorGrid::setText(int row, int column, const QString &text)
{
    m_cells->at(row - 1, column - 1).text = text;
    refreshRows(row, row);
}

void IniEditorGrid::clearCell(int row, int column)
{
    m_cells->at(row - 1, column - 1) = DV::GridCell();
    refreshRows(row, row);
}

// Locking a button turns it into plain text that keeps the caption, so unlocking it later gives an
// editable text cell; call setButtonCell to get the button back. Unlocking a button leaves it a
// button that cannot be typed into.
void IniEditorGrid::setLocked(int row, int column, bool locked)
{
    DV::GridCell &cell = m_cells->at(row - 1, column - 1);
    cell.editable = !locked && cell.kind != DV::CellKind::Button;
    if (cell.kind == DV::CellKind::Button && locked)
        cell.kind = DV::CellKind::Text;
    refreshRows(row, row);
}

// A button is not editable, yet it counts as unlocked, so the editable flag alone does not decide.
bool IniEditorGrid::isLocked(int row, int column) const
{
    const DV::GridCell &cell = m_cells->at(row - 1, column - 1);
    return !cell.editable && cell.kind != DV::CellKind::Button;
}

// Changes the kind but keeps the text and alignment the cell already had; call clearCell first if
// those should go.
void IniEditorGrid::setTextCell(int row, int column)
{
    DV::GridCell &cell = m_cells->at(row - 1, column - 1);
    cell.kind = DV::CellKind::Text;
    cell.comboItems.clear();
    cell.editable = true;
    refreshRows(row, row);
}

void IniEditorGrid::setButtonCell(int row, int column, const QString &caption)
{
    DV::GridCell &cell = m_cells->at(row - 1, column - 1);
    cell.kind = DV::CellKind::Button;
    cell.text = caption;
    cell.editable = false;
    cell.alignment = Qt::AlignCenter;
    refreshRows(row, row);
}

// The old text is dropped because it may not be among the new choices; choice then returns -1
// until one is set.
void IniEditorGrid::setChoiceCell(int row, int column, const QStringList &choices)
{
    DV::GridCell &cell = m_cells->at(row - 1, column - 1);
    cell.kind = DV::CellKind::Combo;
    cell.comboItems = choices;
    cell.text.clear();
    cell.editable = true;
    refreshRows(row, row);
}

bool IniEditorGrid::isChoiceCell(int row, int column) const
{
    return m_cells->at(row - 1, column - 1).kind == DV::CellKind::Combo;
}

QStringList IniEditorGrid::choices(int row, int column) const
{
    return m_cells->at(row - 1, column - 1).comboItems;
}

// Empty text is tested first, so a list that contains an empty entry still gives -1 for an unset
// cell. Text missing from the list gives -1 as well, from indexOf.
int IniEditorGrid::choice(int row, int column) const
{
    const DV::GridCell &cell = m_cells->at(row - 1, column - 1);
    return cell.text.isEmpty() ? -1 : int(cell.comboItems.indexOf(cell.text));
}

// With three choices, position 2 picks the last one, while 3 or -1 empties the cell.
void IniEditorGrid::setChoice(int row, int column, int position)
{
    DV::GridCell &cell = m_cells->at(row - 1, column - 1);
    cell.text = position >= 0 && position < cell.comboItems.size() ? cell.comboItems.at(position) : QString();
    refreshRows(row, row);
}

void IniEditorGrid::setHeaderText(int column, const QString &text)
{
    m_cells->setHeaderText(column - 1, text);
}

void IniEditorGrid::setBackColour(int row, int firstColumn, int lastColumn, const QColor &colour)
{
    m_cells->setColours(row - 1, firstColumn - 1, lastColumn - 1, colour, QColor());
    refreshRows(row, row);
}

// Whole pixels only, the remainder is lost: 100 twips become 6 pixels, which columnWidthTwips
// reads back as 90.
void IniEditorGrid::setColumnWidthTwips(int column, int twips)
{
    m_view->setColumnWidth(column - 1, twips / TwipsPerPixel);
}

int IniEditorGrid::columnWidthTwips(int column) const
{
    return m_view->columnWidth(column - 1) * TwipsPerPixel;
}

void IniEditorGrid::setRowHeightTwips(int row, int twips)
{
    m_view->bodyView()->setRowHeight(row - 1, twips / TwipsPerPixel);
}

int IniEditorGrid::rowHeightTwips(int row) const
{
    return m_view->bodyView()->rowHeight(row - 1) * TwipsPerPixel;
}

void IniEditorGrid::setActiveCell(int row, int column)
{
    m_view->setCurrentCell(row - 1, column - 1);
}

void IniEditorGrid::refreshRows(int firstRow, int lastRow)
{
    m_cells->notifyRowsChanged(firstRow - 1, lastRow - 1);
}

void IniEditorGrid::commitEdit()
{
    // A closed editor is hidden at once and deleted later: it has nothing left to commit.
    if (!m_openEditor || m_openEditor->isHidden()) {
        m_openEditor = nullptr;
        return;
    }
    // The member is cleared before committing, because the commit raises signals whose handlers
    // may call commitEdit again; the nested call then finds nothing to do.
    QWidget *editor = m_openEditor;
    m_openEditor = nullptr;
    QTableView *body = m_view->bodyView();
    // Both slots are protected in QAbstractItemView, hence the calls by name. The data must be
    // committed before the editor closes, or the entry would be lost; NoHint keeps the view from
    // moving on to another cell.
    QMetaObject::invokeMethod(body, "commitData", Q_ARG(QWidget *, editor));
    QMetaObject::invokeMethod(body, "closeEditor", Q_ARG(QWidget *, editor),
                              Q_ARG(QAbstractItemDelegate::EndEditHint, QAbstractItemDelegate::NoHint));
}

void IniEditorGrid::watchChoiceEditor(QWidget *editor)
{
    auto *combo = qobject_cast<QComboBox *>(editor);
    if (!combo)
        return;
    // The activated signal comes only from a user's choice, so filling the combo box from the cell
    // does not end the edit.
    connect(combo, &QComboBox::activated, this, [this] { commitEdit(); });
    // The editor is still being set up at this point, so the list opens on the next pass of the
    // event loop, when the width is final. Using the combo box as context drops the call if it is
    // destroyed first. A 200 pixel cell gets a 180 pixel list.
    QTimer::singleShot(0, combo, [combo] {
        if (!combo->isVisible())
            return;
        // The list is nine tenths as wide as its cell.
        combo->view()->window()->setFixedWidth(combo->width() * 9 / 10);
        combo->showPopup();
    });
}

bool IniEditorGrid::eventFilter(QObject *watched, QEvent *event)
{
    // Events also come while the view is being destroyed: compare pointers, call nothing on it.
    if (watched == m_viewport) {
        // A child is polished when it is about to be shown, which is the moment a new cell editor
        // becomes known here.
        if (event->type() == QEvent::ChildPolished) {
            if (auto *editor = qobject_cast<QWidget *>(static_cast<QChildEvent *>(event)->child())) {
                m_openEditor = editor;
                watchChoiceEditor(editor);
            }
        }
        return QObject::eventFilter(watched, event);
    }
    // Shift+Tab arrives as Key_Backtab and so is not caught here.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Tab) {
        const auto *body = static_cast<const QTableView *>(watched);
        // Hidden columns at the end are skipped: with five columns and the fifth hidden, the last
        // cell is in index 3.
        int lastColumn = m_cells->columnCount() - 1;
        while (lastColumn > 0 && body->isColumnHidden(lastColumn))
            --lastColumn;
        const QModelIndex current = body->currentIndex();
        if (current.row() == m_cells->rowCount() - 1 && current.column() == lastColumn) {
            // Returning true consumes the key, otherwise the view's own Tab navigation would wrap
            // round to the first cell.
            emit advance();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
