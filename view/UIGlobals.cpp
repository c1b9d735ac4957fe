/*
 * Small helpers for combo boxes, edit fields and the grid that keep no state of their own; each
 * works only on the control it is given.
 */
#include "UIGlobals.h"

#include "GridView.h"

#include <QComboBox>
#include <QFrame>
#include <QLineEdit>

namespace UIGlobals {

void SelectComboItem(QComboBox *box, const QString &text)
{
    // findText returns -1 when nothing matches, and that index clears the selection.
    box->setCurrentIndex(box->findText(text, Qt::MatchFixedString));
}

void AddToMru(QComboBox *box, int most)
{
    const QString text = box->currentText();
    if (text.trimmed().isEmpty())
        return;
    // Listeners should not see the intermediate selections while the entries are rearranged.
    const QSignalBlocker blocker(box);
    box->insertItem(0, text);
    // Runs backwards because each removal shifts the later entries, and stops before index 0 to
    // keep the new one. With A, B, C and the text B, the list becomes B, A, C.
    for (int i = box->count() - 1; i > 0; --i)
        if (box->itemText(i) == text)
            box->removeItem(i);
    if (box->count() > most && most >= 0)
        box->removeItem(most);
    box->setCurrentIndex(0);
}

void FillCombo(QComboBox *box, const QStringList &list)
{
    if (list.isEmpty())
        return;
    // Clearing and refilling changes the edit text, so it is saved here and put back last.
    const QString text = box->currentText();
    box->clear();
    box->addItems(list);
    box->setCurrentIndex(-1);
    box->setEditText(text);
}

QStringList ComboToList(const QComboBox *box)
{
    QStringList list;
    for (int i = 0; i < box->count(); ++i)
        list << box->itemText(i);
    return list;
}

void SetEditable(QWidget *control, bool editable)
{
    control->setEnabled(editable);
    control->setFocusPolicy(editable ? Qt::StrongFocus : Qt::NoFocus);
}

void SelectAllText(QWidget *control)
{
    if (auto *edit = qobject_cast<QLineEdit *>(control))
        edit->selectAll();
    else if (auto *box = qobject_cast<QComboBox *>(control); box && box->lineEdit())
        box->lineEdit()->selectAll();
}

void GotoCell(DV::GridView *grid, int column, int row)
{
    // The grid takes the row first, the reverse of this function's parameters.
    grid->setCurrentCell(row, column);
}

bool GetSelectedRows(const DV::GridView *grid, int &firstRow, int &lastRow, int headerRows)
{
    int first = 0, last = 0;
    // The grid's body rows follow the header rows.
    if (!grid->selectedRows(first, last)) {
        firstRow = lastRow = -2;
        return false;
    }
    // With headerRows 1, body rows 0 to 3 are returned as 2 to 5.
    firstRow = std::max(first + headerRows + 1, headerRows + 1);
    lastRow = last + headerRows + 1;
    return true;
}

QFrame *SunkenLine(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

} // namespace UIGlobals
