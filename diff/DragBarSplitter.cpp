#include "DragBarSplitter.h"

#include <QChildEvent>
#include <QPainter>
#include <QRubberBand>

namespace DV::Diff {

const QColor DragBarSplitter::DragBarColour(128, 128, 128);

// The splitter makes its drag bar when a drag begins; it is painted here rather than by
// the style, which draws a translucent highlight.
void DragBarSplitter::childEvent(QChildEvent *event)
{
    QSplitter::childEvent(event);
    if (event->type() == QEvent::ChildPolished) {
        if (auto *bar = qobject_cast<QRubberBand *>(event->child()))
            bar->installEventFilter(this);
    }
}

bool DragBarSplitter::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Paint) {
        auto *bar = static_cast<QWidget *>(watched);
        QPainter(bar).fillRect(bar->rect(), DragBarColour);
        return true;
    }
    return QSplitter::eventFilter(watched, event);
}

} // namespace DV::Diff
