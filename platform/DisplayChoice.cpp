/*
 * Sets Qt's platform list from the environment before the application object exists, then works
 * out from the platform Qt really started whether there is a screen. prepare() has to run first,
 * as it installs the message handler and starts the holding; started() ends the holding, replays
 * the notices and cleans the environment. The handler stays installed afterwards and passes
 * messages on to the previous one. The state is plain globals with no lock.
 */
#include "DisplayChoice.h"

#include <QList>
#include <QStringList>

namespace DV::Platform {

namespace {

struct Notice {
    QtMsgType type;
    QByteArray category;
    QString text;
};

QtMessageHandler previousHandler = nullptr;
bool holding = false;
bool platformsChosen = false; // QT_QPA_PLATFORM was set by prepare()
QList<Notice> held;

// Qt says this whenever XDG_RUNTIME_DIR is unset, which is how cron starts every job.
bool isRuntimeFolderNotice(const QString &text)
{
    return text.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set"));
}

void replayHeld(bool dropDisplayNotices)
{
    // Cleared before the loop, so that a message raised during the replay is passed on instead of
    // being appended to the list being walked.
    holding = false;
    for (const Notice &notice : std::as_const(held)) {
        if (dropDisplayNotices && notice.category.startsWith("qt.qpa."))
            continue;
        const QMessageLogContext context(nullptr, 0, nullptr,
                                         notice.category.isEmpty() ? nullptr : notice.category.constData());
        previousHandler(notice.type, context, notice.text);
    }
    held.clear();
}

void handleNotice(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (isRuntimeFolderNotice(text))
        return;
    // Qt aborts after a fatal message, so holding it would lose it together with the notices
    // before it.
    if (holding && type != QtFatalMsg) {
        held.append({type, QByteArray(context.category ? context.category : ""), text});
        return;
    }
    if (holding)
        replayHeld(false); // what led up to an abort
    previousHandler(type, context, text);
}

bool isScreenless(const QString &platformName)
{
    return platformName == QLatin1String("offscreen") || platformName == QLatin1String("minimal");
}

QString noScreenReason(const QString &platformName, const QString &asked, bool fellBack)
{
    const QString display = qEnvironmentVariable("DISPLAY");
    const QString wayland = qEnvironmentVariable("WAYLAND_DISPLAY");
    if (fellBack)
        return QStringLiteral("the display \"%1\" cannot be opened").arg(display.isEmpty() ? wayland : display);
    if (asked == QLatin1String("offscreen") && display.isEmpty() && wayland.isEmpty())
        return QStringLiteral("no display: neither DISPLAY nor WAYLAND_DISPLAY is set");
    return QStringLiteral("no display: Qt draws on the \"%1\" platform").arg(platformName);
}

} // namespace

void DisplayChoice::prepare()
{
    previousHandler = qInstallMessageHandler(handleNotice);
    holding = true;
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        return;
    // With both variables set the list is "xcb;wayland;offscreen"; with neither it is "offscreen"
    // alone.
    QStringList platforms;
    if (!qEnvironmentVariableIsEmpty("DISPLAY"))
        platforms << QStringLiteral("xcb");
    if (!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        platforms << QStringLiteral("wayland");
    platforms << QStringLiteral("offscreen");
    qputenv("QT_QPA_PLATFORM", platforms.join(QLatin1Char(';')).toLatin1());
    platformsChosen = true;
}

QString DisplayChoice::started(const QString &platformName)
{
    // Read before the variable is unset below, because the reason depends on it too.
    const QString asked = qEnvironmentVariable("QT_QPA_PLATFORM");
    // A ";" means that offscreen was not the only choice, so ending up screenless shows that the
    // earlier platforms failed.
    const bool fellBack = isScreenless(platformName) && asked.contains(QLatin1Char(';'));
    replayHeld(fellBack);
    // Programs started from here choose their own platform.
    if (platformsChosen)
        qunsetenv("QT_QPA_PLATFORM");

    if (!isScreenless(platformName))
        return {};
    const QString reason = noScreenReason(platformName, asked, fellBack);
    // Programs started from here (the e-mail helper) must not count on a display either.
    qunsetenv("DISPLAY");
    qunsetenv("WAYLAND_DISPLAY");
    return reason;
}

} // namespace DV::Platform
