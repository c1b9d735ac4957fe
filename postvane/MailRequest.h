#pragma once

#include "RecipientList.h"

#include <QString>
#include <QStringList>

namespace DV {
class ITarvex;
}

namespace Postvane {

// Everything one message needs, as the caller handed it over.
struct MailRequest {
    QList<Recipient> recipients;
    QString subject;
    QStringList bodyLines;
    QStringList attachments;
    bool showWindow = false; // compose in the user's mail client instead of sending

    // "HIVE|KEY" names a hand-off key; anything else is the four-field form.
    static bool namesHandoffKey(const QString &argument, DV::ITarvex &registry);

    // Reads the hand-off key "HIVE|KEY": "To", "MsgBody" and "Attach" subkeys, and the values
    // "Subject" and "ShowEmailWindow". Throws DV::Error when the key is missing or unusable.
    static MailRequest fromHandoffKey(const QString &argument, DV::ITarvex &registry);

    // "recipient|display name|subject|body": the body keeps any further "|". The message is
    // composed in the mail client, since the body asks the user to write it.
    static MailRequest fromFields(const QString &argument);
};

} // namespace Postvane
