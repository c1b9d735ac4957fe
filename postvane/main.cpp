// postvane: sends the results of an action-INI run (or a prepared feedback message).
//
//   postvane "HKCU|SOFTWARE\TmpPostvane"          the hand-off key written by DVView
//   postvane "recipient|display name|subject|body" a message to compose in the mail client
//
// Exit codes: 0 handed over, 1 nothing usable to send, 2 the mail system refused it.

#include "ComponentLoader.h"
#include "DVComponents.h"
#include "DVError.h"
#include "DeadLetter.h"
#include "HandoffLock.h"
#include "ITarvex.h"
#include "MailDelivery.h"
#include "MailRequest.h"
#include "MimeMessage.h"
#include "Process.h"
#include "SystemLog.h"

#include <QCoreApplication>

#include <cstdio>

namespace {

constexpr int ExitSent = 0;
constexpr int ExitBadRequest = 1;
constexpr int ExitNotHandedOver = 2;
constexpr int HandOverTimeoutMs = 120 * 1000;

int complain(const QString &text, int exitCode)
{
    std::fprintf(stderr, "postvane: %s\n", qPrintable(text));
    return exitCode;
}

// Nobody may be there to read standard error (a run from cron): the message goes to
// ~/dead.letter and the reason to the system log as well.
int notHandedOver(const QByteArray &message, const QString &reason)
{
    return complain(Postvane::DeadLetter::keepNotHandedOver(message, reason, QStringLiteral("postvane")),
                    ExitNotHandedOver);
}

bool hasDisplay()
{
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

} // namespace

int main(int argc, char *argv[])
{
    DV::Platform::Process::ignoreBrokenPipes();
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    if (arguments.size() != 1 || arguments.first().trimmed().isEmpty())
        return complain(QStringLiteral("usage: postvane \"HKCU|KEY\" | \"recipient|display name|subject|body\""),
                        ExitBadRequest);

    Postvane::MailRequest request;
    DV::Ptr<DV::ITarvex> registry;
    bool fromHandoffKey = false;
    try {
        registry = DV::Platform::createObject<DV::ITarvex>(QLatin1String(DV::ProgId_Tarvex));
        const QString &argument = arguments.first();
        fromHandoffKey = Postvane::MailRequest::namesHandoffKey(argument, *registry);
        request = fromHandoffKey ? Postvane::MailRequest::fromHandoffKey(argument, *registry)
                                 : Postvane::MailRequest::fromFields(argument);
    } catch (const DV::Error &error) {
        if (fromHandoffKey)
            DV::Platform::SystemLog::mailError(QStringLiteral("postvane"), error.description());
        return complain(error.description(), ExitBadRequest);
    }
    // The key is read: the next run may replace it.
    DV::Platform::HandoffLock::releaseInherited();

    // An unattended run (cron) has no desktop for the mail client: send instead of losing the mail.
    if (request.showWindow && fromHandoffKey && !hasDisplay())
        request.showWindow = false;

    QByteArray message;
    try {
        message = Postvane::MimeMessage::compose(request);
        if (request.showWindow)
            Postvane::MailDelivery::composeInMailClient(request, HandOverTimeoutMs);
        else
            Postvane::MailDelivery::sendWithCommand(Postvane::MailDelivery::mailCommand(*registry), message,
                                                    HandOverTimeoutMs);
    } catch (const DV::Error &error) {
        return notHandedOver(message, error.description());
    }
    return ExitSent;
}
