/*
 * Runs the programs that take a message over: a configurable command that reads it from standard
 * input, or xdg-email with the message as arguments. Both ways discard standard output, start the
 * program and leave the waiting to runToEnd(). That turns a timeout, a crash or a non-zero exit
 * code into a DV::Error, for the last two with the program's standard error in the text.
 */
#include "MailDelivery.h"

#include "DVError.h"
#include "ITarvex.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace Postvane {

namespace {

[[noreturn]] void fail(const QString &description)
{
    throw DV::Error(DV::ErrBase, QStringLiteral("postvane"), description);
}

QString outputOf(QProcess &process)
{
    return QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
}

void runToEnd(QProcess &process, const QString &what, int timeoutMs)
{
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        // Collects the killed program, so that the QProcess is not destroyed while it still runs.
        process.waitForFinished(1000);
        fail(QStringLiteral("%1 did not finish within %2 seconds.").arg(what).arg(timeoutMs / 1000));
    }
    // Checked before the exit code, which means something only after a normal exit. Trimming
    // removes the space left when the program wrote nothing.
    if (process.exitStatus() != QProcess::NormalExit)
        fail(QStringLiteral("%1 ended abnormally. %2").arg(what, outputOf(process)).trimmed());
    if (process.exitCode() != 0)
        fail(QStringLiteral("%1 failed with exit code %2. %3")
                 .arg(what)
                 .arg(process.exitCode())
                 .arg(outputOf(process))
                 .trimmed());
}

} // namespace

QStringList MailDelivery::mailCommand(DV::ITarvex &registry)
{
    const QString text = registry
                             .ReadValue(DV::HiveCurrentUser, QStringLiteral("SOFTWARE\\Dorvanel\\V2.0"),
                                        QStringLiteral("MailCommand"), QStringLiteral("sendmail -t"))
                             .toString();
    QStringList command = QProcess::splitCommand(text);
    // The default above covers a missing value, this one a blank setting. The result is therefore
    // never empty, which sendWithCommand() relies on when it takes the first item.
    if (command.isEmpty())
        command = QProcess::splitCommand(QStringLiteral("sendmail -t"));
    return command;
}

QString MailDelivery::findProgram(const QString &name, const QStringList &fallbackFolders)
{
    if (name.contains(QLatin1Char('/')))
        return name;
    QString found = QStandardPaths::findExecutable(name);
    if (found.isEmpty())
        found = QStandardPaths::findExecutable(name, fallbackFolders);
    // With nothing found the bare name is returned, so the failure surfaces when the program is
    // started and is reported there.
    return found.isEmpty() ? name : found;
}

void MailDelivery::sendWithCommand(const QStringList &command, const QByteArray &message, int timeoutMs)
{
    const QString what = QStringLiteral("The mail command \"%1\"").arg(command.join(QLatin1Char(' ')));
    QProcess process;
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(findProgram(command.first()), command.mid(1));
    if (!process.waitForStarted(timeoutMs))
        fail(QStringLiteral("%1 could not be started: %2").arg(what, process.errorString()));
    process.write(message);
    // Marks the end of the message once the buffered bytes are sent. A command that reads to the
    // end of its input would otherwise wait until the timeout.
    process.closeWriteChannel();
    // The time limit applies to starting and to running separately, so a call can take almost
    // twice timeoutMs.
    runToEnd(process, what, timeoutMs);
}

void MailDelivery::composeInMailClient(const MailRequest &request, int timeoutMs)
{
    QStringList arguments{QStringLiteral("--utf8")};
    // All attachments are checked before the program starts, so the error can name the one that is
    // missing, unreadable or not a regular file.
    for (const QString &path : request.attachments) {
        if (!QFileInfo(path).isFile() || !QFileInfo(path).isReadable())
            fail(QStringLiteral("Cannot read the attachment %1.").arg(path));
    }
    if (!request.subject.isEmpty())
        arguments << QStringLiteral("--subject") << request.subject;
    arguments << QStringLiteral("--body") << request.bodyLines.join(QLatin1Char('\n'));
    for (const QString &path : request.attachments)
        arguments << QStringLiteral("--attach") << path;
    // Addresses were checked to be plain and never begin with "-", so none reads as an option.
    for (const Recipient &recipient : request.recipients)
        arguments << recipient.address;

    const QString what = QStringLiteral("The mail client (xdg-email)");
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(QStringLiteral("xdg-email"), arguments);
    if (!process.waitForStarted(timeoutMs))
        fail(QStringLiteral("%1 could not be started: %2").arg(what, process.errorString()));
    runToEnd(process, what, timeoutMs);
}

} // namespace Postvane
