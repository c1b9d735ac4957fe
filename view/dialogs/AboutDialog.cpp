/*
 * Builds the about box in code and turns a read-only line edit into a clickable link. The
 * constructor fills the link from the window's settings and installs the dialog as its event
 * filter. A mouse release on the link then goes through eventFilter to OpenWebSite, which hands
 * the address to the desktop or tells the user why that failed.
 */
#include "AboutDialog.h"

#include "MainWindow.h"
#include "UIGlobals.h"
#include "MessageBoxes.h"
#include "Pictures.h"
#include "RegInfo.h"
#include "ViewGlobals.h"

#include <QDesktopServices>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QUrl>
#include <QVBoxLayout>

AboutDialog::AboutDialog(MainWindow &window) : QDialog(&window)
{
    setWindowIcon(window.windowIcon());
    setWindowTitle(QStringLiteral("About ") + MainWindow::AppTitle);

    auto *image = new QLabel(this);
    image->setObjectName(QStringLiteral("Image1"));
    image->setPixmap(Pictures::image(QStringLiteral("Comp")));
    auto *title = new QLabel(QStringLiteral("Dorvanel(TM)"), this);
    title->setObjectName(QStringLiteral("lblTitle"));
    QFont big = title->font();
    big.setPointSize(big.pointSize() + 6);
    big.setBold(true);
    title->setFont(big);
    auto *version = new QLabel(QStringLiteral("Version ") + ViewGlobals::AppVersionString(), this);
    version->setObjectName(QStringLiteral("lblVersion"));
    auto *info = new QLabel(QStringLiteral("Dorvanel is a very useful and powerful utility for comparing and "
                                           "synchronizing files in similar folder structures."),
                            this);
    info->setObjectName(QStringLiteral("lblInfo"));
    info->setWordWrap(true);
    auto *copyright = new QLabel(ViewGlobals::CopyrightText(), this);
    copyright->setObjectName(QStringLiteral("lblCR"));
    copyright->setWordWrap(true);

    m_txtSite = new QLineEdit(this);
    m_txtSite->setObjectName(QStringLiteral("txtSite"));
    m_txtSite->setReadOnly(true);
    m_txtSite->setFrame(false);
    m_txtSite->setCursor(Qt::PointingHandCursor);
    // Without settings the address is empty, which hides the box on the next line, so there is no
    // dead link to click.
    m_txtSite->setText(window.Settings() ? window.Settings()->WebSiteAddress() : QString());
    m_txtSite->setVisible(!m_txtSite->text().isEmpty());
    // A line edit has no clicked signal, so the dialog watches its events instead.
    m_txtSite->installEventFilter(this);

    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("cmdOK"));
    ok->setDefault(true);
    // Hiding also ends a running exec(), but it leaves the result code alone and keeps the dialog
    // object alive for its owner.
    connect(ok, &QPushButton::clicked, this, &QDialog::hide);

    auto *text = new QVBoxLayout;
    text->addWidget(title);
    text->addWidget(version);
    text->addWidget(info);
    text->addWidget(m_txtSite);
    auto *top = new QHBoxLayout;
    top->addWidget(image, 0, Qt::AlignTop);
    top->addLayout(text, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(copyright, 1);
    buttons->addWidget(ok, 0, Qt::AlignBottom);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(UIGlobals::SunkenLine(this));
    layout->addLayout(buttons);
    setMinimumWidth(420);
}

bool AboutDialog::OpenWebSite()
{
    const QString site = m_txtSite->text().trimmed();
    if (site.isEmpty())
        return false;
    const QUrl url(site.contains(QLatin1String("://")) ? site : QStringLiteral("http://") + site);
    if (url.isValid() && QDesktopServices::openUrl(url))
        return true;
    // Reached when the address is invalid or the desktop refused it. A valid address on a system
    // without xdg-open gets the message about the missing application; an invalid address gets the
    // general one below.
    if (url.isValid() && QStandardPaths::findExecutable(QStringLiteral("xdg-open")).isEmpty())
        MessageBoxes::exclamation(MainWindow::AppTitle,
                                  QStringLiteral("There is no application associated with this type of file."), this);
    else
        MessageBoxes::critical(MainWindow::AppTitle, QStringLiteral("Can not link to website."), this);
    return false;
}

bool AboutDialog::eventFilter(QObject *watched, QEvent *event)
{
    // Reacts to the release of any mouse button. Returning true keeps that release from the line
    // edit, while other events, such as the press, take their normal way.
    if (watched == m_txtSite && event->type() == QEvent::MouseButtonRelease) {
        OpenWebSite();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
