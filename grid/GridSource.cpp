/*
 * Supplies the answers a source gives when it overrides nothing, and passes its change notices to
 * the attached model, if there is one.
 */
#include "GridSource.h"

#include "GridModel.h"

namespace DV {

GridSource::~GridSource()
{
    if (m_model)
        m_model->setSource(nullptr);
}

QString GridSource::headerText(int) const
{
    return {};
}

// The key is the cell's text, so it is a string even where the cell shows a number.
QVariant GridSource::sortKey(int row, int column) const
{
    GridCell c;
    cell(row, column, c);
    return c.text;
}

QString GridSource::toolTip(int, int) const
{
    return {};
}

bool GridSource::setCellText(int, int, const QString &)
{
    return false;
}

void GridSource::notifyReset()
{
    if (m_model)
        m_model->sourceReset();
}

void GridSource::notifyRowsAppended(int first, int last)
{
    if (m_model)
        m_model->sourceRowsAppended(first, last);
}

void GridSource::notifyRowsChanged(int firstRow, int lastRow)
{
    if (m_model)
        m_model->sourceRowsChanged(firstRow, lastRow);
}

} // namespace DV
