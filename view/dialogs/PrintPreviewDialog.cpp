/*
 * Shows the pages of a grid in a preview widget below a strip with a Print and a Close button.
 * Setup has to run before the dialog is shown: it stores the grid and creates the preview, which
 * asks that grid to draw whenever it needs pages. Nothing is sent to the printer here; a button
 * press records the choice and hides the dialog.
 */
#include "PrintPreviewDialog.h"

#include "GridView.h"

#include <QGuiApplication>
#include <QPrintPreviewWidget>
#include <QPushButton>
#include <QScreen>

namespace {

// The button strip, in pixels (15 twips each).
constexpr int kStripHeight = 515 / 15;
// Print covers x 8 to 73 and Close starts at 80; both end at y 4 + 25 = 29, inside the 34-pixel
// strip.
constexpr int kButtonLeft[2] = {120 / 15, 1200 / 15};
constexpr int kButtonTop = 60 / 15;
constexpr int kButtonWidth = 975 / 15;
constexpr int kButtonHeight = 375 / 15;

} // namespace

PrintPreviewDialog::PrintPreviewDialog(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Print Preview"));
    const char *const captions[2] = {"&Print", "&Close"};
    for (int i = 0; i < 2; ++i) {
        m_cmdPrint[i] = new QPushButton(QString::fromLatin1(captions[i]), this);
        m_cmdPrint[i]->setGeometry(kButtonLeft[i], kButtonTop, kButtonWidth, kButtonHeight);
        connect(m_cmdPrint[i], &QPushButton::clicked, this, [this, i] { ButtonClicked(i); });
    }
}

void PrintPreviewDialog::Setup(DV::GridView *grid, QPrinter *printer)
{
    if (parentWidget())
        setWindowIcon(parentWidget()->windowIcon());
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        setGeometry(area.left() + area.width() / 10, area.top() + area.height() / 10, area.width() * 8 / 10,
                    area.height() * 8 / 10);
    }
    m_printNow = false;
    m_grid = grid;
    // The preview is tied to its printer at construction, so a repeated Setup needs a new one; on
    // the first call the pointer is null and the delete does nothing.
    delete m_preview;
    m_preview = new QPrintPreviewWidget(printer, this);
    connect(m_preview, &QPrintPreviewWidget::paintRequested, this, [this](QPrinter *target) {
        if (m_grid)
            m_grid->print(target);
    });
    m_preview->show();
    // The new preview has no place yet; the null event positions it without passing a resize to
    // the base class.
    resizeEvent(nullptr);
}

void PrintPreviewDialog::ButtonClicked(int index)
{
    m_printNow = index == 0;
    hide();
}

void PrintPreviewDialog::resizeEvent(QResizeEvent *event)
{
    if (event)
        QDialog::resizeEvent(event);
    if (m_preview)
        m_preview->setGeometry(0, kStripHeight, width(), std::abs(height() - kStripHeight));
}
