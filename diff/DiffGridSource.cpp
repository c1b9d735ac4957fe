#include "DiffGridSource.h"

#include "GridDelegate.h"

namespace DV::Diff {

const QColor DiffGridSource::OnlyHere(0, 0, 160);
const QColor DiffGridSource::Changed(159, 0, 0);

DiffGridSource::DiffGridSource(int side, QColor fillerBack) : m_side(side), m_fillerBack(fillerBack) {}

void DiffGridSource::setDocument(const DiffDocument *document)
{
    m_document = document;
    notifyReset();
}

int DiffGridSource::rowCount() const
{
    return m_document ? int(m_document->rowCount()) : 0;
}

int DiffGridSource::columnCount() const
{
    return 3;
}

void DiffGridSource::cell(int row, int column, GridCell &cell) const
{
    const int64_t line = m_document->lineNumber(m_side, row);
    if (column == 0) {
        cell.text = line == Filler ? QStringLiteral(" ") : QString::number(line);
        cell.back = m_fillerBack;
        cell.alignment = Qt::AlignRight | Qt::AlignVCenter;
        return;
    }
    // A very long line is shown by its start: laying out all of it is slow and can crash.
    bool cut = false;
    cell.text = m_document->textPrefix(m_side, row, GridDelegate::PaintedTextLimit - 1, cut);
    if (cut)
        cell.text += GridDelegate::ContinuesMark;
    if (column == 2)
        return;
    cell.editable = true;   // opened read-only to show a found text
    if (line == Filler) {
        cell.back = m_fillerBack;
        return;
    }
    switch (m_document->kind(row)) {
    case RowKind::LeftOnly:
    case RowKind::RightOnly:
        cell.fore = OnlyHere;
        break;
    case RowKind::Changed:
        cell.fore = Changed;
        break;
    case RowKind::Equal:
        break;
    }
}

bool DiffGridSource::setCellText(int, int, const QString &)
{
    return false;   // the shown text always stays the file's
}

} // namespace DV::Diff
