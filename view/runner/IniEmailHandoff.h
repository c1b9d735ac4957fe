#pragma once

#include <QDate>
#include <QStringList>

namespace DV {
class IINIActions;
class ITarvex;
}

// The e-mail hand-off of an action-INI run: the key HKCU "SOFTWARE\TmpPostvane" that
// describes the message, then the e-mail helper started with the key's name.
class IniEmailHandoff {
public:
    static inline const QString HandoffKey = QStringLiteral("SOFTWARE\\TmpPostvane");

    struct Message {
        QStringList lines;
        QStringList attachments;
    };

    // How long a run waits for the hand-off of another run to be read by its helper.
    static constexpr int LockTimeoutMs = 60 * 1000;

    // Writes the key and starts the helper; never raises. A failure while writing the key
    // leaves it partly written and starts no helper; the message is kept in dead.letter and
    // the failure goes to standard error.
    static void EmailIniResults(DV::IINIActions &document, const QString &logPath, const QString &helperProgram);
    // The message as the helper would have sent it, appended to dead.letter; gives the
    // reason with where the message went.
    static QString KeepInDeadLetter(DV::IINIActions &document, const Message &message, const QString &reason);

    // The document's e-mail contents followed by the log lines and the log attachment.
    static Message BuildMessage(DV::IINIActions &document, const QString &logPath);
    // Replaces the whole key with the message.
    static void WriteHandoffKey(DV::ITarvex &registry, DV::IINIActions &document, const Message &message,
                                const QDate &today = QDate::currentDate());
    // "Attached Info from Dorvanel - 12/21/2026"
    static QString Subject(const QDate &today);
    // The helper's single argument, "HKCU|SOFTWARE\TmpPostvane".
    static QString HelperArgument();
};
