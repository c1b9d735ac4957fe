#pragma once

#include <QDialog>

class QPrinter;
class QPrintPreviewWidget;
class QPushButton;

namespace DV {
class GridView;
}

// The print preview of the result grid: the pages the grid's print settings give, with
// Print and Close. The caller prints when PrintNow() is true after the dialog closed.
class PrintPreviewDialog : public QDialog {
    Q_OBJECT

public:
    explicit PrintPreviewDialog(QWidget *parent = nullptr);

    void Setup(DV::GridView *grid, QPrinter *printer);
    bool PrintNow() const { return m_printNow; }
    QPushButton *button(int index) const { return m_cmdPrint[index ? 1 : 0]; }
    QPrintPreviewWidget *preview() const { return m_preview; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void ButtonClicked(int index);

    QPushButton *m_cmdPrint[2] = {};
    QPrintPreviewWidget *m_preview = nullptr;
    DV::GridView *m_grid = nullptr;
    bool m_printNow = false;
};
