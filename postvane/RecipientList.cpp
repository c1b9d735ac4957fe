/*
 * Turns recipient text into a list of checked entries, each address once. A single bad entry
 * throws, so callers get a complete list or none, and can put the addresses into headers and
 * commands without quoting them.
 */
#include "RecipientList.h"

#include "DVError.h"

#include <QRegularExpression>

#include <algorithm>

namespace Postvane {

bool isPlainAddress(const QString &address)
{
    // The first class leaves out "." and "-", so no address can look like a command option. Domain
    // labels start and end with a letter or digit, which rules out "example..org".
    static const QRegularExpression plain(QStringLiteral(
        "^[A-Za-z0-9!#$%&'*+/=?^_`{|}~][A-Za-z0-9.!#$%&'*+/=?^_`{|}~-]*"
        "@[A-Za-z0-9](?:[A-Za-z0-9-]*[A-Za-z0-9])?(?:\\.[A-Za-z0-9](?:[A-Za-z0-9-]*[A-Za-z0-9])?)*$"));
    return address.size() <= 254 && plain.match(address).hasMatch();
}

QList<Recipient> parseRecipients(const QString &text)
{
    static const QRegularExpression separators(QStringLiteral("[;,]"));
    QList<Recipient> recipients;
    for (const QString &entry : text.split(separators)) {
        if (entry.trimmed().isEmpty())
            continue;
        const qsizetype bar = entry.indexOf(QLatin1Char('|'));
        // Without a bar, left(-1) returns the entire entry.
        const Recipient recipient{entry.left(bar).trimmed(), bar < 0 ? QString() : entry.mid(bar + 1).trimmed()};
        if (!isPlainAddress(recipient.address))
            throw DV::Error(DV::ErrBase, QStringLiteral("postvane"),
                            QStringLiteral("\"%1\" is not a mail address.").arg(entry.trimmed()));
        const bool known = std::any_of(recipients.cbegin(), recipients.cend(), [&](const Recipient &r) {
            return r.address.compare(recipient.address, Qt::CaseInsensitive) == 0;
        });
        if (!known)
            recipients.append(recipient);
    }
    if (recipients.isEmpty())
        throw DV::Error(DV::ErrBase, QStringLiteral("postvane"), QStringLiteral("No recipient given."));
    return recipients;
}

} // namespace Postvane
