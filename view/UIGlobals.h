#pragma once

#include <QStringList>

class QComboBox;
class QFrame;
class QWidget;

namespace DV {
class GridView;
}

// Control helpers shared by the windows.
namespace UIGlobals {

// Selects the first entry equal to the text (letter case ignored); none: no selection.
void SelectComboItem(QComboBox *box, const QString &text);
// Puts the box's text at the front of its entries, drops later equal entries, keeps at most
// `most` entries by removing the one at index `most`, and selects the first entry.
void AddToMru(QComboBox *box, int most);
// An empty list leaves the box as it is; otherwise the box holds exactly the list.
void FillCombo(QComboBox *box, const QStringList &list);
QStringList ComboToList(const QComboBox *box);
// Editable: unlocked, in the tab order, window colours; otherwise locked and greyed.
void SetEditable(QWidget *control, bool editable);
void SelectAllText(QWidget *control);
void GotoCell(DV::GridView *grid, int column, int row);
// The first and last selected row, the first raised past the header rows; false and -2 in
// both when nothing or only header rows are selected. Rows count the header rows too.
bool GetSelectedRows(const DV::GridView *grid, int &firstRow, int &lastRow, int headerRows);
// A sunken horizontal line that separates groups of controls.
QFrame *SunkenLine(QWidget *parent);

} // namespace UIGlobals
