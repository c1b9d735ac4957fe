#include "GridPrinter.h"

#include "GridDelegate.h"
#include "GridSource.h"
#include "GridView.h"

#include <QHeaderView>
#include <QPainter>
#include <QPrinter>
#include <QTableView>

namespace DV {

namespace {

constexpr int kTextMargin = 3;
const QColor kLineColour(192, 192, 192);

} // namespace

GridPrinter::GridPrinter(const GridView &grid) : m_grid(grid)
{
    const int columns = grid.bodyModel()->columnCount();
    for (int c = 0; c < columns; ++c) {
        if (grid.isColumnHidden(c) || grid.columnWidth(c) <= 0)
            continue;
        m_columns.push_back({c, grid.columnWidth(c)});
        m_width += grid.columnWidth(c);
    }
}

int GridPrinter::print(QPrinter *printer, const QString &title) const
{
    QPainter painter;
    if (m_columns.empty() || !painter.begin(printer))
        return 0;
    const QRectF page = printer->pageLayout().paintRectPixels(printer->resolution());
    const double scale = std::min(page.width() / m_width, printer->resolution() / 96.0);
    painter.scale(scale, scale);
    const int pageHeight = int(page.height() / scale);
    const int captionHeight = m_grid.bodyView()->horizontalHeader()->sizeHint().height();
    const int titleHeight = title.isEmpty() ? 0 : painter.fontMetrics().height() * 2;
    const int rowHeight = m_grid.bodyView()->verticalHeader()->defaultSectionSize();

    int pages = 1;
    int top = 0;
    auto startPage = [&] {
        top = 0;
        if (!title.isEmpty()) {
            painter.drawText(QRect(0, 0, m_width, titleHeight), Qt::AlignLeft | Qt::AlignVCenter, title);
            top = titleHeight;
        }
        printCaptions(painter, top);
        top += captionHeight;
    };
    auto printRows = [&](const GridModel &model, bool head) {
        for (int r = 0; r < model.rowCount(); ++r) {
            if (head && m_grid.isHeadRowHidden(r))
                continue;
            const int height = head ? m_grid.headView()->rowHeight(r) : rowHeight;
            if (top + height > pageHeight && top > captionHeight + titleHeight) {
                printer->newPage();
                ++pages;
                startPage();
            }
            printRow(painter, model, r, top, height);
            top += height;
        }
    };
    startPage();
    printRows(*m_grid.headModel(), true);
    printRows(*m_grid.bodyModel(), false);
    painter.end();
    return pages;
}

void GridPrinter::printCaptions(QPainter &painter, int top) const
{
    const int height = m_grid.bodyView()->horizontalHeader()->sizeHint().height();
    const GridSource *source = m_grid.bodyModel()->source();
    int left = 0;
    for (const Column &column : m_columns) {
        const QRect rect(left, top, column.width, height);
        painter.fillRect(rect, QColor(224, 224, 224));
        painter.setPen(kLineColour);
        painter.drawRect(rect);
        painter.setPen(Qt::black);
        if (source)
            painter.drawText(rect.adjusted(kTextMargin, 0, -kTextMargin, 0), Qt::AlignCenter,
                             source->headerText(column.index));
        left += column.width;
    }
}

void GridPrinter::printRow(QPainter &painter, const GridModel &model, int row, int top, int height) const
{
    int left = 0;
    for (const Column &column : m_columns) {
        const QRect rect(left, top, column.width, height);
        const GridCell cell = model.cellAt(row, column.index);
        if (cell.back.isValid())
            painter.fillRect(rect, cell.back);
        painter.setPen(kLineColour);
        painter.drawRect(rect);
        if (!cell.picture.isNull()) {
            QRect target(QPoint(), cell.picture.size().scaled(rect.size(), Qt::KeepAspectRatio)
                                       .boundedTo(cell.picture.size()));
            target.moveCenter(rect.center());
            painter.drawPixmap(target, cell.picture);
        } else if (!cell.text.isEmpty()) {
            painter.setPen(cell.fore.isValid() ? cell.fore : QColor(Qt::black));
            painter.drawText(rect.adjusted(kTextMargin, 0, -kTextMargin, 0), int(cell.alignment), cell.text);
        }
        GridDelegate::paintBorders(&painter, rect, cell.borders, Qt::black);
        left += column.width;
    }
}

} // namespace DV
