#include "UiHelpers.h"

#include "GridView.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTableView>

namespace DV::Diff {

QString CopyrightText()
{
    return QStringLiteral("Copyright \u00A9 The Dorvanel developers. All rights reserved.");
}

void AddToMru(QComboBox *box, int most)
{
    const QString text = box->currentText();
    if (text.trimmed().isEmpty())
        return;
    box->insertItem(0, text);
    for (int i = box->count() - 1; i > 0; --i) {
        if (box->itemText(i) == text)
            box->removeItem(i);
    }
    if (box->count() > most)
        box->removeItem(most);
    box->setCurrentIndex(0);
}

void SelectAllText(QLineEdit *edit)
{
    if (edit)
        edit->setSelection(0, int(edit->text().size()));
}

void GotoCell(GridView *grid, int column, int row)
{
    if (row < 0 || row >= grid->bodyModel()->rowCount())
        return;
    grid->setCurrentCell(row, column);
    grid->selectRows(row, row);
    grid->scrollToRow(row);
}

void SelectGridRow(GridView *grid, int row)
{
    grid->selectRows(row, row);
}

void SelectCellText(GridView *grid, int row, int start, int length)
{
    QTableView *view = grid->bodyView();
    const QModelIndex index = grid->bodyModel()->index(row, 1);
    if (!index.isValid())
        return;
    view->setCurrentIndex(index);
    view->scrollTo(index);
    view->edit(index);
    QApplication::processEvents();
    if (auto *editor = view->viewport()->findChild<QLineEdit *>()) {
        editor->setReadOnly(true);
        editor->setSelection(start, length);
    }
}

int twipsToPixels(const QWidget *widget, double twips)
{
    return int(twips * widget->logicalDpiX() / 1440.0 + 0.5);
}

} // namespace DV::Diff
