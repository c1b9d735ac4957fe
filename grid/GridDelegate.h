#pragma once

#include <QStyledItemDelegate>

class QTableView;

namespace DV {

// Paints borders, picture and button cells, and edits combo cells with a combo box.
class GridDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    // A longer text is painted by its first characters followed by the mark.
    static constexpr qsizetype PaintedTextLimit = 4096;
    static constexpr QChar ContinuesMark = QChar(0x2026);

    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;

    // Draws the solid border lines of a cell; also used for printing.
    static void paintBorders(QPainter *painter, const QRect &rect, int borders, const QColor &colour);

signals:
    void buttonClicked(const QModelIndex &index);

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

private:
    // The text's distance from the cell's left and right edges, as the style keeps it.
    static constexpr int TextMargin = 3;

    void paintText(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const;
    QRect spillRect(const QTableView &view, const QModelIndex &owner, const QFontMetrics &metrics) const;
    QModelIndex textOwner(const QTableView &view, const QModelIndex &index) const;
};

} // namespace DV
