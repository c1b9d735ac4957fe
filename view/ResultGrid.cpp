/*
 * Fills and formats the result grid, which has two header rows in m_head and the data rows in
 * m_rows. InitResultGrid() must run first, as it connects both to the view and sets colours and
 * widths. The Add methods then append rows and add the files to the statistics of their side,
 * Flush() makes the rows visible, and ShowSideHeaders() writes the collected counts into the
 * legend row. Before a new list, ClearRows() empties the rows and ResetGridHeader() the
 * statistics; neither does the other's work.
 */
#include "ResultGrid.h"

#include "GridView.h"
#include "Pictures.h"
#include "RegInfo.h"

#include <QApplication>
#include <QFontMetrics>
#include <QTableView>

namespace {

// Design widths in twips (15 to a pixel on a 96 dpi screen).
constexpr int kTwipsPerPixel = 15;
// One entry per column, in column order. The zeros belong to the key columns, which
// InitResultGrid() hides.
constexpr int kColumnTwips[ResultRows::ColumnCount] = {200, 325, 3500, 1200, 1700, 800, 500, 1200,
                                                       1700, 800,  500, 0, 0, 0, 0, 0};
constexpr int kRowTwips = 225;
constexpr int kLegendRowTwips = 720;
constexpr int kSideRow = 0;   // head row of "Left Side" / "Right Side" (grid row 1)
constexpr int kLegendRow = 1; // head row of the legend and side headers (grid row 2)
// Both arrays are indexed by side, 0 for left and 1 for right. The icon sits in the size column
// and the counts text in the three columns after it.
constexpr int kCountsColumn[2] = {ResultRows::ColLeftDate, ResultRows::ColRightDate};
constexpr int kIconColumn[2] = {ResultRows::ColLeftSize, ResultRows::ColRightSize};

} // namespace

ResultGrid::ResultGrid(DV::GridView *view, QObject *parent)
    : QObject(parent), m_view(view), m_head(ResultRows::ColumnCount)
{
    for (int c = 0; c < ResultRows::ColumnCount; ++c)
        m_head.setHeaderText(c, ResultRows::headerCaption(c));
}

// Row 1 reads head row 0 and row 3 reads body row 0. Data cells come from the view's body model,
// so the row follows the current sorting. MaxRows() also counts rows not yet flushed, so call
// Flush() before reading up to it.
QString ResultGrid::cellText(int column, int row) const
{
    if (row >= 1 && row <= HeaderRows)
        return m_head.at(row - 1, column).text;
    return m_view->bodyModel()->cellAt(row - HeaderRows - 1, column).text;
}

void ResultGrid::InitResultGrid(const RegInfo &settings)
{
    m_head.setRowCount(HeaderRows);
    // The view gets the addresses of two members, so this object has to live as long as the view
    // uses them.
    m_view->setHeadSource(&m_head);
    m_view->setBodySource(&m_rows);
    m_view->setSelection(DV::GridView::Selection::Rows);
    // The design height is 225 / 15 = 15 pixels; a font that needs more, with 2 pixels to spare,
    // raises it.
    const int rowHeight = std::max(kRowTwips / kTwipsPerPixel, QFontMetrics(QApplication::font()).height() + 2);
    m_view->setRowHeight(rowHeight);
    for (int c = ResultRows::ColKeyOrdinal; c < ResultRows::ColumnCount; ++c)
        m_view->setColumnHidden(c, true);

    const QPalette palette = QApplication::palette();
    m_head.setColours(kSideRow, 0, ResultRows::ColumnCount - 1, palette.color(QPalette::Button),
                      palette.color(QPalette::ButtonText));
    m_head.setColours(kLegendRow, 0, 0, palette.color(QPalette::Button), palette.color(QPalette::ButtonText));
    // The three blocks are ordinal and name (1 to 2), the left side (3 to 6) and the right side (7
    // to 10).
    FormatHeaderBlock(1, 2, kSideRow);
    FormatHeaderBlock(3, 6, kSideRow);
    FormatHeaderBlock(7, 10, kSideRow);
    m_head.setText(kSideRow, 0, QStringLiteral(" "));
    m_head.setText(kSideRow, ResultRows::ColLeftDate, QStringLiteral("Left Side"));
    m_head.setText(kSideRow, ResultRows::ColRightDate, QStringLiteral("Right Side"));
    for (int side = 0; side < 2; ++side) {
        m_head.setAlignment(kSideRow, kCountsColumn[side], Qt::AlignCenter);
        // The span covers date, version and attributes, leaving the size column free for the
        // side's icon in the legend row.
        m_view->headView()->setSpan(kSideRow, kCountsColumn[side], 1, 3);
        m_view->headView()->setSpan(kLegendRow, kCountsColumn[side], 1, 3);
    }
    m_view->setHeadRowHeight(kSideRow, rowHeight + 2);
    m_view->setHeadRowHeight(kLegendRow, kLegendRowTwips / kTwipsPerPixel);
    m_head.setText(kLegendRow, 0, QStringLiteral(" "));
    SetLegendPictures(settings.UsePrinterFriendlyColors());
    m_head.setBorders(kLegendRow, 1, ResultRows::ColumnCount - 1, DV::BorderBottom);
    // The design widths suit the design font; a larger font widens every column alike.
    const QFontMetrics metrics(QApplication::font());
    const double dateWidth = metrics.horizontalAdvance(QStringLiteral("12/31/20 12:59 PM")) + 12;
    // Never below 1, so a small font keeps the design widths. With a date width of 136 pixels the
    // scale is 136 * 15 / 1700 = 1.2, and the name column becomes 3500 * 1.2 / 15 = 280 pixels.
    const double scale = std::max(1.0, dateWidth * kTwipsPerPixel / kColumnTwips[ResultRows::ColLeftDate]);
    for (int c = 0; c < ResultRows::ColumnCount; ++c)
        m_view->setColumnWidth(c, int(kColumnTwips[c] * scale / kTwipsPerPixel));
    SetDiffColors(settings.UsePrinterFriendlyColors());
    ShowLegendRow(settings.ShowLegend());
}

void ResultGrid::FormatHeaderBlock(int first, int last, int headRow)
{
    for (int c = first; c <= last; ++c) {
        uint8_t borders = DV::BorderTop | DV::BorderBottom;
        if (c == first)
            borders |= DV::BorderLeft;
        // In the block 3 to 6, column 4 starts the spanned caption and is drawn as one cell up to
        // column 6, so it needs the right border just as column 6 does.
        if (c == last || (c == kCountsColumn[0] && last == 6) || (c == kCountsColumn[1] && last == 10))
            borders |= DV::BorderRight; // a spanned caption cell closes the block itself
        m_head.at(headRow, c).borders = borders;
    }
    m_head.notifyRowsChanged(headRow, headRow);
}

// Tests only the two missing cases; a pair with files on both sides passes, whether or not they
// differ.
bool ResultGrid::PassesMissingFilter(const RegInfo &settings, int32_t diff)
{
    if (diff == DV::DiffMissingLeft && !settings.IncMisLft())
        return false;
    if (diff == DV::DiffMissingRight && !settings.IncMisRgt())
        return false;
    return true;
}

// The missing codes are compared as whole values, the other differences as single bits. One bit
// whose criterion is switched on is enough, so a pair that differs only in date is not reported
// while ModDate is off.
bool ResultGrid::IsReportedDifference(const RegInfo &settings, int32_t diff)
{
    return (settings.IncMisLft() && diff == DV::DiffMissingLeft)
        || (settings.IncMisRgt() && diff == DV::DiffMissingRight) || (settings.Size() && (diff & DV::DiffSize))
        || (settings.ModDate() && (diff & DV::DiffModDate)) || (settings.Ver() && (diff & DV::DiffVersion))
        || (settings.Attrib() && (diff & DV::DiffAttrib));
}

void ResultGrid::ClearRows()
{
    // The statistics in m_stats stay; ResetGridHeader() clears those.
    m_rows.clear();
    m_rowsWritten = 0;
}

void ResultGrid::AddCompareRow(const DV::Ptr<DV::IFileInfoCompare> &pair, int32_t diff, const RegInfo &settings)
{
    ResultRows::Criteria criteria{settings.Size(), settings.ModDate(), settings.Ver(), settings.Attrib()};
    m_rows.appendPair(pair, diff, criteria);
    ++m_rowsWritten;
    // The folder of a record's relative name is its relative path.
    if (const DV::Ptr<DV::IFileInfo> left = pair->FInfoLeft())
        m_stats[0].AddFileInFolder(left->RelativePath(), left->Size());
    if (const DV::Ptr<DV::IFileInfo> right = pair->FInfoRight())
        m_stats[1].AddFileInFolder(right->RelativePath(), right->Size());
}

void ResultGrid::RewriteCompareRow(int bodyRow, const DV::Ptr<DV::IFileInfoCompare> &pair, const RegInfo &settings)
{
    const ResultRows::Criteria criteria{settings.Size(), settings.ModDate(), settings.Ver(), settings.Attrib()};
    // bodyRow is a position in the sorted view and has to be mapped to the stored row first. The
    // row is replaced, not added, so the row counter stays, and the side statistics are not
    // touched either.
    m_rows.replacePair(m_view->bodyModel()->sourceRow(bodyRow), pair, pair->Different(), criteria);
}

// The record must not be null, since its path and size are read for the statistics.
void ResultGrid::AddSideRow(DV::IFileInfo *record, int side)
{
    m_rows.appendSide(record, side);
    ++m_rowsWritten;
    stats(side).AddFileInFolder(record->RelativePath(), record->Size());
}

void ResultGrid::AddMessageLine(const QString &text)
{
    m_rows.appendMessage(text);
    ++m_rowsWritten;
    // Flushed at once, so the message shows without waiting for the next Flush(), together with
    // any rows still pending before it.
    m_rows.flush();
}

void ResultGrid::Flush()
{
    m_rows.flush();
    // Keep every ordinal readable as the rows grow.
    const QString widest(QString::number(m_rowsWritten).size(), u'0');
    const int needed = QFontMetrics(QApplication::font()).horizontalAdvance(widest) + 10;
    if (needed > m_view->columnWidth(ResultRows::ColOrdinal))
        m_view->setColumnWidth(ResultRows::ColOrdinal, needed);
}

void ResultGrid::SetDiffColors(bool printerFriendly)
{
    // Rows store which cells differ, not their colours, so swapping the colour table and
    // repainting is enough.
    m_rows.setColours(printerFriendly ? Pictures::printerColours() : Pictures::normalColours());
    m_rows.notifyRowsChanged(0, m_rows.rowCount() - 1);
}

void ResultGrid::SetLegendPictures(bool printerFriendly)
{
    const QString key = printerFriendly ? QStringLiteral("dvbw") : QStringLiteral("dvc");
    m_head.setPicture(kLegendRow, 1, Pictures::image(key));
    // The second picture's key is the first with an "l" added: "dvc" and "dvcl", or "dvbw" and
    // "dvbwl".
    m_head.setPicture(kLegendRow, 2, Pictures::image(key + u'l'));
}

void ResultGrid::ShowLegendRow(bool show)
{
    m_view->setHeadRowHidden(kLegendRow, !show);
}

void ResultGrid::ResetGridHeader()
{
    for (int side = 0; side < 2; ++side) {
        m_head.setText(kLegendRow, kCountsColumn[side], QString());
        m_stats[side].Clear();
        SetSideHeaderCell(side, QString());
        SetSideToolTip(side, QString());
    }
}

void ResultGrid::ShowSideHeaders(const QString &leftKey, const QString &rightKey)
{
    const QString keys[2] = {leftKey, rightKey};
    for (int side = 0; side < 2; ++side) {
        const QString text = m_stats[side].MsgCounts();
        m_head.setText(kLegendRow, kCountsColumn[side], text);
        // A side with blank counts text loses its icon too, even if the caller passed a key for
        // it.
        SetSideHeaderCell(side, text.trimmed().isEmpty() ? QString() : keys[side]);
    }
}

void ResultGrid::SetSideHeaderCell(int side, const QString &key)
{
    const int column = kIconColumn[side ? 1 : 0];
    // An empty key sets a null pixmap, which removes the icon of an earlier run.
    m_head.setPicture(kLegendRow, column, key.isEmpty() ? QPixmap() : Pictures::image(key));
    m_head.setAlignment(kLegendRow, column, Qt::AlignCenter);
}

void ResultGrid::SetSideToolTip(int side, const QString &text)
{
    m_head.setToolTip(kLegendRow, kIconColumn[side ? 1 : 0], text);
}
