#include "RecipientList.h"

#include "DVError.h"

#include <QRegularExpression>

namespace Postvane {

bool isPlainAddress(const QString &address)
{
    static const QRegularExpression plain(QStringLiteral(
        "^[A-Za-z0-9!#$%&'*+/=?^_`{|}~][A-Za-z0-9.!#$%&'*+/=?^_`{|}~-]*"
        "@[A-Za-z0-9](?:[A-Za-z0-9-]*[A-Za-z0-9])?(?:\\.[A-Za-z0-9](?:[A-Za-z0-9-]*[A-Za-z0-9])?)*$"));
    return address.size() <= 254 && plain.match(address).hasMatch();
}

QStringList parseRecipients(const QString &text)
{
    static const QRegularExpression separators(QStringLiteral("[;,\\s]+"));
    QStringList recipients;
    for (const QString &entry : text.split(separators, Qt::SkipEmptyParts)) {
        if (!isPlainAddress(entry))
            throw DV::Error(DV::ErrBase, QStringLiteral("postvane"),
                            QStringLiteral("\"%1\" is not a mail address.").arg(entry));
        if (!recipients.contains(entry, Qt::CaseInsensitive))
            recipients.append(entry);
    }
    if (recipients.isEmpty())
        throw DV::Error(DV::ErrBase, QStringLiteral("postvane"), QStringLiteral("No recipient given."));
    return recipients;
}

} // namespace Postvane
