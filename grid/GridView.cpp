#include "GridView.h"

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

QTableView *makeTable(QWidget *parent, GridModel *model, GridDelegate *delegate)
{
    auto *view = new QTableView(parent);
    view->setModel(model);
    view->setItemDelegate(delegate);
    view->setWordWrap(false);
    view->setCornerButtonEnabled(false);
    view->setDragEnabled(false);
    view->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked
                          | QAbstractItemView::EditKeyPressed);
    view->verticalHeader()->hide();
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view->verticalHeader()->setMinimumSectionSize(1);
    view->horizontalHeader()->setMinimumSectionSize(0);
    view->horizontalHeader()->setHighlightSections(false);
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
    m_head = makeTable(this, m_headModel, new GridDelegate(this));
    m_body = makeTable(this, m_bodyModel, m_delegate);
    m_head->setSelectionMode(QAbstractItemView::NoSelection);
    m_head->setFocusPolicy(Qt::NoFocus);
    m_head->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_head->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_head->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_head->horizontalHeader()->setStretchLastSection(false);
    m_head->setFrameShape(QFrame::NoFrame);
    m_body->setFrameShape(QFrame::NoFrame);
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
            emit buttonClicked(index.row(), index.column());
    });
    connect(m_body, &QTableView::doubleClicked, this,
            [this](const QModelIndex &index) { emit cellActivated(index.row(), index.column()); });
    connect(m_body->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex &current) {
        if (m_firstColumnKept)
            scrollSideways(0);
        emit currentCellChanged(current.row(), current.column());
    });
    setSelection(Selection::Rows);
    setFocusProxy(m_body);
    updateHeaderPlace();
}

void GridView::connectHeader(QTableView *view)
{
    view->horizontalHeader()->setSectionsClickable(true);
    connect(view->horizontalHeader(), &QHeaderView::sectionClicked, this, &GridView::headerClicked);
}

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

void GridView::updateHeaderPlace()
{
    const bool hasHead = m_headModel->rowCount() > 0;
    m_head->setVisible(hasHead);
    m_headSpacer->setVisible(hasHead);
    m_body->horizontalHeader()->setVisible(!hasHead);
    updateHeadHeight();
}

void GridView::updateHeadHeight()
{
    int height = m_head->horizontalHeader()->sizeHint().height();
    for (int r = 0; r < m_headModel->rowCount(); ++r)
        if (!m_head->isRowHidden(r))
            height += m_head->rowHeight(r);
    m_head->setFixedHeight(height);
}

bool GridView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_body->verticalScrollBar()
        && (event->type() == QEvent::Show || event->type() == QEvent::Hide))
        m_headSpacer->setFixedWidth(event->type() == QEvent::Show ? m_body->verticalScrollBar()->width() : 0);
    return QWidget::eventFilter(watched, event);
}

void GridView::setColumnWidth(int column, int width)
{
    m_head->setColumnWidth(column, width);
    m_body->setColumnWidth(column, width);
}

int GridView::columnWidth(int column) const
{
    return m_body->columnWidth(column);
}

void GridView::setColumnHidden(int column, bool hidden)
{
    m_head->setColumnHidden(column, hidden);
    m_body->setColumnHidden(column, hidden);
}

bool GridView::isColumnHidden(int column) const
{
    return m_body->isColumnHidden(column);
}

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
    const QItemSelection selection = m_body->selectionModel()->selection();
    if (selection.isEmpty())
        return false;
    first = selection.first().top();
    last = selection.first().bottom();
    for (const QItemSelectionRange &range : selection) {
        first = std::min(first, range.top());
        last = std::max(last, range.bottom());
    }
    return true;
}

void GridView::selectRows(int first, int last)
{
    const int columns = m_bodyModel->columnCount();
    if (columns == 0 || first < 0 || last < first || last >= m_bodyModel->rowCount())
        return;
    const QItemSelection selection(m_bodyModel->index(first, 0), m_bodyModel->index(last, columns - 1));
    m_body->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
}

void GridView::setCurrentCell(int row, int column)
{
    const QModelIndex index = m_bodyModel->index(row, column);
    if (index.isValid()) {
        // Among cells the highlight goes with the active cell, as a click or an arrow key
        // takes it; a row block stays selected while the active cell moves into it.
        const bool cells = m_body->selectionMode() != QAbstractItemView::NoSelection
            && m_body->selectionBehavior() == QAbstractItemView::SelectItems;
        m_body->selectionModel()->setCurrentIndex(index, cells ? QItemSelectionModel::ClearAndSelect
                                                               : QItemSelectionModel::NoUpdate);
    } else
        m_body->selectionModel()->clearCurrentIndex();
}

int GridView::currentRow() const
{
    return m_body->currentIndex().row();
}

int GridView::currentColumn() const
{
    return m_body->currentIndex().column();
}

void GridView::scrollToRow(int row)
{
    const int column = std::max(m_body->currentIndex().column(), 0);
    m_body->scrollTo(m_bodyModel->index(row, column));
}

void GridView::setFirstColumnKeptInView(bool kept)
{
    m_firstColumnKept = kept;
    scrollSideways(0);
}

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
