#pragma once

#include "MailRequest.h"

#include <QByteArray>
#include <QDateTime>

namespace Postvane {

// Builds a standard MIME message (RFC 5322 / 2045-2047 / 2231) from a request: the
// recipients in "To", the subject (encoded when it is not plain ASCII), the body lines as a
// UTF-8 text part and each attachment as a base64 part named after its file.
// Lines end with LF, as the local mail transfer agent expects them on its input.
class MimeMessage {
public:
    // Reads every attachment; throws DV::Error naming an attachment that cannot be read.
    static QByteArray compose(const MailRequest &request, const QDateTime &date = QDateTime::currentDateTime());

    // "=?UTF-8?B?...?=" words for a header text that is not plain ASCII, folded onto
    // continuation lines; plain ASCII stays as it is. Line breaks become blanks.
    static QByteArray encodeHeaderText(const QString &text);
    // "Mon, 07 Dec 2026 19:03:04 +0100"
    static QByteArray dateHeader(const QDateTime &date);
};

} // namespace Postvane
