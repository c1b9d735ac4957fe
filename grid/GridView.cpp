/*
 * Two tables stacked in one widget act as a single grid: a fixed-height head over a scrolling
 * body, with a model and a delegate apiece. The constructor wires them together, passing the
 * body's sideways scroll values to the head's bar and the head's column widths to the body; the
 * public members then mostly forward to one table or both. Body rows go through the body view's
 * line functions, since in windowed mode a model row is not the grid's row number. The captions
 * come from the head while it has rows, else from the body, and a change to head rows or their
 * heights must end in updateHeadHeight.
 */
#include "GridView.h"

#include "GridBodyView.h"
#include "GridDelegate.h"
#include "GridPrinter.h"
#include "GridSource.h"

#include <QBoxLayout>
#include <QEvent>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>

namespace DV {

namespace {

// Returns the view in its own type, so the body keeps its GridBodyView members. Qt does not hand
// model or delegate to the view here; both belong to the GridView that created them.
template <class View>
View *setUpTable(View *view, GridModel *model, GridDelegate *delegate)
{
    view->setModel(model);
    view->setItemDelegate(delegate);
    view->setWordWrap(false);
    view->setCornerButtonEnabled(false);
    view->setDragEnabled(false);
    view->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked
                          | QAbstractItemView::EditKeyPressed);
    // Even hidden, the vertical header holds the row heights. Fixed keeps them as set by code, and
    // the minimum of 1 lets them go below the style's own limit.
    view->verticalHeader()->hide();
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view->verticalHeader()->setMinimumSectionSize(1);
    view->horizontalHeader()->setMinimumSectionSize(0);
    view->horizontalHeader()->setHighlightSections(false);
    // Pixel steps give the scroll values of both tables the same meaning, so one can be handed to
    // the other unchanged.
    view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    return view;
}

} // namespace

GridView::GridView(QWidget *parent)
    : QWidget(parent), m_headModel(new GridModel(this)), m_bodyModel(new GridModel(this)),
      m_delegate(new GridDelegate(this))
{
    // Each view its own delegate: a view warns of every editor of another view that its
    // delegate reports.
    m_head = setUpTable(new QTableView(this), m_headModel, new GridDelegate(this));
    m_body = setUpTable(new GridBodyView(m_bodyModel, this), m_bodyModel, m_delegate);
    m_head->setSelectionMode(QAbstractItemView::NoSelection);
    m_head->setFocusPolicy(Qt::NoFocus);
    // The hidden bar still holds the head's scroll position, which the body's bar sets.
    m_head->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_head->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_head->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_head->horizontalHeader()->setStretchLastSection(false);
    m_head->setFrameShape(QFrame::NoFrame);
    m_body->setFrameShape(QFrame::NoFrame);
    // Stands beside the head for the body's vertical scroll bar, so that both tables show columns
    // over the same width.
    m_headSpacer = new QWidget(this);
    m_headSpacer->setFixedWidth(0);

    auto *headRow = new QHBoxLayout;
    headRow->setContentsMargins(0, 0, 0, 0);
    headRow->setSpacing(0);
    headRow->addWidget(m_head);
    headRow->addWidget(m_headSpacer);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(headRow);
    layout->addWidget(m_body, 1);

    connect(m_body->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this](int x) {
        // Undoes the view's own sideways scrolling: to a clicked cell, with the wheel, while dragging.
        if (m_firstColumnKept && x != m_sidewaysOffset)
            m_body->horizontalScrollBar()->setValue(m_sidewaysOffset);
    });
    connect(m_body->horizontalScrollBar(), &QScrollBar::valueChanged, m_head->horizontalScrollBar(),
            &QScrollBar::setValue);
    connect(m_head->horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int column, int, int width) { m_body->setColumnWidth(column, width); });
    m_body->verticalScrollBar()->installEventFilter(this);
    connectHeader(m_head);
    connectHeader(m_body);
    connect(m_delegate, &GridDelegate::buttonClicked, this, [this](const QModelIndex &index) {
        if (index.model() == m_bodyModel)
            emit buttonClicked(m_body->lineOf(index), index.column());
    });
    connect(m_body, &QTableView::clicked, this,
            [this](const QModelIndex &index) { emit cellClicked(m_body->lineOf(index), index.column()); });
    connect(m_body, &QTableView::doubleClicked, this,
            [this](const QModelIndex &index) { emit cellActivated(m_body->lineOf(index), index.column()); });
    // The way back to the first column comes before the signal, so that a listener's own
    // scrollSideways call stands.
    connect(m_body, &GridBodyView::currentLineChanged, this, [this](int row, int column) {
        if (m_firstColumnKept)
            scrollSideways(0);
        emit currentCellChanged(row, column);
    });
    setSelection(Selection::Rows);
    setFocusProxy(m_body);
    updateHeaderPlace();
}

// Both headers are connected, but updateHeaderPlace leaves only one in view, so a click is
// reported once.
void GridView::connectHeader(QTableView *view)
{
    view->horizontalHeader()->setSectionsClickable(true);
    connect(view->horizontalHeader(), &QHeaderView::sectionClicked, this, &GridView::headerClicked);
}

// UniqueConnection keeps a second call from doubling the updates; it works because the slot is a
// member function, not a lambda. The direct call at the end is needed the first time, when
// setSource runs before the connections exist.
void GridView::setHeadSource(GridSource *source)
{
    m_headModel->setSource(source);
    connect(m_headModel, &QAbstractItemModel::modelReset, this, &GridView::updateHeaderPlace,
            Qt::UniqueConnection);
    connect(m_headModel, &QAbstractItemModel::rowsInserted, this, &GridView::updateHeaderPlace,
            Qt::UniqueConnection);
    updateHeaderPlace();
}

void GridView::setBodySource(GridSource *source)
{
    m_bodyModel->setSource(source);
}

void GridView::setBodyWindowed()
{
    m_body->setWindowed();
}

int GridView::rowCount() const
{
    return m_body->lineCount();
}

QModelIndex GridView::bodyIndex(int row, int column) const
{
    return m_body->indexOf(row, column);
}

void GridView::updateHeaderPlace()
{
    const bool hasHead = m_headModel->rowCount() > 0;
    m_head->setVisible(hasHead);
    m_headSpacer->setVisible(hasHead);
    m_body->horizontalHeader()->setVisible(!hasHead);
    updateHeadHeight();
}

// Adds the caption height and the rows not hidden: captions of 24 and three rows of 20, one of
// them hidden, give 24 + 20 + 20 = 64. The head has no frame, so nothing is added for one.
void GridView::updateHeadHeight()
{
    int height = m_head->horizontalHeader()->sizeHint().height();
    for (int r = 0; r < m_headModel->rowCount(); ++r)
        if (!m_head->isRowHidden(r))
            height += m_head->rowHeight(r);
    m_head->setFixedHeight(height);
}

// A bar 15 pixels wide that appears makes the spacer 15 wide, and 0 again when it goes. The event
// is only watched and still reaches the scroll bar.
bool GridView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_body->verticalScrollBar()
        && (event->type() == QEvent::Show || event->type() == QEvent::Hide))
        m_headSpacer->setFixedWidth(event->type() == QEvent::Show ? m_body->verticalScrollBar()->width() : 0);
    return QWidget::eventFilter(watched, event);
}

// A changed head width already reaches the body through sectionResized; the direct call also
// covers a head column that had this width before.
void GridView::setColumnWidth(int column, int width)
{
    m_head->setColumnWidth(column, width);
    m_body->setColumnWidth(column, width);
}

int GridView::columnWidth(int column) const
{
    return m_body->columnWidth(column);
}

// Hiding a head section resizes it to 0 and showing it restores its width; sectionResized passes
// both on, so the body gets its width back from the head.
void GridView::setColumnHidden(int column, bool hidden)
{
    m_head->setColumnHidden(column, hidden);
    m_body->setColumnHidden(column, hidden);
}

bool GridView::isColumnHidden(int column) const
{
    return m_body->isColumnHidden(column);
}

// A new default size also goes to the visible rows already there, so a height from
// setHeadRowHeight must be set after this call.
void GridView::setRowHeight(int height)
{
    m_body->verticalHeader()->setDefaultSectionSize(height);
    m_head->verticalHeader()->setDefaultSectionSize(height);
    updateHeadHeight();
}

void GridView::setHeadRowHeight(int row, int height)
{
    m_head->setRowHeight(row, height);
    updateHeadHeight();
}

void GridView::setHeadRowHidden(int row, bool hidden)
{
    m_head->setRowHidden(row, hidden);
    updateHeadHeight();
}

bool GridView::isHeadRowHidden(int row) const
{
    return m_head->isRowHidden(row);
}

void GridView::setSelection(Selection selection)
{
    switch (selection) {
    case Selection::None:
        m_body->setSelectionMode(QAbstractItemView::NoSelection);
        break;
    case Selection::Rows:
        m_body->setSelectionMode(QAbstractItemView::ContiguousSelection);
        m_body->setSelectionBehavior(QAbstractItemView::SelectRows);
        break;
    case Selection::Cells:
        m_body->setSelectionMode(QAbstractItemView::ContiguousSelection);
        m_body->setSelectionBehavior(QAbstractItemView::SelectItems);
        break;
    }
}

bool GridView::selectedRows(int &first, int &last) const
{
    return m_body->selectedLines(first, last);
}

void GridView::selectRows(int first, int last)
{
    m_body->selectLines(first, last);
}

// The mode is tested first because setSelection leaves the behaviour of the former choice in place
// for None.
void GridView::setCurrentCell(int row, int column)
{
    // Among cells the highlight goes with the active cell, as a click or an arrow key
    // takes it; a row block stays selected while the active cell moves into it.
    const bool cells = m_body->selectionMode() != QAbstractItemView::NoSelection
        && m_body->selectionBehavior() == QAbstractItemView::SelectItems;
    m_body->setCurrentLine(row, column, cells ? QItemSelectionModel::ClearAndSelect : QItemSelectionModel::NoUpdate);
}

int GridView::currentRow() const
{
    return m_body->currentLine();
}

int GridView::currentColumn() const
{
    return m_body->currentColumn();
}

void GridView::scrollToRow(int row)
{
    m_body->scrollToLine(row);
}

void GridView::openCellEditor(int row, int column, const std::function<void(QWidget *)> &setUp)
{
    m_body->openKeptEditor(row, column, setUp);
}

void GridView::closeCellEditor()
{
    m_body->closeKeptEditor();
}

QWidget *GridView::cellEditor() const
{
    return m_body->keptEditor();
}

void GridView::setFirstColumnKeptInView(bool kept)
{
    m_firstColumnKept = kept;
    scrollSideways(0);
}

// The offset is stored before the bar moves: the slot on valueChanged compares against it and
// would otherwise put the bar back to the old position.
void GridView::scrollSideways(int x)
{
    m_sidewaysOffset = x;
    m_body->horizontalScrollBar()->setValue(x);
}

void GridView::sortRows(int column, Qt::SortOrder order, int first, int last)
{
    m_bodyModel->sortRows(column, order, first, last);
}

int GridView::print(QPrinter *printer, const QString &title) const
{
    return GridPrinter(*this).print(printer, title);
}

} // namespace DV
