/*
 * Paints and edits the cells of a grid from the roles its model answers, and keeps no state of its
 * own between calls. paint() branches on the cell's kind and draws the borders last, over whatever
 * the branch drew. Text cells go through paintText(), which looks left for the cell that owns the
 * text and then measures how far that text runs; each cell it crosses draws its own slice. Editing
 * goes from createEditor() to setEditorData() and back through setModelData(), with a combo box
 * for combo cells and Qt's default editor for text.
 */
#include "GridDelegate.h"

#include "GridModel.h"

#include <QApplication>
#include <QComboBox>
#include <QMouseEvent>
#include <QPainter>
#include <QTableView>

namespace DV {

namespace {

// A model that gives no value for KindRole yields 0, which is CellKind::Text, so such cells are
// treated as plain text.
CellKind kindOf(const QModelIndex &index)
{
    return CellKind(index.data(GridModel::KindRole).toInt());
}

bool isTextCell(const QModelIndex &index)
{
    return kindOf(index) == CellKind::Text;
}

QString textOf(const QModelIndex &index)
{
    return index.data(Qt::DisplayRole).toString();
}

// The next shown column to the right, -1 past the last.
int nextShownColumn(const QTableView &view, int column)
{
    for (int c = column + 1; c < view.model()->columnCount(); ++c)
        if (!view.isColumnHidden(c))
            return c;
    return -1;
}

} // namespace

// A left-aligned text that is wider than its cell runs on over the empty text cells to its
// right, as far as it needs; the rectangle it then takes, else a null rectangle.
QRect GridDelegate::spillRect(const QTableView &view, const QModelIndex &owner, const QFontMetrics &metrics) const
{
    // Masks out every horizontal flag but AlignLeft: right, centred or justified text gives a
    // non-zero rest and does not spill. An alignment with no horizontal flag passes as left.
    if (!isTextCell(owner) || (owner.data(Qt::TextAlignmentRole).toInt() & Qt::AlignHorizontal_Mask) & ~Qt::AlignLeft)
        return {};
    const int right = nextShownColumn(view, owner.column());
    // Tested before the text is measured, so the common case of a filled neighbour costs no font
    // work.
    if (right < 0 || !isTextCell(owner.siblingAtColumn(right)) || !textOf(owner.siblingAtColumn(right)).isEmpty())
        return {};
    // Both margins count: a text 94 pixels wide needs 94 + 2 * 3 = 100. In a cell 60 wide, with
    // empty neighbours that bring the width to 90 and then 120, the loop below takes both and
    // stops.
    const int needed = metrics.horizontalAdvance(textOf(owner).left(PaintedTextLimit)) + 2 * TextMargin;
    QRect rect = view.visualRect(owner);
    if (rect.isEmpty() || needed <= rect.width())
        return {};
    const QRect cell = rect;
    // Ends when the text fits, when no shown column is left, or at the first cell that has text or
    // is not a text cell.
    for (int c = right; c >= 0 && rect.width() < needed; c = nextShownColumn(view, c)) {
        const QModelIndex next = owner.siblingAtColumn(c);
        if (!isTextCell(next) || !textOf(next).isEmpty())
            break;
        rect.setRight(view.visualRect(next).right());
    }
    return rect == cell ? QRect() : rect;
}

// The cell whose text may run into this one: itself when it has text, else the nearest text
// cell to the left over empty text cells.
QModelIndex GridDelegate::textOwner(const QTableView &view, const QModelIndex &index) const
{
    // For a row holding "Long text", "", "", a call for column 2 walks back to column 0. Hidden
    // columns are skipped, so text in them is never taken as the owner. A button, combo or picture
    // also stops the walk, and the last line then turns it into an invalid index.
    QModelIndex owner = index;
    while (owner.isValid() && isTextCell(owner) && textOf(owner).isEmpty()) {
        int c = owner.column() - 1;
        while (c >= 0 && view.isColumnHidden(c))
            --c;
        owner = c >= 0 ? owner.siblingAtColumn(c) : QModelIndex();
    }
    return owner.isValid() && isTextCell(owner) ? owner : QModelIndex();
}

// The view paints cell by cell, so the cells under a long text work together: each finds the same
// owner and the same spill rectangle, draws the whole text there and clips it to itself. The
// slices join into one line. With no spill, or outside a QTableView, the default painting does the
// work.
void GridDelegate::paintText(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const auto *view = qobject_cast<const QTableView *>(option.widget);
    const QModelIndex owner = view ? textOwner(*view, index) : QModelIndex();
    const QRect spill = owner.isValid() ? spillRect(*view, owner, option.fontMetrics) : QRect();
    if (spill.isNull()) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QStyleOptionViewItem cell = option;
    initStyleOption(&cell, index);
    // With the text cleared, the style draws only the cell's background and state; the shared text
    // is then drawn on top.
    cell.text.clear();
    const QWidget *widget = option.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, widget);

    QColor pen = option.palette.color(QPalette::Text);
    const QVariant fore = owner.data(Qt::ForegroundRole);
    // The selection state is this cell's own, while the normal colour is the owner's, so a
    // selected cell shows its slice in the highlight colour even when the owner is not selected.
    if (option.state & QStyle::State_Selected)
        pen = option.palette.color(QPalette::HighlightedText);
    else if (fore.isValid())
        pen = fore.value<QBrush>().color();
    // The painter is shared with the cells painted after this one, so the clip, pen and font must
    // be restored.
    painter->save();
    painter->setClipRect(option.rect);
    painter->setPen(pen);
    painter->setFont(option.font);
    painter->drawText(spill.adjusted(TextMargin, 0, -TextMargin, 0), Qt::AlignLeft | Qt::AlignVCenter,
                      textOf(owner).left(PaintedTextLimit));
    painter->restore();
}

// The borders value is a sum of CellBorder bits: 9 is 1 + 8, so it draws the left and bottom
// lines. QRect's corners lie inside the rectangle, so the lines fall on the cell's own edge
// pixels.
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

// Combo cells have no branch of their own and are painted as text; textOwner() rejects them, so
// they neither spill nor show a neighbour's text.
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
        // Filled after the background, so that the selection covers the cell's own colour but
        // stays behind the picture.
        if (option.state & QStyle::State_Selected)
            painter->fillRect(option.rect, option.palette.highlight());
        const QPixmap picture = index.data(Qt::DecorationRole).value<QPixmap>();
        if (!picture.isNull()) {
            const QSize own = picture.deviceIndependentSize().toSize();
            // Shrinks a picture to fit but never enlarges it. In a 50 x 50 cell, 200 x 100 becomes
            // 50 x 25; 20 x 10 is first scaled up to 50 x 25 and then bounded back to 20 x 10.
            QSize size = own.scaled(option.rect.size(), Qt::KeepAspectRatio);
            size = size.boundedTo(own);
            QRect target(QPoint(), size);
            target.moveCenter(option.rect.center());
            painter->drawPixmap(target, picture);
        }
    } else {
        paintText(painter, option, index);
    }
    paintBorders(painter, option.rect, index.data(GridModel::BordersRole).toInt(),
                 option.palette.color(QPalette::WindowText));
}

void GridDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    // The base class fills in the text, so it has to run before the cut. A text of 5000 characters
    // is shown as 4096 plus the mark; only the style option changes, and the model keeps the full
    // text.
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
    // Without an editor the view does not start editing, so button and picture cells stay closed
    // even if the source marks them editable.
    if (kindOf(index) != CellKind::Text)
        return nullptr;
    return QStyledItemDelegate::createEditor(parent, option, index);
}

void GridDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    if (auto *combo = qobject_cast<QComboBox *>(editor)) {
        const QString text = index.data(Qt::EditRole).toString();
        // MatchFixedString ignores case, so a stored "yes" selects the item "Yes".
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

// A left-button release inside the cell counts as the click. Returning true marks the event as
// handled and keeps it from the base class; other events go on to the default handling.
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
