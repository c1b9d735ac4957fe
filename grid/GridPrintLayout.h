#pragma once

#include <QString>

#include <vector>

namespace DV {

// What a printout of a grid shows besides its cells: lines above every page, a footer,
// the printed columns and whether the head rows and the light cell lines are printed.
struct GridPrintLayout {
    struct Line {
        QString text;
        int pointSize = 10;
        bool bold = false;
        Qt::Alignment alignment = Qt::AlignLeft;
    };

    std::vector<Line> header;
    QString footerLeft;
    // "%1" becomes the page number, "%2" the number of pages.
    QString footerRight;
    int firstColumn = 0;
    int lastColumn = -1; // -1: the last column
    bool headRows = true;
    bool gridLines = true;
};

} // namespace DV
