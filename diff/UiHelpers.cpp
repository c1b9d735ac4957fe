/*
 * Helpers that move, select and open cells in a grid, keep a recent list in a combo box and
 * convert lengths to pixels. They hold no state: the grid or box passed in carries it.
 * SelectCellText opens a cell as a read-only line edit with the found text selected;
 * SelectedCellText reads that selection back and CloseCellText ends it.
 */
#include "UiHelpers.h"

#include "GridView.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QScrollBar>
#include <QShortcut>
#include <QTableView>

namespace DV::Diff {

QString CopyrightText()
{
    return QStringLiteral("Copyright \u00A9 The Dorvanel developers. All rights reserved.");
}

void AddToMru(QComboBox *box, int most)
{
    // Taken as a copy first, because changing the list can change the box's current text.
    const QString text = box->currentText();
    if (text.trimmed().isEmpty())
        return;
    box->insertItem(0, text);
    // Runs backwards so that a removal does not shift entries still to be checked, and spares the
    // new entry 0. Adding b to a, b, c gives b, a, b, c and then b, a, c.
    for (int i = box->count() - 1; i > 0; --i) {
        if (box->itemText(i) == text)
            box->removeItem(i);
    }
    // One call adds at most one entry, so dropping the one at index most is enough for a list that
    // was within the limit.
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
    // Rows outside the grid are ignored, which covers the -1 of an empty document.
    if (row < 0 || row >= grid->rowCount())
        return;
    grid->setCurrentCell(row, column);
    grid->selectRows(row, row);
    grid->scrollToRow(row);
    grid->scrollSideways(0);   // the line numbers in view, also when the row stays
}

void SelectGridRow(GridView *grid, int row)
{
    grid->selectRows(row, row);
}

void CloseCellText(GridView *grid)
{
    grid->closeCellEditor();
}

void SelectCellText(GridView *grid, int row, int start, int length)
{
    if (row < 0 || row >= grid->rowCount())
        return;
    CloseCellText(grid);
    grid->setCurrentCell(row, 1);
    grid->scrollToRow(row);
    const QModelIndex index = grid->bodyIndex(row, 1);
    // Scroll sideways only as far as the found text needs.
    const QTableView *view = grid->bodyView();
    const QString text = index.data().toString();
    // Adding the scroll value makes the column's position independent of the present scrolling. If
    // the column starts at 60 and the text up to the match's end takes 500 pixels, textEnd is 568:
    // a viewport of 400 scrolls to 168, one of 800 stays at 0.
    const int textEnd = view->columnViewportPosition(1) + view->horizontalScrollBar()->value()
        + view->fontMetrics().horizontalAdvance(text.left(start + length)) + 8;
    grid->scrollSideways(std::max(0, textEnd - view->viewport()->width()));
    const QVariant fore = index.data(Qt::ForegroundRole);
    grid->openCellEditor(row, 1, [start, length, fore](QWidget *cell) {
        // processEvents may delete the editor; the QPointer then turns null. A widget that is no
        // line edit gives null as well.
        const QPointer<QLineEdit> editor = qobject_cast<QLineEdit *>(cell);
        QApplication::processEvents();   // the new editor in place before it takes the focus
        if (!editor)
            return;
        editor->setReadOnly(true);
        if (fore.isValid()) {
            QPalette palette = editor->palette();
            palette.setColor(QPalette::Text, fore.value<QBrush>().color());
            editor->setPalette(palette);
        }
        // Return would close the editor, taking the focus and the found text's selection.
        for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter})
            new QShortcut(QKeySequence(key), editor, [] {}, Qt::WidgetShortcut);
        // The selection is set after the focus, so gaining the focus cannot replace it.
        editor->setFocus();
        editor->setSelection(start, length);
    });
}

// The text shown with a found text selected, or empty.
QString SelectedCellText(GridView *grid)
{
    const auto *editor = qobject_cast<QLineEdit *>(grid->cellEditor());
    return editor ? editor->selectedText() : QString();
}

int twipsToPixels(const QWidget *widget, double twips)
{
    // Adding 0.5 before the cut rounds to the nearest pixel for lengths from zero up: 80 twips at
    // 96 dpi are 5.33, giving 5.
    return int(twips * widget->logicalDpiX() / 1440.0 + 0.5);
}

} // namespace DV::Diff
