/*
 * Holds the result grid's rows and turns them into text, colours and sort keys only when they are
 * asked for. Appended rows go into m_rows but stay outside rowCount() until flush() raises m_shown
 * and reports the new range, so a batch of appends needs a closing flush(). cell() picks the left
 * or right record, sideCell() writes its text and, for pair rows, colourCell() chooses the
 * background from the diff and the highlight bits. Those bits are worked out when a pair is
 * stored, so changed Criteria reach a row only through replacePair() or a new append.
 */
#include "ResultRows.h"

#include <QApplication>
#include <QDateTime>
#include <QPalette>

namespace {

constexpr Qt::Alignment kSideAlignment = Qt::AlignHCenter | Qt::AlignVCenter;
// These four indexes must follow the entry order of ResultRows::Colours.
constexpr int kMissingLeft = 0;
constexpr int kMissingRight = 1;
constexpr int kDifferent = 2;
constexpr int kColouredText = 3;

// Criterion bits in the order of the side columns: size, date, version, attributes.
constexpr std::array<int32_t, 4> kCriterionBits = {DV::DiffSize, DV::DiffModDate, DV::DiffVersion, DV::DiffAttrib};

} // namespace

QString ResultRows::headerCaption(int column)
{
    static const char *const captions[ColumnCount] = {"",     " ",      "../Path/Name", "Size",
                                                      "Modified Date", "Version", "Attr", "Size",
                                                      "Modified Date", "Version", "Attr", "",
                                                      "",     "",       "",             ""};
    return column >= 0 && column < ColumnCount ? QString::fromLatin1(captions[column]) : QString();
}

double ResultRows::dayNumber(const QDateTime &time)
{
    static const QDate epoch(1899, 12, 30);
    // Whole days come from the date, the fraction from the milliseconds: noon on 1 January 1900
    // gives 2 + 0.5 = 2.5.
    return double(epoch.daysTo(time.date())) + time.time().msecsSinceStartOfDay() / 86400000.0;
}

int ResultRows::rowCount() const
{
    return m_shown;
}

// A pair row answers for both sides, a side row only for its own. A message row gives null, which
// sideCell() turns into an empty cell and sortKey() into an invalid key.
DV::Ptr<DV::IFileInfo> ResultRows::record(int row, int side) const
{
    const Row &r = m_rows[size_t(row)];
    if (r.kind == Pair)
        return side == 0 ? r.pair->FInfoLeft() : r.pair->FInfoRight();
    return r.kind == Side && r.side == side ? r.record : nullptr;
}

QString ResultRows::nameAt(int row) const
{
    const Row &r = m_rows[size_t(row)];
    switch (r.kind) {
    case Pair:
        return r.pair->RelativeName();
    case Side:
        return r.record->RelativeName();
    default:
        return m_messages[size_t(r.ordinal)];
    }
}

void ResultRows::cell(int row, int column, DV::GridCell &cell) const
{
    const Row &r = m_rows[size_t(row)];
    if (column == ColHeader) {
        cell.text = QStringLiteral(" ");
        cell.back = QApplication::palette().color(QPalette::Button);
        return;
    }
    if (r.kind == Message) {
        if (column == ColName)
            cell.text = m_messages[size_t(r.ordinal)];
        return;
    }
    switch (column) {
    case ColOrdinal:
        cell.text = QString::number(r.ordinal);
        cell.alignment = Qt::AlignRight | Qt::AlignVCenter;
        break;
    case ColName:
        cell.text = nameAt(row);
        if (r.marked) {
            cell.back = markColour();
            cell.fore = markTextColour();
        }
        break;
    case ColKeyOrdinal:
        cell.text = QString::number(r.ordinal);
        break;
    default: {
        // Besides columns 3 to 10 only the size and date keys (12 to 15) get here. The keys
        // alternate between the sides, so the left ones are named singly.
        const bool left = column <= ColLeftAttr || column == ColKeyLeftSize || column == ColKeyLeftDate;
        sideCell(record(row, left ? 0 : 1).get(), column, cell);
        break;
    }
    }
    // colourCell() never touches the name column, so the mark colours set above stay.
    if (r.kind == Pair) {
        colourCell(r, column, cell);
        if (column == ColLeftSize || column == ColRightSize)
            cell.borders = DV::BorderLeft;
        else if (column == ColRightAttr)
            cell.borders = DV::BorderRight;
    }
}

void ResultRows::sideCell(const DV::IFileInfo *record, int column, DV::GridCell &cell) const
{
    if (!record)
        return;
    cell.alignment = kSideAlignment;
    switch (column) {
    case ColLeftSize:
    case ColRightSize:
        cell.text = record->SizeFmat();
        break;
    case ColLeftDate:
    case ColRightDate:
        cell.text = record->DateFmat();
        break;
    case ColLeftVersion:
    case ColRightVersion:
        cell.text = record->Version();
        break;
    case ColLeftAttr:
    case ColRightAttr:
        cell.text = record->AttribFmat();
        break;
    case ColKeyLeftSize:
    case ColKeyRightSize:
        cell.text = QString::number(record->Size());
        break;
    case ColKeyLeftDate:
    case ColKeyRightDate:
        // One millisecond is about 0.0000000116 of a day, so eight decimals still keep
        // neighbouring milliseconds apart.
        cell.text = QString::number(dayNumber(record->Modified().toDateTime()), 'f', 8);
        break;
    default:
        break;
    }
}

void ResultRows::colourCell(const Row &row, int column, DV::GridCell &cell) const
{
    int entry = -1;
    // A file missing on one side colours the ordinal and that side's four empty cells, whichever
    // criteria are switched on.
    if (row.diff == DV::DiffMissingLeft) {
        if (column == ColOrdinal || (column >= ColLeftSize && column <= ColLeftAttr))
            entry = kMissingLeft;
    } else if (row.diff == DV::DiffMissingRight) {
        if (column == ColOrdinal || (column >= ColRightSize && column <= ColRightAttr))
            entry = kMissingRight;
    } else if (column == ColOrdinal) {
        if (row.highlight)
            entry = kDifferent;
    } else if (column >= ColLeftSize && column <= ColRightAttr) {
        // Both sides repeat the same four criteria, so the remainder gives the bit: column 8
        // (right date) has (8 - 3) % 4 = 1, as has column 4 (left date).
        const int criterion = (column - ColLeftSize) % 4;
        if (row.highlight & (1 << criterion))
            entry = kDifferent;
    }
    if (entry >= 0) {
        cell.back = m_colours[size_t(entry)];
        cell.fore = m_colours[kColouredText];
    }
}

QVariant ResultRows::sortKey(int row, int column) const
{
    const Row &r = m_rows[size_t(row)];
    const bool leftKey = column == ColKeyLeftSize || column == ColKeyLeftDate;
    const DV::Ptr<DV::IFileInfo> record = this->record(row, leftKey ? 0 : 1);
    switch (column) {
    case ColOrdinal:
    case ColKeyOrdinal:
        return r.ordinal;
    case ColKeyLeftSize:
    case ColKeyRightSize:
        // The key is a number, not the cell's text, so that 9 sorts before 10.
        return record ? QVariant(qlonglong(record->Size())) : QVariant();
    case ColKeyLeftDate:
    case ColKeyRightDate:
        return record ? QVariant(dayNumber(record->Modified().toDateTime())) : QVariant();
    default:
        return GridSource::sortKey(row, column);
    }
}

void ResultRows::clear()
{
    m_rows.clear();
    m_rows.shrink_to_fit();
    // Message rows index this list through their ordinal, so both lists have to be emptied
    // together.
    m_messages.clear();
    m_shown = 0;
    m_markedCount = 0;
    // The reset is sent last, when rowCount() already returns 0.
    notifyReset();
}

uint8_t ResultRows::highlightBits(int32_t diff, const Criteria &criteria)
{
    // The order must match kCriterionBits. With the default criteria, a pair differing in date and
    // attributes gets only bit 1, the value 2, because attributes are switched off.
    const std::array<bool, 4> on = {criteria.size, criteria.modDate, criteria.version, criteria.attrib};
    uint8_t highlight = 0;
    if (diff != DV::DiffMissingLeft && diff != DV::DiffMissingRight)
        for (size_t i = 0; i < on.size(); ++i)
            if (on[i] && (diff & kCriterionBits[i]))
                highlight |= uint8_t(1 << i);
    return highlight;
}

void ResultRows::appendPair(const DV::Ptr<DV::IFileInfoCompare> &pair, int32_t diff, const Criteria &criteria)
{
    // The ordinal is one-based and counts rows of every kind: after three message rows the first
    // pair gets 4.
    m_rows.push_back({pair, nullptr, int32_t(m_rows.size() + 1), diff, Pair, 0, highlightBits(diff, criteria)});
}

void ResultRows::replacePair(int row, const DV::Ptr<DV::IFileInfoCompare> &pair, int32_t diff,
                             const Criteria &criteria)
{
    Row &r = m_rows[size_t(row)];
    // A message row's ordinal is a text index, not a row number, so it can't become a pair. A side
    // row can.
    if (r.kind == Message)
        return;
    r.pair = pair;
    r.record = nullptr;
    r.kind = Pair;
    r.diff = diff;
    r.highlight = highlightBits(diff, criteria);
    notifyRowsChanged(row, row);
}

void ResultRows::setMarked(int row, bool mark)
{
    Row &r = m_rows[size_t(row)];
    // Without this test, marking a row twice would count it twice in m_markedCount.
    if (r.marked == mark)
        return;
    r.marked = mark;
    m_markedCount += mark ? 1 : -1;
}

void ResultRows::appendSide(DV::IFileInfo *record, int side)
{
    m_rows.push_back({nullptr, DV::Ptr<DV::IFileInfo>(record), int32_t(m_rows.size() + 1), 0, Side,
                      uint8_t(side ? 1 : 0), 0});
}

void ResultRows::appendMessage(const QString &text)
{
    // The ordinal is the list's size before the text is added, which is the index the text then
    // gets.
    m_rows.push_back({nullptr, nullptr, int32_t(m_messages.size()), 0, Message, 0, 0});
    m_messages.push_back(text);
}

void ResultRows::flush()
{
    const int total = int(m_rows.size());
    if (total == m_shown)
        return;
    const int first = m_shown;
    // m_shown is raised before the notice, so a view that asks rowCount() in response sees the new
    // rows. With 100 rows shown and 130 held, the notice covers 100 to 129.
    m_shown = total;
    notifyRowsAppended(first, total - 1);
}
