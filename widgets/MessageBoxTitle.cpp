#include "MessageBoxTitle.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>

namespace DV {

namespace {

// A title bar draws its text in a bold face beside the window icon and three buttons: with
// their padding these take about ten times the text's height.
constexpr int TitleBarButtonsInTextHeights = 10;

} // namespace

void fitMessageBoxToTitle(QMessageBox &box)
{
    auto *layout = qobject_cast<QGridLayout *>(box.layout());
    if (!layout)
        return;
    QFont font = box.font();
    font.setBold(true);
    const QFontMetrics metrics(font);
    int width = metrics.horizontalAdvance(box.windowTitle()) + TitleBarButtonsInTextHeights * metrics.height();
    if (const QScreen *screen = box.screen() ? box.screen() : QGuiApplication::primaryScreen())
        width = std::min(width, screen->availableGeometry().width());
    layout->addItem(new QSpacerItem(width - layout->contentsMargins().left() - layout->contentsMargins().right(), 0),
                    layout->rowCount(), 0, 1, layout->columnCount());
}

} // namespace DV
