/*
 * Builds the about box and serves its two live parts, the web address and the button that starts
 * the system-information tool. A mouse release on the address box reaches eventFilter, which calls
 * OpenWebSite. The button calls StartSysInfo, which looks up a program through GetKeyValue and
 * runs it through StartProgram. Both report failure to the user in a message box instead of
 * throwing.
 */
#include "AboutDialog.h"

#include "DesktopOpener.h"
#include "FileSystem.h"
#include "ITarvex.h"
#include "MainWindow.h"
#include "MessageBoxes.h"
#include "Pictures.h"
#include "Process.h"
#include "RegInfo.h"
#include "RegistryStore.h"
#include "UIGlobals.h"
#include "ViewGlobals.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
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
    // Without loaded settings the address is empty, and the next line then hides the box, so there
    // is nothing to click.
    m_txtSite->setText(window.Settings() ? window.Settings()->WebSiteAddress() : QString());
    m_txtSite->setVisible(!m_txtSite->text().isEmpty());
    // A line edit has no clicked signal, so the dialog watches its events and picks out the mouse
    // release in eventFilter.
    m_txtSite->installEventFilter(this);

    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("cmdOK"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::hide);
    auto *sysInfo = new QPushButton(QStringLiteral("&System Info..."), this);
    sysInfo->setObjectName(QStringLiteral("cmdSysInfo"));
    connect(sysInfo, &QPushButton::clicked, this, &AboutDialog::StartSysInfo);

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
    auto *commands = new QVBoxLayout;
    commands->addStretch(1);
    commands->addWidget(ok);
    commands->addWidget(sysInfo);
    buttons->addLayout(commands);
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
    if (!url.isValid()) {
        MessageBoxes::critical(MainWindow::AppTitle, QStringLiteral("Can not link to website."), this);
        return false;
    }
    // The outcome arrives through the callback, so the true returned below means that the address
    // was handed over, not that a browser opened.
    DV::Platform::DesktopOpener::open(url, this, [this](DV::Platform::DesktopOpener::Result result) {
        using Result = DV::Platform::DesktopOpener::Result;
        if (result == Result::NoApplication)
            MessageBoxes::exclamation(MainWindow::AppTitle,
                                      QStringLiteral("There is no application associated with this type of file."),
                                      this);
        else if (result == Result::Failed)
            MessageBoxes::critical(MainWindow::AppTitle, QStringLiteral("Can not link to website."), this);
    });
    return true;
}

void AboutDialog::StartSysInfo()
{
    QString program;
    QString folder;
    bool started = false;
    // The first key names the program itself. The second, read when the first has no value, names
    // a folder, to which the program's file name is added. A program from the first key that does
    // not start does not lead on to the second.
    if (GetKeyValue(DV::HiveLocalMachine, QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools\\MSINFO"),
                    QStringLiteral("PATH"), program))
        started = StartProgram(program);
    else if (GetKeyValue(DV::HiveLocalMachine, QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools Location"),
                         QStringLiteral("MSINFO"), folder)) {
        program = folder + QStringLiteral("/MSINFO32.EXE");
        started = DV::Platform::FileSystem::fileExists(program) && StartProgram(program);
    }
    if (!started)
        MessageBoxes::plain(MainWindow::AppTitle, QStringLiteral("System Information Is Unavailable At This Time"), this);
}

bool AboutDialog::GetKeyValue(int32_t hive, const QString &keyPath, const QString &valueName, QString &value)
{
    // Clearing first means that a caller sees an empty text, not an old one, whenever false is
    // returned.
    value.clear();
    const auto location = DV::Platform::RegistryStore::forHive(hive);
    if (!location.store)
        return false;
    const std::optional<QString> found = location.store->readValue(location.qualified(keyPath), valueName);
    if (!found)
        return false;
    value = *found;
    // Text in the registry may be stored with its closing NUL. One is cut off here, as it would
    // otherwise become part of the program's path.
    if (value.endsWith(QChar(0)))
        value.chop(1);
    return true;
}

bool AboutDialog::StartProgram(const QString &program) const
{
    // A starter set through setStarter replaces the real process start, and its result is returned
    // unchanged.
    return m_start ? m_start(program) : DV::Platform::Process::startDetached(program, {});
}

bool AboutDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_txtSite && event->type() == QEvent::MouseButtonRelease) {
        OpenWebSite();
        // True ends the handling here, so the line edit itself does not see the release.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
