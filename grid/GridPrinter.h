#pragma once

#include "GridPrintLayout.h"

#include <QFont>
#include <QString>

#include <vector>

class QPainter;
class QPrinter;
class QRectF;

namespace DV {

class GridModel;
class GridView;

// Prints a grid as it stands: column captions on every page, then the head rows and the
// body rows in their current order and colours, scaled to the page width.
class GridPrinter {
public:
    explicit GridPrinter(const GridView &grid);

    int print(QPrinter *printer, const QString &title) const;

private:
    struct Column {
        int index;
        int width;
    };

    // Lays out (painter null: only counts) the pages; gives their number.
    int printPages(QPainter *painter, QPrinter *printer, const QString &title, int pageHeight, double scale,
                   int headerHeight, int pageCount) const;
    QFont footerFont() const;
    int pageHeaderHeight(QPainter &painter) const;
    void printPageHeader(QPainter &painter, double width) const;
    void printPageFooter(QPainter &painter, const QRectF &page, int number, int count) const;
    void printCaptions(QPainter &painter, int top) const;
    void printRow(QPainter &painter, const GridModel &model, int row, int top, int height) const;

    const GridView &m_grid;
    GridPrintLayout m_layout;
    std::vector<Column> m_columns;
    int m_width = 0;
};

} // namespace DV
