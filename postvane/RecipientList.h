#pragma once

#include <QList>
#include <QString>

namespace Postvane {

struct Recipient {
    QString address;
    QString displayName; // may be empty
    bool operator==(const Recipient &) const = default;
};

// Parses a recipient list as people write it: entries separated by ";" or ",", each an
// address or address "|" display name ("jane.doe@example.com|Jane Doe"), blanks around the
// parts ignored. Throws DV::Error naming the first entry whose address is not a plain mail
// address, so a nonsense list (or one that tries to smuggle in header lines or options)
// sends nothing. An address given twice keeps its first entry.
QList<Recipient> parseRecipients(const QString &text);

// True for a plain address "local@domain" without blanks, quotes, control characters or a
// leading "-".
bool isPlainAddress(const QString &address);

} // namespace Postvane
