// Fuzzes what postvane takes from outside: the "|"-separated argument, the recipient list and
// the registry texts that become the message's headers and body.

#include "DVError.h"
#include "MailRequest.h"
#include "MimeMessage.h"
#include "RecipientList.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    try {
        Postvane::parseRecipients(text);
    } catch (const DV::Error &) {
    }
    try {
        const Postvane::MailRequest request = Postvane::MailRequest::fromFields(text);
        const QByteArray message = Postvane::MimeMessage::compose(request);
        // Header texts must never open a header line of their own.
        static const QByteArray known[] = {"To: ", "Subject: ", "Date: ", "MIME-Version: ", "Content-Type: ",
                                           "Content-Transfer-Encoding: ", " "};
        for (const QByteArray &line : message.left(message.indexOf("\n\n")).split('\n')) {
            bool ok = false;
            for (const QByteArray &name : known)
                ok = ok || line.startsWith(name);
            if (!ok)
                __builtin_trap();
        }
    } catch (const DV::Error &) {
    }
    return 0;
}
