#pragma once

#include "GridSource.h"
#include "IFileInfo.h"
#include "IFileInfoCompare.h"

#include <array>
#include <vector>

// The data rows of the result grid: per row the records of both sides (shared with
// DVCore), the relative name and what to colour. Texts come from the records when shown.
class ResultRows : public DV::GridSource {
public:
    static constexpr int ColumnCount = 16;
    enum Column {
        ColHeader = 0,
        ColOrdinal = 1,
        ColName = 2,
        ColLeftSize = 3,
        ColLeftDate = 4,
        ColLeftVersion = 5,
        ColLeftAttr = 6,
        ColRightSize = 7,
        ColRightDate = 8,
        ColRightVersion = 9,
        ColRightAttr = 10,
        ColKeyOrdinal = 11,
        ColKeyLeftSize = 12,
        ColKeyRightSize = 13,
        ColKeyLeftDate = 14,
        ColKeyRightDate = 15,
    };
    // Which criteria colour a pair's cells (the switched-on ones).
    struct Criteria {
        bool size = true;
        bool modDate = true;
        bool version = true;
        bool attrib = false;
    };
    // Colour table entries: missing left, missing right, different, text on those.
    using Colours = std::array<QColor, 4>;

    static QString headerCaption(int column);
    // Days since 30 December 1899 with the time of day as fraction.
    static double dayNumber(const QDateTime &time);

    int rowCount() const override;
    int columnCount() const override { return ColumnCount; }
    void cell(int row, int column, DV::GridCell &cell) const override;
    QString headerText(int column) const override { return headerCaption(column); }
    QVariant sortKey(int row, int column) const override;

    void setColours(const Colours &colours) { m_colours = colours; }
    const Colours &colours() const { return m_colours; }

    void clear();
    void appendPair(const DV::Ptr<DV::IFileInfoCompare> &pair, int32_t diff, const Criteria &criteria);
    void reserve(size_t rows) { m_rows.reserve(m_rows.size() + rows); }
    void appendSide(DV::IFileInfo *record, int side);
    void appendMessage(const QString &text);
    // Puts a newly compared pair into an existing row; its ordinal and mark stay.
    void replacePair(int row, const DV::Ptr<DV::IFileInfoCompare> &pair, int32_t diff, const Criteria &criteria);
    // Tells the view about the rows appended since the last call.
    void flush();

    int32_t diffAt(int row) const { return m_rows[size_t(row)].diff; }
    DV::Ptr<DV::IFileInfo> record(int row, int side) const;
    DV::Ptr<DV::IFileInfoCompare> pair(int row) const { return m_rows[size_t(row)].pair; }
    QString nameAt(int row) const;
    bool isMessage(int row) const { return m_rows[size_t(row)].kind == Message; }

    // A marked row shows its name cell in the mark colour. The caller notifies the view.
    bool isMarked(int row) const { return m_rows[size_t(row)].marked; }
    void setMarked(int row, bool mark);
    int markedCount() const { return m_markedCount; }
    static QColor markColour() { return QColor(255, 255, 0); }
    // Dark whatever the palette: light text would vanish on the yellow.
    static QColor markTextColour() { return QColor(0, 0, 0); }

private:
    enum Kind : uint8_t { Pair, Side, Message };
    // A compared pair is kept as DVCore made it; its records and name are read when shown.
    struct Row {
        DV::Ptr<DV::IFileInfoCompare> pair; // pair rows
        DV::Ptr<DV::IFileInfo> record;      // side rows
        int32_t ordinal;                    // message rows: the index of the text
        int32_t diff;
        Kind kind;
        uint8_t side;
        uint8_t highlight; // bit i: criterion column 3 + i differs and is switched on
        bool marked = false;
    };

    void sideCell(const DV::IFileInfo *record, int column, DV::GridCell &cell) const;
    void colourCell(const Row &row, int column, DV::GridCell &cell) const;
    static uint8_t highlightBits(int32_t diff, const Criteria &criteria);

    std::vector<Row> m_rows;
    std::vector<QString> m_messages;
    int m_shown = 0;
    int m_markedCount = 0;
    Colours m_colours;
};
