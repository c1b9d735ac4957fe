/*
 * Puts a grid on paper by running one layout routine twice, first without a painter to count the
 * pages, then with one to draw them. The constructor fixes the printed columns and their summed
 * width, from which print derives the scale. Title, captions and rows are placed in screen pixels
 * and enlarged by the painter, while page header and footer are placed in printer pixels. Both
 * passes must move down the page by the same amounts, or the page count in the footer goes wrong.
 */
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

GridPrinter::GridPrinter(const GridView &grid) : m_grid(grid), m_layout(grid.printLayout())
{
    const int columns = grid.bodyModel()->columnCount();
    const int last = m_layout.lastColumn < 0 ? columns - 1 : std::min(m_layout.lastColumn, columns - 1);
    // With five columns, a lastColumn of -1 and one of 9 both end at column 4. Hidden and
    // zero-width columns add nothing to m_width, so they do not shrink the print.
    for (int c = std::max(m_layout.firstColumn, 0); c <= last; ++c) {
        if (grid.isColumnHidden(c) || grid.columnWidth(c) <= 0)
            continue;
        m_columns.push_back({c, grid.columnWidth(c)});
        m_width += grid.columnWidth(c);
    }
}

int GridPrinter::print(QPrinter *printer, const QString &title) const
{
    QPainter painter;
    // Leaving before begin starts no print job for a grid without columns, and keeps the division
    // by m_width below from meeting zero.
    if (m_columns.empty() || !painter.begin(printer))
        return 0;
    const QRectF page = printer->pageLayout().paintRectPixels(printer->resolution());
    const int headerHeight = pageHeaderHeight(painter);
    // Twice the line height is kept free: the footer text takes the lower half, the rest separates
    // it from the rows.
    const int footerHeight = m_layout.footerLeft.isEmpty() && m_layout.footerRight.isEmpty()
        ? 0
        : QFontMetrics(footerFont(), printer).height() * 2;
    // Printer pixels per screen pixel. With 4800 pixels of page width at 600 dpi, a grid 1000 wide
    // gets 4.8; one 400 wide would get 12 but is held at 6.25, its size on a 96 dpi screen.
    const double scale = std::min(page.width() / m_width, printer->resolution() / 96.0);
    const int pageHeight = std::max(int((page.height() - headerHeight - footerHeight) / scale), 1);

    // The first pass only counts the pages, so that every footer can name their number.
    const int pages = printPages(nullptr, printer, title, pageHeight, scale, headerHeight, 0);
    printPages(&painter, printer, title, pageHeight, scale, headerHeight, pages);
    painter.end();
    return pages;
}

int GridPrinter::printPages(QPainter *painter, QPrinter *printer, const QString &title, int pageHeight,
                            double scale, int headerHeight, int pageCount) const
{
    const QRectF page = printer->pageLayout().paintRectPixels(printer->resolution());
    const int captionHeight = m_grid.bodyView()->horizontalHeader()->sizeHint().height();
    const int titleHeight = title.isEmpty() ? 0 : m_grid.fontMetrics().height() * 2;
    const int rowHeight = m_grid.bodyView()->verticalHeader()->defaultSectionSize();

    int pages = 1;
    int top = 0;
    auto startPage = [&] {
        top = 0;
        if (!painter)
            return;
        // The page before left its offset and scale in the painter, and header and footer need
        // plain printer pixels.
        painter->resetTransform();
        printPageHeader(*painter, page.width());
        printPageFooter(*painter, page, pages, pageCount);
        painter->translate(0, headerHeight);
        painter->scale(scale, scale);
        // Cells are laid out in screen pixels; their text keeps its screen size on the page.
        QFont cellFont = m_grid.font();
        // The painter's scale enlarges text too, so the point size is first brought down to screen
        // pixels: at 600 dpi 9 points become 1.44, which is 12 printer pixels before scaling, as 9
        // points are at 96 dpi. A font sized in pixels reports -1 and stays as it is.
        if (cellFont.pointSizeF() > 0)
            cellFont.setPointSizeF(cellFont.pointSizeF() * 96.0 / printer->resolution());
        painter->setFont(cellFont);
        if (!title.isEmpty()) {
            painter->drawText(QRect(0, 0, m_width, titleHeight), Qt::AlignLeft | Qt::AlignVCenter, title);
            top = titleHeight;
        }
        printCaptions(*painter, top);
        top += captionHeight;
    };
    auto printRows = [&](const GridModel &model, bool head) {
        for (int r = 0; r < model.rowCount(); ++r) {
            if (head && m_grid.isHeadRowHidden(r))
                continue;
            const int height = head ? m_grid.headView()->rowHeight(r) : rowHeight;
            // A row too tall even for a fresh page is printed there and runs over, rather than
            // leaving a page with captions alone.
            if (top + height > pageHeight && top > captionHeight + titleHeight) {
                if (painter)
                    printer->newPage();
                ++pages;
                startPage();
                // startPage returns early when counting, so the height that title and captions
                // take when drawn is set here.
                if (!painter)
                    top = titleHeight + captionHeight;
            }
            if (painter)
                printRow(*painter, model, r, top, height);
            top += height;
        }
    };
    startPage();
    if (!painter)
        top = titleHeight + captionHeight;
    // Head rows come once, and the body goes on below them because both calls share top.
    if (m_layout.headRows)
        printRows(*m_grid.headModel(), true);
    printRows(*m_grid.bodyModel(), false);
    return pages;
}

QFont GridPrinter::footerFont() const
{
    QFont font = m_grid.font();
    font.setPointSize(10);
    return font;
}

// Must build the same fonts as printPageHeader, since the rows start at the height returned here.
int GridPrinter::pageHeaderHeight(QPainter &painter) const
{
    int height = 0;
    for (const GridPrintLayout::Line &line : m_layout.header) {
        QFont font = m_grid.font();
        font.setPointSize(line.pointSize);
        font.setBold(line.bold);
        height += QFontMetrics(font, painter.device()).height();
    }
    return height;
}

void GridPrinter::printPageHeader(QPainter &painter, double width) const
{
    int top = 0;
    for (const GridPrintLayout::Line &line : m_layout.header) {
        QFont font = m_grid.font();
        font.setPointSize(line.pointSize);
        font.setBold(line.bold);
        painter.setFont(font);
        const int height = painter.fontMetrics().height();
        painter.setPen(Qt::black);
        painter.drawText(QRect(0, top, int(width), height), int(line.alignment | Qt::AlignVCenter), line.text);
        top += height;
    }
}

void GridPrinter::printPageFooter(QPainter &painter, const QRectF &page, int number, int count) const
{
    if (m_layout.footerLeft.isEmpty() && m_layout.footerRight.isEmpty())
        return;
    painter.setFont(footerFont());
    const int height = painter.fontMetrics().height();
    const QRect line(0, int(page.height()) - height, int(page.width()), height);
    painter.setPen(Qt::black);
    painter.drawText(line, Qt::AlignLeft | Qt::AlignVCenter, m_layout.footerLeft);
    QString right = m_layout.footerRight;
    right.replace(QLatin1String("%1"), QString::number(number)).replace(QLatin1String("%2"), QString::number(count));
    painter.drawText(line, Qt::AlignRight | Qt::AlignVCenter, right);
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
        if (m_layout.gridLines) {
            painter.setPen(kLineColour);
            painter.drawRect(rect);
        }
        if (!cell.picture.isNull()) {
            // A picture shrinks to fit but is not enlarged: 100x50 in a 40x20 cell becomes 40x20,
            // 16x16 in a 60x20 cell stays 16x16.
            QRect target(QPoint(), cell.picture.size().scaled(rect.size(), Qt::KeepAspectRatio)
                                       .boundedTo(cell.picture.size()));
            target.moveCenter(rect.center());
            painter.drawPixmap(target, cell.picture);
        } else if (!cell.text.isEmpty()) {
            painter.setPen(cell.fore.isValid() ? cell.fore : QColor(Qt::black));
            painter.drawText(rect.adjusted(kTextMargin, 0, -kTextMargin, 0), int(cell.alignment), cell.text);
        }
        // Borders come last so that neither the fill nor the light lines cover them.
        GridDelegate::paintBorders(&painter, rect, cell.borders, Qt::black);
        left += column.width;
    }
}

} // namespace DV
