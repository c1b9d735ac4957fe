#pragma once

#include "DiffDocument.h"
#include "GridSource.h"

namespace DV::Diff {

// One side of a comparison as grid rows: column 0 the line number (blank for a filler),
// column 1 the line's text, column 2 a hidden copy of it. Colours mark what differs.
class DiffGridSource : public GridSource {
public:
    static const QColor OnlyHere;   // a line the other file does not have
    static const QColor Changed;    // both lines present and different

    DiffGridSource(int side, QColor fillerBack);

    void setDocument(const DiffDocument *document);

    int rowCount() const override;
    int columnCount() const override;
    void cell(int row, int column, GridCell &cell) const override;
    bool setCellText(int row, int column, const QString &text) override;

private:
    int m_side;
    QColor m_fillerBack;
    const DiffDocument *m_document = nullptr;
};

} // namespace DV::Diff
