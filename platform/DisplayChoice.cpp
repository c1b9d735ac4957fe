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
QList<Notice> held;

// Qt says this whenever XDG_RUNTIME_DIR is unset, which is how cron starts every job.
bool isRuntimeFolderNotice(const QString &text)
{
    return text.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set"));
}

void handleNotice(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (isRuntimeFolderNotice(text))
        return;
    if (holding && type != QtFatalMsg) {
        held.append({type, QByteArray(context.category ? context.category : ""), text});
        return;
    }
    previousHandler(type, context, text);
}

bool isScreenless(const QString &platformName)
{
    return platformName == QLatin1String("offscreen") || platformName == QLatin1String("minimal");
}

} // namespace

void DisplayChoice::prepare()
{
    previousHandler = qInstallMessageHandler(handleNotice);
    holding = true;
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        return;
    QStringList platforms;
    if (!qEnvironmentVariableIsEmpty("DISPLAY"))
        platforms << QStringLiteral("xcb");
    if (!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        platforms << QStringLiteral("wayland");
    platforms << QStringLiteral("offscreen");
    qputenv("QT_QPA_PLATFORM", platforms.join(QLatin1Char(';')).toLatin1());
}

QString DisplayChoice::started(const QString &platformName)
{
    const QString asked = qEnvironmentVariable("QT_QPA_PLATFORM");
    const bool fellBack = isScreenless(platformName) && asked.contains(QLatin1Char(';'));
    holding = false;
    for (const Notice &notice : std::as_const(held)) {
        if (fellBack && notice.category.startsWith("qt.qpa."))
            continue;
        const QMessageLogContext context(nullptr, 0, nullptr, notice.category.isEmpty() ? nullptr : notice.category.constData());
        previousHandler(notice.type, context, notice.text);
    }
    held.clear();

    if (!isScreenless(platformName))
        return {};
    if (fellBack && !qEnvironmentVariableIsEmpty("DISPLAY"))
        return QStringLiteral("the display \"%1\" cannot be opened").arg(qEnvironmentVariable("DISPLAY"));
    if (fellBack && !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return QStringLiteral("the display \"%1\" cannot be opened").arg(qEnvironmentVariable("WAYLAND_DISPLAY"));
    if (asked == QLatin1String("offscreen") && qEnvironmentVariableIsEmpty("DISPLAY")
        && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return QStringLiteral("no display: neither DISPLAY nor WAYLAND_DISPLAY is set");
    return QStringLiteral("no display: Qt draws on the \"%1\" platform").arg(platformName);
}

} // namespace DV::Platform
