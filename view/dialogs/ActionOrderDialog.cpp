/*
 * Lets the user reorder a numbered list of actions with two arrow buttons. Setup fills the list
 * and gives each entry its original number as item data, which travels with the entry when
 * moveSelected takes it out and puts it back. ActOrder then reads those numbers from top to
 * bottom. Setup has to run before the dialog is shown, and Canceled() tells afterwards whether the
 * order was confirmed with OK.
 */
#include "ActionOrderDialog.h"

#include "MessageBoxes.h"
#include "Pictures.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

namespace {

// Sizes are written in twips and divided down to pixels with integer division: 2655 / 15 gives a
// list 177 pixels wide.
constexpr int TwipsPerPixel = 15;
constexpr int ListWidthTwips = 2655;
// TagRole holds the number that ActOrder returns, KeyRole the "ActionN" key.
constexpr int TagRole = Qt::UserRole;
constexpr int KeyRole = Qt::UserRole + 1;

// With a pixmap for each mode the button switches pictures by itself when SetButtonStates enables
// or disables it.
QIcon arrowIcon(const QString &key, const QString &disabledKey)
{
    QIcon icon;
    icon.addPixmap(Pictures::image(key), QIcon::Normal);
    icon.addPixmap(Pictures::image(disabledKey), QIcon::Disabled);
    return icon;
}

} // namespace

ActionOrderDialog::ActionOrderDialog(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      m_list(new QTreeWidget(this)), m_up(new QPushButton(this)), m_down(new QPushButton(this)),
      m_ok(new QPushButton(QStringLiteral("OK"), this)), m_cancel(new QPushButton(QStringLiteral("Cancel"), this))
{
    setWindowTitle(QStringLiteral("Reorder Actions"));
    auto *label = new QLabel(QStringLiteral("Select the Action to be moved from the list below and then use the up "
                                            "and down arrows to move it to a new location.  "),
                             this);
    label->setWordWrap(true);
    m_list->setRootIsDecorated(false);
    m_list->setColumnCount(1);
    m_list->setHeaderLabels({QStringLiteral("Action Id")});
    m_list->setFixedWidth(ListWidthTwips / TwipsPerPixel);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->header()->setStretchLastSection(false);
    m_up->setMinimumHeight(40);
    m_down->setMinimumHeight(40);
    m_up->setIconSize(QSize(24, 24));
    m_down->setIconSize(QSize(24, 24));

    auto *layout = new QGridLayout(this);
    layout->addWidget(label, 0, 0, 1, 2);
    layout->addWidget(m_list, 1, 0, 5, 1);
    layout->addWidget(m_up, 1, 1);
    layout->addWidget(m_down, 2, 1);
    layout->setRowStretch(3, 1);
    layout->addWidget(m_ok, 4, 1);
    layout->addWidget(m_cancel, 5, 1);
    // Ties the dialog to the size its layout asks for, so the user can not resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(m_up, &QPushButton::clicked, this, &ActionOrderDialog::cmdUp);
    connect(m_down, &QPushButton::clicked, this, &ActionOrderDialog::cmdDown);
    connect(m_ok, &QPushButton::clicked, this, &ActionOrderDialog::cmdOk);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Clicks and arrow keys alike.
    connect(m_list, &QTreeWidget::itemSelectionChanged, this, [this] { SetButtonStates(); });
}

QVariant ActionOrderDialog::ActOrder() const
{
    QVariantList order;
    // Position is the new order, the stored number the old one: if Action3 of three moves up once,
    // the result is "1", "3", "2".
    for (int i = 0; i < m_list->topLevelItemCount(); ++i)
        order.append(m_list->topLevelItem(i)->data(0, TagRole).toString());
    return order;
}

bool ActionOrderDialog::Setup(int32_t count, int32_t current)
{
    // Stays true unless cmdOk runs, so Cancel and closing the window both count as cancelled.
    m_canceled = true;
    m_up->setIcon(arrowIcon(QStringLiteral("up"), QStringLiteral("upDis")));
    m_down->setIcon(arrowIcon(QStringLiteral("down"), QStringLiteral("downDis")));
    // More than five entries reserve another 240 twips of the width: up to five give 2575 / 15 =
    // 171 pixels, six or more give 2335 / 15 = 155.
    const int columnTwips = ListWidthTwips - 80 - (count > 5 ? 240 : 0);
    m_list->setColumnWidth(0, columnTwips / TwipsPerPixel);
    m_list->clear();
    for (int32_t n = 1; n <= count; ++n) {
        const QString key = QStringLiteral("Action%1").arg(n);
        auto *item = new QTreeWidgetItem(m_list, {key});
        item->setData(0, KeyRole, key);
        item->setData(0, TagRole, QString::number(n));
    }
    // The current action is 1-based, the list 0-based. A number outside the list yields null, and
    // then nothing is selected here.
    if (QTreeWidgetItem *item = m_list->topLevelItem(current - 1))
        m_list->setCurrentItem(item);
    SetButtonStates();
    return true;
}

void ActionOrderDialog::SetButtonStates()
{
    const QTreeWidgetItem *item = m_list->currentItem();
    // Without a selection the arrows keep the state they had; moveSelected checks again and asks
    // for a selection.
    if (!item || !item->isSelected())
        return;
    const int position = m_list->indexOfTopLevelItem(const_cast<QTreeWidgetItem *>(item));
    // The first entry can not go up and the last can not go down; a single entry disables both
    // arrows.
    m_up->setEnabled(position > 0);
    m_down->setEnabled(position < m_list->topLevelItemCount() - 1);
}

void ActionOrderDialog::cmdUp()
{
    moveSelected(-1, QStringLiteral("Move Action Up"));
}

void ActionOrderDialog::cmdDown()
{
    moveSelected(1, QStringLiteral("Move Action Down"));
}

void ActionOrderDialog::moveSelected(int step, const QString &title)
{
    QTreeWidgetItem *item = m_list->currentItem();
    if (!item || !item->isSelected()) {
        MessageBoxes::information(title, QStringLiteral("Select Action to move."), this);
        return;
    }
    const int position = m_list->indexOfTopLevelItem(item);
    const int target = position + step;
    // Guards the ends of the list on its own, so cmdUp and cmdDown may be called whatever the
    // state of the buttons.
    if (target < 0 || target >= m_list->topLevelItemCount())
        return;
    // Taking an item out does not delete it, so it must go back in at once. The target needs no
    // correction for the gap: moving B down in A, B, C leaves A, C, and inserting at 2 gives A, C,
    // B.
    m_list->takeTopLevelItem(position);
    m_list->insertTopLevelItem(target, item);
    // The item lost its selection when it left the list. Selecting it again lets the user press
    // the same arrow repeatedly.
    m_list->setCurrentItem(item);
    SetButtonStates();
    m_list->scrollToItem(item);
}

void ActionOrderDialog::cmdOk()
{
    m_canceled = false;
    accept();
}
