/*
 * Turns the outcome of an action-INI run into an e-mail described in the registry and starts the
 * helper program that reads it. EmailIniResults drives the rest: it builds the message, takes the
 * hand-off lock, replaces the key and launches the helper with the key's name. The order matters,
 * because the key is shared by all runs of the user and the helper must find it complete. When a
 * DV::Error interrupts this path, the same message is composed as mail text and kept in the dead
 * letter file.
 */
#include "IniEmailHandoff.h"

#include "ComponentLoader.h"
#include "DeadLetter.h"
#include "DVComponents.h"
#include "DVError.h"
#include "FileSystem.h"
#include "IINIActions.h"
#include "HandoffLock.h"
#include "ITarvex.h"
#include "MimeMessage.h"
#include "NativeName.h"
#include "RecipientList.h"

#include <QProcess>

#include <cstdio>

IniEmailHandoff::Message IniEmailHandoff::BuildMessage(DV::IINIActions &document, const QString &logPath)
{
    Message message;
    // The contents are two string lists, body lines at index 0 and attachments at index 1. value()
    // gives an invalid variant past the end, so a one-element list simply yields no attachments.
    const QVariantList contents = document.EmailInfo().toList();
    if (!contents.isEmpty()) {
        message.lines = contents.value(0).toStringList();
        message.attachments = contents.value(1).toStringList();
    }
    // The message is text: a log path that is not UTF-8 is shown escaped and not attached.
    using DV::Platform::NativeName;
    // These lines are added even when the log file does not exist, so the reader still learns
    // which path was meant.
    message.lines << QString() << QStringLiteral("Action INI Processing Log")
                  << QStringLiteral("    ") + NativeName::escapedBytes(logPath);
    if (!logPath.isEmpty() && NativeName::isUtf8(logPath) && DV::Platform::FileSystem::fileExists(logPath))
        message.attachments << logPath;
    return message;
}

QString IniEmailHandoff::Subject(const QDate &today)
{
    return QStringLiteral("Attached Info from Dorvanel - ") + today.toString(QStringLiteral("MM/dd/yyyy"));
}

QString IniEmailHandoff::HelperArgument()
{
    return QStringLiteral("HKCU|") + HandoffKey;
}

void IniEmailHandoff::WriteHandoffKey(DV::ITarvex &registry, DV::IINIActions &document, const Message &message,
                                      const QDate &today)
{
    const int32_t hkcu = DV::HiveCurrentUser;
    // The values are numbered, so writing over an earlier key would not be enough: after a message
    // of 12 lines, one of 10 would leave MsgLine11 and MsgLine12 behind.
    registry.DeleteKey(hkcu, HandoffKey);
    // The recipients go into one value as the INI text has them; they are not split here.
    registry.WriteValue(hkcu, HandoffKey + QStringLiteral("\\To"), QStringLiteral("EmailTo1"), document.EmailFiles());
    registry.WriteValue(hkcu, HandoffKey, QStringLiteral("Subject"), Subject(today));
    registry.WriteValue(hkcu, HandoffKey, QStringLiteral("ShowEmailWindow"), document.ShowEmailDlg());
    // Numbering starts at 1, so lines[0] becomes MsgLine1. Empty lines are written too, which
    // keeps the numbers without gaps.
    for (qsizetype i = 0; i < message.lines.size(); ++i)
        registry.WriteValue(hkcu, HandoffKey + QStringLiteral("\\MsgBody"), QStringLiteral("MsgLine%1").arg(i + 1),
                            message.lines[i]);
    for (qsizetype i = 0; i < message.attachments.size(); ++i)
        registry.WriteValue(hkcu, HandoffKey + QStringLiteral("\\Attach"), QStringLiteral("Attach%1").arg(i + 1),
                            message.attachments[i]);
}

QString IniEmailHandoff::KeepInDeadLetter(DV::IINIActions &document, const Message &message, const QString &reason)
{
    // Stays empty when parsing the recipients or composing raises a DV::Error; the reason then
    // carries both failures and is still recorded.
    QByteArray mail;
    QString why = reason;
    try {
        Postvane::MailRequest request;
        request.recipients = Postvane::parseRecipients(document.EmailFiles());
        request.subject = Subject(QDate::currentDate());
        request.bodyLines = message.lines;
        request.attachments = message.attachments;
        mail = Postvane::MimeMessage::compose(request);
    } catch (const DV::Error &error) {
        why += QStringLiteral(" It could not be kept either: %1").arg(error.description());
    }
    return Postvane::DeadLetter::keepNotHandedOver(mail, why, QStringLiteral("dvview"));
}

void IniEmailHandoff::EmailIniResults(DV::IINIActions &document, const QString &logPath,
                                      const QString &helperProgram)
{
    // Declared outside the try block so that the handler can keep what was built; it is empty if
    // BuildMessage itself failed.
    Message message;
    try {
        message = BuildMessage(document, logPath);
        const DV::Ptr<DV::ITarvex> registry = DV::Platform::createObject<DV::ITarvex>(QLatin1String(DV::ProgId_Tarvex));
        // Held from replacing the key until the helper has read it; another run waits here.
        const DV::Platform::HandoffLock lock(LockTimeoutMs);
        WriteHandoffKey(*registry, document, message);
        QProcess helper;
        helper.setProgram(helperProgram);
        helper.setArguments({HelperArgument()});
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Tells the helper which lock descriptor belongs to this hand-off; the other variables are
        // passed on as they are.
        environment.insert(DV::Platform::HandoffLock::EnvironmentName, lock.descriptorText());
        helper.setProcessEnvironment(environment);
        helper.startDetached();
    } catch (const DV::Error &error) {
        // Without the key the helper has nothing to send: the message is kept here instead.
        const QString text = KeepInDeadLetter(document, message, error.description());
        std::fprintf(stderr, "dvview: no e-mail handed over: %s\n", qPrintable(text));
    } catch (const std::exception &) {
    }
}
