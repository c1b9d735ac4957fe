#pragma once

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <memory>

namespace DV {
class GridView;
}

// The cells of the action-INI editor's grid, addressed by 1-based row and column. Texts the
// program writes are silent; only the user's typing and choosing are reported.
class IniEditorGrid : public QObject {
    Q_OBJECT

public:
    static constexpr int TwipsPerPixel = 15;

    IniEditorGrid(DV::GridView *view, int columns, int rows, QObject *parent = nullptr);
    ~IniEditorGrid() override;

    DV::GridView *view() const { return m_view; }

    QString text(int row, int column) const;
    void setText(int row, int column, const QString &text);
    // An empty locked text cell.
    void clearCell(int row, int column);
    void setLocked(int row, int column, bool locked);
    bool isLocked(int row, int column) const;
    void setTextCell(int row, int column);
    void setButtonCell(int row, int column, const QString &caption);
    // A drop-down list whose text cannot be typed; nothing is chosen.
    void setChoiceCell(int row, int column, const QStringList &choices);
    bool isChoiceCell(int row, int column) const;
    QStringList choices(int row, int column) const;
    // The 0-based position of the chosen entry, -1 when none is chosen.
    int choice(int row, int column) const;
    // A position outside the list chooses nothing.
    void setChoice(int row, int column, int position);
    void setHeaderText(int column, const QString &text);
    void setBackColour(int row, int firstColumn, int lastColumn, const QColor &colour);

    void setColumnWidthTwips(int column, int twips);
    int columnWidthTwips(int column) const;
    void setRowHeightTwips(int row, int twips);
    int rowHeightTwips(int row) const;

    // Makes (row, column) the active cell.
    void setActiveCell(int row, int column);
    // Ends an edit in progress, keeping what was typed or chosen, as leaving the cell would.
    void commitEdit();
    // Repaints the rows after the program changed their cells.
    void refreshRows(int firstRow, int lastRow);

signals:
    void editChanged(int row, int column);
    void choiceChanged(int row, int column);
    void buttonClicked(int row, int column);
    void leaveCell(int newRow, int newColumn);
    // The user moved forward past the last cell.
    void advance();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    class Cells;
    // Called by the cells when the user committed a text or a choice.
    void userEdited(int row, int column);

    // Opens the list of a new drop-down editor and takes a choice as soon as it is made.
    void watchChoiceEditor(QWidget *editor);

    std::unique_ptr<Cells> m_cells;
    DV::GridView *m_view;
    QObject *m_viewport = nullptr;
    QPointer<QWidget> m_openEditor;
};
