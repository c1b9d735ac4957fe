/*
 * Shows a path's properties by asking the desktop's file manager over D-Bus first, and opens a
 * modal dialog when the bus is missing or the request fails.
 */
#include "FileProperties.h"

#include "dialogs/FilePropertiesDialog.h"
#include "FileSystem.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QUrl>

namespace FileProperties {

namespace {

bool AskFileManager(const QString &path)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItemProperties"));
    call << QStringList{QString::fromLatin1(DV::Platform::FileSystem::fileUrl(path).toEncoded())} << QString();
    // Blocks the caller for up to 3000 ms; a missing service, an error or a timeout yields another
    // message type, which sends ShowFileProperties on to its dialog.
    const QDBusMessage reply = bus.call(call, QDBus::Block, 3000);
    return reply.type() == QDBusMessage::ReplyMessage;
}

} // namespace

void ShowFileProperties(const QString &path, QWidget *owner)
{
    if (AskFileManager(path))
        return;
    FilePropertiesDialog dialog(path, owner);
    dialog.exec();
}

} // namespace FileProperties
