#pragma once

#include <QString>

class QComboBox;
class QLineEdit;
class QWidget;

namespace DV {
class GridView;
}

namespace DV::Diff {

// The legal notice shown by the progress window.
QString CopyrightText();

// Puts the box's text at the front of its list, at most `most` entries.
void AddToMru(QComboBox *box, int most);

// Selects the whole text of the box.
void SelectAllText(QLineEdit *edit);

// Makes that cell the grid's active cell, its row selected and in view.
void GotoCell(GridView *grid, int column, int row);

// Selects the whole row in the grid.
void SelectGridRow(GridView *grid, int row);

// Opens column 1 of the row for reading and selects length characters from start (0-based).
void SelectCellText(GridView *grid, int row, int start, int length);

// Closes the cell opened by SelectCellText.
void CloseCellText(GridView *grid);

// The text selected in the cell opened by SelectCellText, or empty.
QString SelectedCellText(GridView *grid);

// Twips (1/1440 inch) in pixels of the widget's screen.
int twipsToPixels(const QWidget *widget, double twips);

} // namespace DV::Diff
