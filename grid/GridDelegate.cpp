#include "GridDelegate.h"

#include "GridModel.h"

#include <QApplication>
#include <QComboBox>
#include <QMouseEvent>
#include <QPainter>

namespace DV {

namespace {

CellKind kindOf(const QModelIndex &index)
{
    return CellKind(index.data(GridModel::KindRole).toInt());
}

} // namespace

void GridDelegate::paintBorders(QPainter *painter, const QRect &rect, int borders, const QColor &colour)
{
    if (!borders)
        return;
    painter->save();
    painter->setPen(QPen(colour, 1));
    if (borders & BorderLeft)
        painter->drawLine(rect.topLeft(), rect.bottomLeft());
    if (borders & BorderRight)
        painter->drawLine(rect.topRight(), rect.bottomRight());
    if (borders & BorderTop)
        painter->drawLine(rect.topLeft(), rect.topRight());
    if (borders & BorderBottom)
        painter->drawLine(rect.bottomLeft(), rect.bottomRight());
    painter->restore();
}

void GridDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const CellKind kind = kindOf(index);
    if (kind == CellKind::Button) {
        QStyleOptionButton button;
        button.rect = option.rect.adjusted(1, 1, -1, -1);
        button.text = index.data(Qt::DisplayRole).toString();
        button.state = option.state | QStyle::State_Raised;
        button.palette = option.palette;
        const QWidget *widget = option.widget;
        QStyle *style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_PushButton, &button, painter, widget);
    } else if (kind == CellKind::Picture) {
        const QVariant back = index.data(Qt::BackgroundRole);
        if (back.isValid())
            painter->fillRect(option.rect, back.value<QBrush>());
        if (option.state & QStyle::State_Selected)
            painter->fillRect(option.rect, option.palette.highlight());
        const QPixmap picture = index.data(Qt::DecorationRole).value<QPixmap>();
        if (!picture.isNull()) {
            QSize size = picture.size().scaled(option.rect.size(), Qt::KeepAspectRatio);
            size = size.boundedTo(picture.size());
            QRect target(QPoint(), size);
            target.moveCenter(option.rect.center());
            painter->drawPixmap(target, picture);
        }
    } else {
        QStyledItemDelegate::paint(painter, option, index);
    }
    paintBorders(painter, option.rect, index.data(GridModel::BordersRole).toInt(),
                 option.palette.color(QPalette::WindowText));
}

void GridDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    if (option->text.size() > PaintedTextLimit) {
        option->text.truncate(PaintedTextLimit);
        option->text += ContinuesMark;
    }
}

QWidget *GridDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (kindOf(index) == CellKind::Combo) {
        auto *combo = new QComboBox(parent);
        combo->addItems(index.data(GridModel::ComboItemsRole).toStringList());
        return combo;
    }
    if (kindOf(index) != CellKind::Text)
        return nullptr;
    return QStyledItemDelegate::createEditor(parent, option, index);
}

void GridDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    if (auto *combo = qobject_cast<QComboBox *>(editor)) {
        const QString text = index.data(Qt::EditRole).toString();
        const int found = combo->findText(text, Qt::MatchFixedString);
        combo->setCurrentIndex(found);
        if (found < 0)
            combo->setCurrentText(text);
        return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
}

void GridDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    if (auto *combo = qobject_cast<QComboBox *>(editor)) {
        model->setData(index, combo->currentText(), Qt::EditRole);
        return;
    }
    QStyledItemDelegate::setModelData(editor, model, index);
}

bool GridDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                               const QModelIndex &index)
{
    if (kindOf(index) == CellKind::Button && event->type() == QEvent::MouseButtonRelease) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton && option.rect.contains(mouse->position().toPoint())) {
            emit buttonClicked(index);
            return true;
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

} // namespace DV
