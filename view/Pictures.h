#pragma once

#include <QColor>
#include <QPixmap>
#include <QString>

#include <array>

// The program's image lists, drawn on first use and kept: the Go-button colours, arrows,
// side-source icons, legend pictures and toolbar pictures, each found by its key.
class Pictures {
public:
    static QPixmap image(const QString &key);

    // The colour tables of the result grid: missing left, missing right, different, text.
    static const std::array<QColor, 4> &normalColours();
    static const std::array<QColor, 4> &printerColours();

private:
    static QPixmap draw(const QString &key);
};
