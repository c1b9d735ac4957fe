#pragma once

#include <QStringList>

namespace Postvane {

// Parses a recipient list as people write it ("a@x.org; b@y.org", commas or blanks also
// separate). Throws DV::Error naming the first entry that is not a plain mail address, so a
// nonsense list (or one that tries to smuggle in header lines or options) sends nothing.
QStringList parseRecipients(const QString &text);

// True for a plain address "local@domain" without blanks, quotes, control characters or a
// leading "-".
bool isPlainAddress(const QString &address);

} // namespace Postvane
