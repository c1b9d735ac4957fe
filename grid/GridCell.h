#pragma once

#include <QColor>
#include <QPixmap>
#include <QStringList>

#include <cstdint>

namespace DV {

// What a cell shows and how a click or an edit treats it.
enum class CellKind : uint8_t { Text, Combo, Button, Picture };

// Solid border lines drawn on a cell's edges.
enum CellBorder : uint8_t {
    BorderNone = 0,
    BorderLeft = 1,
    BorderRight = 2,
    BorderTop = 4,
    BorderBottom = 8,
    BorderOutline = BorderLeft | BorderRight | BorderTop | BorderBottom,
};

// One cell as a source describes it when the view asks; an invalid colour means the
// palette's window (back) or window-text (fore) colour.
struct GridCell {
    QString text;
    QColor back;
    QColor fore;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    CellKind kind = CellKind::Text;
    uint8_t borders = BorderNone;
    bool editable = false;
    QPixmap picture;
    QStringList comboItems;
};

} // namespace DV
