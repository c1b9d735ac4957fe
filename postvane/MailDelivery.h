#pragma once

#include "MailRequest.h"

#include <QByteArray>
#include <QStringList>

namespace DV {
class ITarvex;
}

namespace Postvane {

// Hands a message over to the mail system. Programs are started with argument lists,
// never through a shell. Failures throw DV::Error with a description for the user.
class MailDelivery {
public:
    // The mail command setting "MailCommand" of HKCU "SOFTWARE\Dorvanel\V2.0" (default
    // "sendmail -t"), split into program and arguments.
    static QStringList mailCommand(DV::ITarvex &registry);

    // A program named without a folder, looked up on PATH, then in the folders where mail
    // transfer agents install "sendmail" (cron's PATH has neither); the name itself when
    // none has it.
    static QString findProgram(const QString &name,
                               const QStringList &fallbackFolders = {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/lib")});

    // Writes the message to the command's standard input and waits for it to finish.
    static void sendWithCommand(const QStringList &command, const QByteArray &message, int timeoutMs);

    // Opens the user's mail client with the message prepared ("xdg-email").
    static void composeInMailClient(const MailRequest &request, int timeoutMs);
};

} // namespace Postvane
