#pragma once

#include <QSplitter>

namespace DV::Diff {

// A splitter whose drag bar, shown while the handle is dragged, is dark grey.
class DragBarSplitter : public QSplitter {
    Q_OBJECT

public:
    static const QColor DragBarColour;

    using QSplitter::QSplitter;

protected:
    void childEvent(QChildEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
};

} // namespace DV::Diff
