#include "UiHelpers.h"

#include "GridView.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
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
    grid->scrollSideways(0);   // the line numbers in view, also when the row stays
}

void SelectGridRow(GridView *grid, int row)
{
    grid->selectRows(row, row);
}

namespace {
const char FindEditorRow[] = "dvFindEditorRow";
}

void CloseCellText(GridView *grid)
{
    QTableView *view = grid->bodyView();
    const QVariant row = view->property(FindEditorRow);
    if (!row.isValid())
        return;
    view->closePersistentEditor(grid->bodyModel()->index(row.toInt(), 1));
    view->setProperty(FindEditorRow, QVariant());
}

void SelectCellText(GridView *grid, int row, int start, int length)
{
    QTableView *view = grid->bodyView();
    const QModelIndex index = grid->bodyModel()->index(row, 1);
    if (!index.isValid())
        return;
    CloseCellText(grid);
    view->setCurrentIndex(index);
    view->scrollTo(index);
    // Scroll sideways only as far as the found text needs.
    const QString text = index.data().toString();
    const int textEnd = view->columnViewportPosition(1) + view->horizontalScrollBar()->value()
        + view->fontMetrics().horizontalAdvance(text.left(start + length)) + 8;
    grid->scrollSideways(std::max(0, textEnd - view->viewport()->width()));
    view->openPersistentEditor(index);
    view->setProperty(FindEditorRow, row);
    QApplication::processEvents();
    if (auto *editor = qobject_cast<QLineEdit *>(view->indexWidget(index))) {
        editor->setReadOnly(true);
        const QVariant fore = index.data(Qt::ForegroundRole);
        if (fore.isValid()) {
            QPalette palette = editor->palette();
            palette.setColor(QPalette::Text, fore.value<QBrush>().color());
            editor->setPalette(palette);
        }
        // Return would close the editor, taking the focus and the found text's selection.
        for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter})
            new QShortcut(QKeySequence(key), editor, [] {}, Qt::WidgetShortcut);
        editor->setFocus();
        editor->setSelection(start, length);
    }
}

// The text shown with a found text selected, or empty.
QString SelectedCellText(GridView *grid)
{
    QTableView *view = grid->bodyView();
    const QVariant row = view->property(FindEditorRow);
    if (!row.isValid())
        return {};
    const auto *editor = qobject_cast<QLineEdit *>(view->indexWidget(grid->bodyModel()->index(row.toInt(), 1)));
    return editor ? editor->selectedText() : QString();
}

int twipsToPixels(const QWidget *widget, double twips)
{
    return int(twips * widget->logicalDpiX() / 1440.0 + 0.5);
}

} // namespace DV::Diff
