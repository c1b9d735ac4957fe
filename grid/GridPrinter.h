#pragma once

#include <QString>

#include <vector>

class QPainter;
class QPrinter;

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

    void printCaptions(QPainter &painter, int top) const;
    void printRow(QPainter &painter, const GridModel &model, int row, int top, int height) const;

    const GridView &m_grid;
    std::vector<Column> m_columns;
    int m_width = 0;
};

} // namespace DV
