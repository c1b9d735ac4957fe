/*
 * Shows the progress of a compare and collects the user's wish to stop it. The constructor builds
 * the widgets of all stages hidden; InitProgress reveals those of one stage, and the setters then
 * fill them. The public methods belong on the GUI thread and pump the event loop themselves, which
 * paints the window and delivers clicks while the work is running. Close, the close box and Esc
 * merely set m_canceled, which the work learns of through Canceled.
 */
#include "SplashWindow.h"

#include "MainWindow.h"

#include "UiHelpers.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>

namespace DV::Diff {

SplashWindow::SplashWindow(QWidget *owner) : QDialog(owner)
{
    setWindowTitle(MainWindow::appTitle());
    setModal(false);

    auto *logo = new QLabel(this);
    logo->setPixmap(windowIcon().isNull() ? style()->standardIcon(QStyle::SP_FileDialogContentsView).pixmap(32, 32)
                                          : windowIcon().pixmap(32, 32));
    auto *product = new QLabel(QStringLiteral("Dorvanel's  File Compare Utility"), this);
    QFont big = product->font();
    big.setPointSizeF(big.pointSizeF() * 1.4);
    big.setBold(true);
    product->setFont(big);
    auto *version = new QLabel(QStringLiteral("Version ") + QApplication::applicationVersion(), this);
    auto *copyright = new QLabel(CopyrightText(), this);

    m_stage0 = new QLabel(QStringLiteral("Analyzing input files to determine comparison mode (binary vs. ASCII)..."), this);
    m_bar = new QProgressBar(this);
    m_bar->setRange(0, 100);
    m_stage2 = new QLabel(QStringLiteral("Processing Iterative Compare, please wait..."), this);
    m_text = new QLabel(this);
    // The Ignored policy set next drops the text's own width, so this minimum is what gives the
    // label room.
    m_text->setMinimumWidth(420);
    // The window keeps one size through every stage and text, so that Close stays put.
    m_text->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    for (QWidget *w : {static_cast<QWidget *>(m_stage0), static_cast<QWidget *>(m_bar),
                       static_cast<QWidget *>(m_stage2), static_cast<QWidget *>(m_text)}) {
        QSizePolicy policy = w->sizePolicy();
        // A hidden widget normally gives up its place in the layout; keeping it stops the window
        // from growing when InitProgress shows the widget.
        policy.setRetainSizeWhenHidden(true);
        w->setSizePolicy(policy);
        w->hide();
    }

    auto *close = new QPushButton(QStringLiteral("Close"), this);
    // Buttons in a QDialog are auto-default, so without this Return could press Close and cancel
    // the work.
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, [this] { m_canceled = true; });

    auto *head = new QHBoxLayout;
    head->addWidget(logo, 0, Qt::AlignTop);
    auto *titles = new QVBoxLayout;
    titles->addWidget(product);
    titles->addWidget(version);
    titles->addWidget(copyright);
    head->addLayout(titles, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(head);
    layout->addSpacing(8);
    layout->addWidget(m_stage0);
    layout->addWidget(m_bar);
    layout->addWidget(m_stage2);
    layout->addWidget(m_text);
    layout->addStretch(1);
    layout->addLayout(buttons);
}

bool SplashWindow::Canceled()
{
    // A waiting click on Close is handled here, before the flag is read. Nothing clears the flag,
    // so a canceled window stays canceled.
    QApplication::processEvents();
    return m_canceled;
}

void SplashWindow::SetProgress(int value)
{
    // QProgressBar ignores a value outside its range, so 104 is cut to 100 instead of leaving the
    // bar where it was.
    m_bar->setValue(std::min(value, m_bar->maximum()));
    QApplication::processEvents();
}

void SplashWindow::SetProgressText(const QString &text)
{
    m_text->setText(text);
    QApplication::processEvents();
}

void SplashWindow::SetProgComplete()
{
    m_bar->setValue(m_bar->maximum());
    QApplication::processEvents();
}

void SplashWindow::InitProgress(int stage)
{
    // Stage 1 only restarts the bar at 0. Nothing is hidden again, so the widgets of earlier
    // stages stay visible.
    if (stage == 0 || stage == 1) {
        m_bar->show();
        m_bar->setValue(0);
        if (stage == 0)
            m_stage0->show();
    } else if (stage == 2) {
        m_stage2->show();
        m_text->show();
    }
    QApplication::processEvents();
}

void SplashWindow::closeEvent(QCloseEvent *event)
{
    // Ignoring the event keeps the window open while the work winds down.
    m_canceled = true;
    event->ignore();
}

// QDialog::reject is not called, because it would hide the window before the work has stopped.
void SplashWindow::reject()
{
    m_canceled = true;   // Esc, like the Close button
}

} // namespace DV::Diff
