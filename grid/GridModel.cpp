/*
 * Presents a GridSource's rows to Qt's views, in source order or in the order m_order holds after
 * a sort. A view row plus m_top is a position in that order, and sourceRow turns it into the
 * source's row for reading and writing cells. Reads share a cache of one cell, so a change of
 * contents, order or window top sets m_cellRow to -1. Once windowed, rowCount reports m_shownRows,
 * which has to change in step with the begin and end calls the views receive.
 */
#include "GridModel.h"

#include "GridSource.h"

#include <QBrush>

#include <algorithm>
#include <numeric>

namespace DV {

namespace {

struct SortKey {
    QString text;
    double number = 0;
    uint8_t rank = 0; // 0 empty, 1 number, 2 text: empties first, then numbers, then texts
};

SortKey makeKey(const QVariant &value)
{
    SortKey key;
    // Invalid and null values keep rank 0, as does an empty text below.
    if (!value.isValid() || value.isNull())
        return key;
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        key.rank = 1;
        key.number = value.toDouble();
        return key;
    default:
        // Digits held as text rank as text: "10" comes after every number, and before "9".
        key.text = value.toString();
        key.rank = key.text.isEmpty() ? 0 : 2;
        return key;
    }
}

// Compares by rank, then within the rank. Two empties both have an empty text, so neither is less
// and they count as equal.
bool keyLess(const SortKey &a, const SortKey &b)
{
    if (a.rank != b.rank)
        return a.rank < b.rank;
    if (a.rank == 1)
        return a.number < b.number;
    return a.text.compare(b.text, Qt::CaseInsensitive) < 0;
}

} // namespace

GridModel::GridModel(QObject *parent) : QAbstractTableModel(parent) { }

GridModel::~GridModel()
{
    // The source is not deleted here; it just loses its pointer to the model that is going away.
    if (m_source)
        m_source->m_model = nullptr;
}

void GridModel::setSource(GridSource *source)
{
    beginResetModel();
    // The former source is let go but not deleted. A null source is allowed and gives a model of
    // no rows and columns.
    if (m_source)
        m_source->m_model = nullptr;
    m_source = source;
    if (m_source)
        m_source->m_model = this;
    m_order.clear();
    m_cellRow = -1;
    m_top = 0;
    // Needs the new source and top in place, as rowsInWindow reads both. The window's size is
    // kept, so a windowed model stays windowed.
    m_shownRows = rowsInWindow();
    endResetModel();
}

int GridModel::sourceRowCount() const
{
    return m_source ? m_source->rowCount() : 0;
}

int GridModel::rowsInWindow() const
{
    // With 100 source rows, top 95 and a window of 21 this is 5; a top past the end gives 0.
    return std::clamp(sourceRowCount() - m_top, 0, std::max(m_windowRows, 0));
}

void GridModel::setWindow(int top, int rows)
{
    // Until now rowCount came from the source and m_shownRows was not kept up. It takes over the
    // count the views know before the next line switches modes.
    if (!isWindowed())
        m_shownRows = rowCount();
    m_windowRows = rows;
    // Fewer rows first, then the move, then more rows: at each step the rows the model
    // reports are the rows it announced.
    const int target = std::clamp(sourceRowCount() - top, 0, rows);
    // Moving a window of 21 from top 900 to 990 over 1000 rows gives a target of 10: 11 rows are
    // removed, then the window moves, and none are inserted.
    const int kept = std::min(m_shownRows, target);
    if (kept < m_shownRows) {
        beginRemoveRows({}, kept, m_shownRows - 1);
        m_shownRows = kept;
        endRemoveRows();
    }
    moveWindow(top);
    if (target > m_shownRows) {
        beginInsertRows({}, m_shownRows, target - 1);
        m_shownRows = target;
        endInsertRows();
    }
}

// The views' indexes move with their rows; those of rows leaving the window become invalid.
void GridModel::moveWindow(int top)
{
    if (top == m_top)
        return;
    // Announced as a layout change and not a reset, so views keep their state for rows that stay.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex &index : before) {
        // With the top going from 100 to 103, row 5 becomes row 2, while row 1 would be -2 and
        // gets an invalid index.
        const int row = index.row() + m_top - top;
        after.append(row >= 0 && row < m_shownRows ? createIndex(row, index.column()) : QModelIndex());
    }
    changePersistentIndexList(before, after);
    m_top = top;
    // The same view row now stands for another line, so the cached cell no longer fits it.
    m_cellRow = -1;
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

int GridModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid() || !m_source)
        return 0;
    return isWindowed() ? m_shownRows : m_source->rowCount();
}

int GridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() || !m_source ? 0 : m_source->columnCount();
}

int GridModel::sourceRow(int viewRow) const
{
    // viewRow may be negative or past the window, as in the view's key search, as long as the sum
    // is an existing row. m_order, unless empty, has an entry for each source row.
    const int row = m_top + viewRow;
    return m_order.empty() ? row : m_order[size_t(row)];
}

GridCell GridModel::cellAt(int viewRow, int column) const
{
    return cachedCell(viewRow, column);
}

// A view asks for several roles of a cell in turn, and the cache makes that one source call. The
// reference holds the cell until another one is asked for; a source must be set.
const GridCell &GridModel::cachedCell(int viewRow, int column) const
{
    if (viewRow != m_cellRow || column != m_cellColumn) {
        // The source fills a fresh cell, so fields it leaves alone have their defaults and not the
        // previous cell's values.
        m_cell = GridCell();
        m_source->cell(sourceRow(viewRow), column, m_cell);
        m_cellRow = viewRow;
        m_cellColumn = column;
    }
    return m_cell;
}

QVariant GridModel::data(const QModelIndex &index, int role) const
{
    if (!m_source || !index.isValid())
        return {};
    if (role == Qt::ToolTipRole)
        return m_source->toolTip(sourceRow(index.row()), index.column());
    const GridCell &c = cachedCell(index.row(), index.column());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return c.kind == CellKind::Picture ? QVariant() : QVariant(c.text);
    case Qt::BackgroundRole:
        return c.back.isValid() ? QVariant(QBrush(c.back)) : QVariant();
    case Qt::ForegroundRole:
        return c.fore.isValid() ? QVariant(QBrush(c.fore)) : QVariant();
    case Qt::TextAlignmentRole:
        return QVariant(int(c.alignment));
    case Qt::DecorationRole:
        return c.picture.isNull() ? QVariant() : QVariant(c.picture);
    case BordersRole:
        return c.borders ? QVariant(int(c.borders)) : QVariant();
    case KindRole:
        return int(c.kind);
    case ComboItemsRole:
        return c.comboItems;
    default:
        return {};
    }
}

bool GridModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!m_source || !index.isValid() || role != Qt::EditRole)
        return false;
    // The source may refuse the text; then nothing is announced and the cache stays.
    if (!m_source->setCellText(sourceRow(index.row()), index.column(), value.toString()))
        return false;
    // Cleared before the signal, because views may read the cell again while handling it.
    m_cellRow = -1;
    emit dataChanged(index, index);
    return true;
}

Qt::ItemFlags GridModel::flags(const QModelIndex &index) const
{
    if (!m_source || !index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (cachedCell(index.row(), index.column()).editable)
        f |= Qt::ItemIsEditable;
    return f;
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (!m_source || orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    return m_source->headerText(section);
}

void GridModel::sortRows(int column, Qt::SortOrder order, int first, int last)
{
    const int rows = sourceRowCount();
    // first and last are positions in the present order, not fixed source rows, once a sort has
    // been made.
    if (last < 0 || last >= rows)
        last = rows - 1;
    first = std::max(first, 0);
    if (!m_source || first >= last)
        return;
    // Starts from source order just once. Later sorts work on the order they find, so sorting by
    // one column and then another keeps the first as the order among equals.
    if (m_order.empty()) {
        m_order.resize(size_t(rows));
        std::iota(m_order.begin(), m_order.end(), 0);
    }
    const size_t count = size_t(last - first + 1);
    // Keys are fetched once per row, which spares the source a call for each comparison.
    std::vector<SortKey> keys(count);
    std::vector<int> place(count);
    for (size_t i = 0; i < count; ++i) {
        keys[i] = makeKey(m_source->sortKey(m_order[first + i], column));
        place[i] = int(i);
    }
    emit layoutAboutToBeChanged();
    // Descending swaps the two keys, so equal rows keep their order in both directions, and
    // empties come last.
    std::stable_sort(place.begin(), place.end(), [&](int a, int b) {
        return order == Qt::AscendingOrder ? keyLess(keys[a], keys[b]) : keyLess(keys[b], keys[a]);
    });
    std::vector<int> sorted(count);
    // If the range holds source rows 7, 8, 9 with keys c, a, b, place becomes 1, 2, 0 and sorted
    // becomes 8, 9, 7.
    for (size_t i = 0; i < count; ++i)
        sorted[i] = m_order[first + size_t(place[i])];
    std::copy(sorted.begin(), sorted.end(), m_order.begin() + first);
    m_cellRow = -1;
    emit layoutChanged();
}

void GridModel::sourceReset()
{
    beginResetModel();
    // The old order may have the wrong length for the new rows, so the sort is dropped.
    m_order.clear();
    m_cellRow = -1;
    // A top of 500 with 100 rows left becomes 99, so the window still shows a row.
    m_top = std::min(m_top, std::max(sourceRowCount() - 1, 0));
    m_shownRows = rowsInWindow();
    endResetModel();
}

void GridModel::sourceRowsAppended(int first, int last)
{
    if (last < first)
        return;
    if (isWindowed()) {
        // The source has the rows already: the window takes those it has room for.
        if (!m_order.empty())
            for (int r = first; r <= last; ++r)
                m_order.push_back(r);
        // m_order has been extended by now, since views may read the inserted rows at once. With
        // top 90 and a window of 21, going from 100 to 105 rows raises the count from 10 to 15.
        const int shown = rowsInWindow();
        if (shown > m_shownRows) {
            beginInsertRows({}, m_shownRows, shown - 1);
            m_shownRows = shown;
            m_cellRow = -1;
            endInsertRows();
        }
        // Sent even if no row was inserted, because the view's scroll bar spans the unseen rows
        // too.
        emit sourceRowCountChanged();
        return;
    }
    beginInsertRows({}, first, last);
    // New rows go to the end of a sorted order and are not sorted in.
    if (!m_order.empty())
        for (int r = first; r <= last; ++r)
            m_order.push_back(r);
    m_cellRow = -1;
    endInsertRows();
}

void GridModel::sourceRowsChanged(int firstRow, int lastRow)
{
    if (lastRow < firstRow)
        return;
    m_cellRow = -1;
    if (!m_order.empty()) { // sorted: the source rows lie anywhere in the view
        firstRow = 0;
        lastRow = rowCount() - 1;
    } else {
        // Cuts the change to the window: rows 95 to 105 with top 100 become view rows 0 to 5. A
        // change wholly outside ends with lastRow below firstRow.
        firstRow = std::max(firstRow - m_top, 0);
        lastRow = std::min(lastRow - m_top, rowCount() - 1);
        if (lastRow < firstRow)
            return;
    }
    emit dataChanged(index(firstRow, 0), index(lastRow, columnCount() - 1));
}

} // namespace DV
